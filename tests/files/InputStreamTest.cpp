#include "files/InputStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class InputStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        char Template[] = "/tmp/korvane-input-XXXXXX";
        ASSERT_NE(mkdtemp(Template), nullptr);
        Folder = Template;
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }
    std::string At(const std::string& Name) const { return Folder + "/" + Name; }

    std::string Folder;
};

std::string ReadSome(TInputStream& Input, int WaitMs = 0)
{
    uint8_t Buffer[64];
    const size_t Count = Input.Read(Buffer, sizeof Buffer, WaitMs);
    return {reinterpret_cast<const char*>(Buffer), Count};
}

// A FIFO with no writer yet is no end: reads wait and give nothing, until a
// writer comes, writes and leaves.
TEST_F(InputStream, AFifoIsReadAsItsWriterWrites)
{
    ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
    TInputStream Input(At("fifo"));
    EXPECT_FALSE(Input.Size());
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadSome(Input, 50), "");
    EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(40)) << "it waited, not spun";
    EXPECT_FALSE(Input.AtEnd());
    const int Writer = open(At("fifo").c_str(), O_WRONLY);
    ASSERT_EQ(write(Writer, "hello", 5), 5);
    EXPECT_EQ(ReadSome(Input, 1000), "hello");
    EXPECT_EQ(ReadSome(Input, 10), "") << "the writer is still there";
    EXPECT_FALSE(Input.AtEnd());
    close(Writer);
    EXPECT_EQ(ReadSome(Input, 1000), "");
    EXPECT_TRUE(Input.AtEnd());
}

// A regular file ends where it ends now: one that grew is read on, one that
// was cut short ends early.
TEST_F(InputStream, AFileEndsWhereItNowEnds)
{
    std::ofstream(At("file")) << "0123456789";
    TInputStream Input(At("file"));
    EXPECT_EQ(Input.Size(), 10u);
    EXPECT_EQ(ReadSome(Input), std::string("0123456789"));
    EXPECT_TRUE(Input.AtEnd());

    TInputStream Growing(At("file"));
    EXPECT_EQ(ReadSome(Growing).size(), 10u);
    std::ofstream(At("file"), std::ios::app) << "abc";
    EXPECT_FALSE(Growing.AtEnd());
    EXPECT_EQ(ReadSome(Growing), "abc");

    TInputStream Cut(At("file"));
    uint8_t Two[2];
    ASSERT_EQ(Cut.Read(Two, 2, 0), 2u);
    ASSERT_EQ(truncate(At("file").c_str(), 1), 0);
    EXPECT_TRUE(Cut.AtEnd());
}

TEST_F(InputStream, AWholeInputIsBoundedBeforeItIsRead)
{
    std::ofstream(At("big")) << std::string(1000, 'x');
    EXPECT_EQ(ReadWholeInput(At("big"), 1000, "1000 bytes").size(), 1000u);
    try {
        ReadWholeInput(At("big"), 999, "the chip's 999 bytes");
        ADD_FAILURE() << "a file too large was read";
    } catch (const TFileError& Error) {
        EXPECT_STREQ(Error.what(), (At("big") + " holds 1000 bytes, more than the chip's 999 bytes").c_str());
    }
    EXPECT_THROW(ReadWholeInput("/dev/zero", 4096, "4 KiB"), TFileError) << "an endless stream";
    EXPECT_THROW(ReadWholeInput(Folder, 4096, "4 KiB"), TFileError) << "a folder";
    EXPECT_THROW(ReadWholeInput(At("missing"), 4096, "4 KiB"), TFileError);

    ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
    int Looks = 0;
    EXPECT_THROW(ReadWholeInput(At("fifo"), 4096, "4 KiB", [&Looks] { return ++Looks > 2; }), TFileWaitStopped);
}

} // namespace
