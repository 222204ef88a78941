// The window's --flash-image given every kind of path, the program run as a
// user runs it: a path that cannot serve is refused at once, before the
// window, with one line naming the cause and the folder as it was; a link to
// an image is followed and the window holds the image through it.
#include "support/ChildProcess.h"
#include "support/PathKinds.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Whether another process holds a lock on Path (the window holding its image).
bool Held(const std::string& Path)
{
    const int File = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (File < 0)
        return false;
    const bool Locked = flock(File, LOCK_SH | LOCK_NB) != 0;
    close(File);
    return Locked;
}

TEST(ProgramKeptImage, EveryKindOfPathIsAnsweredAtOnce)
{
    const std::string Image(1 << 20, '\x5A');
    for (const TPathKind& Kind : PathKinds()) {
        SCOPED_TRACE(Kind.Name);
        char Template[] = "/tmp/korvane-window-image-XXXXXX";
        ASSERT_NE(mkdtemp(Template), nullptr);
        const std::string Folder = Template;
        const std::string Path = MakePath(Kind, Folder, Image);
        const auto Before = FolderEntries(Folder);
        TChildProcess Window(RunAs(Kind, {KORVANE_PROGRAM, "--port", "sim", "--flash-image", Path}));
        if (Kind.ChangingCause) {
            const auto Result = Window.Wait(std::chrono::seconds(20));
            ASSERT_FALSE(Result.TimedOut) << "it hung";
            EXPECT_EQ(Result.ExitCode, 2);
            EXPECT_EQ(Result.Err.rfind("korvane: cannot use the flash image " + Path + ": ", 0), 0u) << Result.Err;
            EXPECT_NE(Result.Err.find(Kind.ChangingCause), std::string::npos) << Result.Err;
            EXPECT_EQ(Result.Err.find('\n'), Result.Err.size() - 1) << "one line: " << Result.Err;
            EXPECT_EQ(FolderEntries(Folder), Before);
        } else {
            // Up once it holds the image; a stop signal ends it.
            ASSERT_TRUE(Window.WaitUntil([&] { return Held(LinkedFile(Folder)); }, std::chrono::seconds(20)));
            ASSERT_TRUE(Window.Running()) << Window.Wait(std::chrono::seconds(1)).Err;
            Window.Signal(SIGTERM);
            const auto Result = Window.Wait(std::chrono::seconds(20));
            EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
            EXPECT_TRUE(std::filesystem::is_symlink(Path)) << "the link stays";
            EXPECT_EQ(FileText(LinkedFile(Folder)), Image);
        }
        std::filesystem::remove_all(Folder);
    }
}

} // namespace
