// A file kept between runs (the flash image) is locked from before it is
// read until after it is replaced: two runs on one image never lose each
// other's writes, even when one opens it just before the other replaces it.
#include "files/KeptFile.h"
#include "files/FileError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

std::vector<uint8_t> FileBytes(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

TEST(KeptFile, TwoRunsOnOneImageNeverLoseAWrite)
{
    const std::string Path
        = (std::filesystem::temp_directory_path() / ("korvane-kept-" + std::to_string(getpid()) + ".bin")).string();
    std::ofstream(Path, std::ios::binary) << std::string(16, '\0');
    // The second run comes, changes a byte and replaces the file, between
    // the first run's open and its lock.
    bool SecondRan = false;
    const auto SecondRun = [&] {
        if (std::exchange(SecondRan, true))
            return;
        TKeptFile Second(Path, "the flash image", 16, true, true);
        std::vector<uint8_t> Bytes = *Second.Contents();
        Bytes[1] = 0xBB;
        ASSERT_TRUE(Second.WriteBack(Bytes));
    };
    {
        TKeptFile First(Path, "the flash image", 16, true, true, SecondRun);
        ASSERT_TRUE(SecondRan);
        std::vector<uint8_t> Bytes = *First.Contents();
        EXPECT_EQ(Bytes[1], 0xBB) << "the first run read the file from before the second one's write";
        Bytes[0] = 0xAA;
        ASSERT_TRUE(First.WriteBack(Bytes));
    }
    const std::vector<uint8_t> Both = FileBytes(Path);
    ASSERT_EQ(Both.size(), 16u);
    EXPECT_EQ(Both[0], 0xAA);
    EXPECT_EQ(Both[1], 0xBB) << "the second run's write was lost";
    std::filesystem::remove(Path);
}

// While one run holds the image to change it, a second is refused at once,
// and a read-only run is refused too (it would read what is being changed).
TEST(KeptFile, ASecondRunIsRefusedWhileTheFirstHoldsIt)
{
    const std::string Path
        = (std::filesystem::temp_directory_path() / ("korvane-held-" + std::to_string(getpid()) + ".bin")).string();
    std::ofstream(Path, std::ios::binary) << std::string(16, '\0');
    {
        TKeptFile First(Path, "the flash image", 16, true, true);
        for (const bool MayChange : {true, false}) {
            try {
                TKeptFile Second(Path, "the flash image", 16, true, MayChange);
                ADD_FAILURE() << "taken twice";
            } catch (const TFileError& Error) {
                EXPECT_EQ(Error.Cause(), "another run of korvane-cli or Korvane is using it");
            }
        }
    }
    std::filesystem::remove(Path);
}

} // namespace
