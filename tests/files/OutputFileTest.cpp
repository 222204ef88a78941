/*
 * Checks TOutputFile against the real file system, each test in a scratch folder of its own under
 * /tmp that is removed afterwards. A test puts earlier files, links or a FIFO in place with plain
 * system calls and streams, then writes through TOutputFile. What counts is read back
 * independently: contents, mode, inode, owner and the folder's full listing, which would betray a
 * leftover file. Nothing is expected under the final name of a regular file until Commit.
 */
#include "files/OutputFile.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class OutputFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it chose over the X's, so this must be a writable array, and
        // Folder is taken from it only afterwards.
        char Template[] = "/tmp/korvane-output-XXXXXX";
        ASSERT_NE(mkdtemp(Template), nullptr);
        Folder = Template;
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }
    std::string At(const std::string& Name) const { return Folder + "/" + Name; }
    void Put(const std::string& Name, const std::string& Bytes) const
    {
        std::ofstream(At(Name), std::ios::binary) << Bytes;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> Found;
        for (const auto& Entry : std::filesystem::directory_iterator(Folder))
            Found.push_back(Entry.path().filename());
        // directory_iterator gives no fixed order; sorting lets tests compare with a literal list.
        std::sort(Found.begin(), Found.end());
        return Found;
    }
    static void Write(const std::string& Path, const std::string& Bytes)
    {
        TOutputFile File(Path);
        File.Write(Bytes.data(), Bytes.size());
        File.Commit();
    }

    std::string Folder;
};

struct stat StatOf(const std::string& Path)
{
    struct stat Found { };
    EXPECT_EQ(stat(Path.c_str(), &Found), 0) << Path;
    return Found;
}

TEST_F(OutputFile, NothingIsInPlaceBeforeCommitAndNothingIsLeftWithoutIt)
{
    Put("kept.txt", "earlier");
    {
        // Both objects die at the end of this scope without a Commit; the checks after it look at
        // what that leaves.
        TOutputFile New(At("new.txt"));
        TOutputFile Replacing(At("kept.txt"));
        New.Write("abc", 3);
        Replacing.Write("later", 5);
        EXPECT_EQ(FileText(At("kept.txt")), "earlier");
        EXPECT_NE(access(At("new.txt").c_str(), F_OK), 0);
    }
    EXPECT_EQ(FileText(At("kept.txt")), "earlier");
    EXPECT_EQ(Names(), std::vector<std::string>{"kept.txt"}) << "no aside file left";

    Write(At("new.txt"), "abc");
    Write(At("kept.txt"), "later");
    EXPECT_EQ(FileText(At("new.txt")), "abc");
    EXPECT_EQ(FileText(At("kept.txt")), "later");
    EXPECT_EQ(Names(), (std::vector<std::string>{"kept.txt", "new.txt"}));
}

TEST_F(OutputFile, AReplacedFileKeepsItsModeAndALinkKeepsPointingAtIt)
{
    Put("target.bin", "earlier");
    ASSERT_EQ(chmod(At("target.bin").c_str(), 0640), 0);
    ASSERT_EQ(symlink("target.bin", At("link.bin").c_str()), 0);
    Write(At("link.bin"), "later");
    EXPECT_EQ(StatOf(At("target.bin")).st_mode & 07777, 0640u);
    EXPECT_EQ(FileText(At("target.bin")), "later");
    // lstat looks at the link itself, where StatOf would follow it to target.bin.
    struct stat Link { };
    ASSERT_EQ(lstat(At("link.bin").c_str(), &Link), 0);
    EXPECT_TRUE(S_ISLNK(Link.st_mode)) << "the link was replaced by a file";
}

TEST_F(OutputFile, WhatCannotBeAnOutputIsRefusedAtOnce)
{
    ASSERT_EQ(mkdir(At("folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("missing.bin", At("dangling").c_str()), 0);
    for (const std::string& Path : {At("folder"), At("dangling"), At("missing/out.bin"), std::string()}) {
        SCOPED_TRACE(Path);
        EXPECT_THROW(TOutputFile{Path}, TFileError);
    }
    // missing.bin is absent too: the refused dangling link was not followed to create its target.
    EXPECT_EQ(Names(), (std::vector<std::string>{"dangling", "folder"}));
}

// A FIFO is written as it is, once a reader has it; a stop ends the wait for
// one.
TEST_F(OutputFile, AFifoIsWrittenAsItIsAndItsReaderAwaited)
{
    ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
    bool Stop = false;
    int Looks = 0;
    // Nobody reads yet, so the wait can end only by the callback: it returns false for looks 1 to
    // 3 and true at the fourth.
    EXPECT_THROW(TOutputFile(At("fifo"), [&] { return ++Looks > 3; }), TFileWaitStopped);
    std::string Read;
    // The reader needs its own thread: opening either end of a FIFO waits for the other. Read may
    // be looked at only after the join.
    std::thread Reader([&] { Read = FileText(At("fifo")); });
    {
        TOutputFile Fifo(At("fifo"), [&] { return Stop; });
        EXPECT_TRUE(Fifo.IsSpecial());
        EXPECT_FALSE(Fifo.Seekable());
        Fifo.Write("streamed", 8);
        Fifo.Commit();
    }
    Reader.join();
    EXPECT_EQ(Read, "streamed");
    EXPECT_TRUE(S_ISFIFO(StatOf(At("fifo")).st_mode));
}

// Another user's file in a folder that takes no new file from us: it is
// written in place, so it keeps its owner, and the folder gets nothing new.
// As root the writer becomes nobody for this, as a user it is one already.
TEST_F(OutputFile, WhereNoAsideFileMayBeMadeTheFileIsWrittenInPlace)
{
    Put("shared.bin", "earlier");
    ASSERT_EQ(chmod(At("shared.bin").c_str(), 0666), 0);
    const ino_t Inode = StatOf(At("shared.bin")).st_ino;
    const uid_t Owner = StatOf(At("shared.bin")).st_uid;
    const bool Root = geteuid() == 0;
    // mkdtemp made the folder 0700. For root, 0755 lets nobody reach the file but add none; an
    // ordinary user owns the folder, so 0555 takes away their own write permission.
    ASSERT_EQ(chmod(Folder.c_str(), Root ? 0755 : 0555), 0);
    const pid_t Child = fork();
    if (Child == 0) {
        // The group goes first: after setuid the process may no longer change it. This happens in
        // a child because the test itself could not become root again.
        if (Root && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        try {
            Write(At("shared.bin"), "later, and longer");
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int Status = 0;
    waitpid(Child, &Status, 0);
    // Restored before the assertions, which may return early: TearDown cannot empty a folder its
    // user may not write to.
    chmod(Folder.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(Status));
    ASSERT_EQ(WEXITSTATUS(Status), 0);
    EXPECT_EQ(FileText(At("shared.bin")), "later, and longer");
    // The same inode shows the file was not swapped for a new one by a rename.
    EXPECT_EQ(StatOf(At("shared.bin")).st_ino, Inode);
    EXPECT_EQ(StatOf(At("shared.bin")).st_uid, Owner);
    EXPECT_EQ(Names(), std::vector<std::string>{"shared.bin"});
}

} // namespace
