// A file kept between runs (the flash image) is locked from before it is
// read until after it is replaced: two runs on one image never lose each
// other's writes, even when one opens it just before the other replaces it.
#include "files/KeptFile.h"
#include "files/FileError.h"

#include "support/PathKinds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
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

// What Open says: the cause of its refusal, or "" when it took the path.
// Where permissions decide, root runs it as nobody, in a child of its own.
std::string CauseOf(const TPathKind& Kind, const std::function<void()>& Open)
{
    const auto Said = [&Open] {
        try {
            Open();
            return std::string();
        } catch (const TFileError& Error) {
            return Error.Cause();
        }
    };
    if (!Kind.AsAUser || geteuid() != 0)
        return Said();
    int Pipe[2];
    if (pipe(Pipe) != 0)
        return "no pipe";
    const pid_t Child = fork();
    if (Child == 0) {
        close(Pipe[0]);
        const std::string Cause = setgid(65534) == 0 && setuid(65534) == 0 ? Said() : "not nobody";
        const ssize_t Ignored = write(Pipe[1], Cause.data(), Cause.size());
        _exit(Ignored < 0 ? 1 : 0);
    }
    close(Pipe[1]);
    std::string Cause;
    char Buffer[256];
    for (ssize_t Got; (Got = read(Pipe[0], Buffer, sizeof Buffer)) > 0;)
        Cause.append(Buffer, size_t(Got));
    close(Pipe[0]);
    waitpid(Child, nullptr, 0);
    return Cause;
}

// Every kind of path is answered at once, by a run that may change the file
// and by one that only reads it: refused with its cause and the folder as it
// was, or taken (a link followed to its file, which is written through it).
TEST(KeptFile, EveryKindOfPathIsAnsweredAtOnce)
{
    const std::vector<uint8_t> Kept(16, 'k'), Changed(16, 'c');
    for (const TPathKind& Kind : PathKinds())
        for (const bool MayChange : {true, false}) {
            SCOPED_TRACE(std::string(Kind.Name) + (MayChange ? ", changing" : ", reading"));
            char Template[] = "/tmp/korvane-kinds-XXXXXX";
            ASSERT_NE(mkdtemp(Template), nullptr);
            const std::string Folder = Template;
            const std::string Path = MakePath(Kind, Folder, std::string(Kept.begin(), Kept.end()));
            const auto Before = FolderEntries(Folder);
            std::optional<std::vector<uint8_t>> Read;
            const std::string Cause = CauseOf(Kind, [&] {
                TKeptFile File(Path, "the flash image", 16, true, MayChange);
                Read = File.Contents();
                File.WriteBack(Changed);
            });
            const char* Expected = MayChange ? Kind.ChangingCause : Kind.ReadingCause;
            if (Expected) {
                EXPECT_NE(Cause.find(Expected), std::string::npos) << Cause;
                EXPECT_EQ(FolderEntries(Folder), Before);
            } else if (std::string(Kind.Name) == "LinkToAFile") {
                EXPECT_EQ(Cause, "");
                EXPECT_EQ(Read, Kept);
                EXPECT_TRUE(std::filesystem::is_symlink(Path)) << "the link stays";
                EXPECT_EQ(FileBytes(LinkedFile(Folder)), MayChange ? Changed : Kept);
            } else {
                EXPECT_EQ(Cause, "");
                EXPECT_FALSE(Read) << "nothing there yet";
                EXPECT_EQ(FolderEntries(Folder), Before) << "a run that only reads makes no file";
            }
            chmod(Folder.c_str(), 0700);
            std::filesystem::remove_all(Folder);
        }
}

} // namespace
