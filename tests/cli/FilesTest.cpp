// What korvane-cli does to the files around it: a flash image two runs want
// at once, outputs that are FIFOs and devices, an image's mode and owner, a
// new image, a full disk.
#include "CliScratch.h"

#include "support/FileSizeLimit.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class CliFiles : public TCliScratch {
protected:
    void SetUp() override
    {
        TCliScratch::SetUp();
        WriteFile("image.bin", RandomBytes(1 << 20, 7));
        WriteFile("firmware.bin", RandomBytes(1 << 20, 8));
        WriteFile("other.bin", RandomBytes(1 << 20, 9));
        WriteFile("small.bin", RandomBytes(65536, 10));
    }
    // Whether some run holds the image's lock, as a second run would find.
    bool ImageLocked() const
    {
        const int File = open(At("image.bin").c_str(), O_RDONLY);
        const bool Locked = flock(File, LOCK_SH | LOCK_NB) != 0;
        close(File);
        return Locked;
    }
};

struct stat StatOf(const std::string& Path)
{
    struct stat Found { };
    EXPECT_EQ(stat(Path.c_str(), &Found), 0) << Path;
    return Found;
}

// Two runs writing the same image: the second is refused at once, and the
// first's data is not lost to it. A reader waits its turn the same way.
TEST_F(CliFiles, ASecondRunOnTheSameImageIsRefusedAtOnce)
{
    const std::string Before = FileText(At("image.bin"));
    TChildProcess First(
        Command({"--access-time", "0", "--flash-image", "{dir}/image.bin", "flash", "write", "{dir}/firmware.bin"}));
    ASSERT_TRUE(First.WaitUntil([this] { return ImageLocked(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(First.Running());
    for (const std::vector<std::string>& Second :
        {std::vector<std::string>{"--flash-image", "{dir}/image.bin", "flash", "write", "{dir}/other.bin"},
            std::vector<std::string>{"--flash-image", "{dir}/image.bin", "flash", "id"}}) {
        const auto Result = Run(Second, std::chrono::seconds(10));
        EXPECT_EQ(Result.ExitCode, 2) << Result.Err;
        EXPECT_LT(Result.Seconds, 2.0) << "refused at once, not after waiting";
        EXPECT_EQ(Result.Err,
            Filled("korvane-cli: cannot use the flash image {dir}/image.bin: another run of "
                   "korvane-cli or Korvane is using it\n"));
    }
    EXPECT_EQ(FileText(At("image.bin")), Before);
    First.Signal(SIGINT);
    EXPECT_EQ(First.Wait(std::chrono::seconds(10)).ExitCode, 130);
    EXPECT_EQ(FileText(At("image.bin")), Before);

    // One after the other, both land.
    ASSERT_EQ(
        Run({"--flash-image", "{dir}/image.bin", "flash", "write", "{dir}/small.bin", "--no-verify"}).ExitCode, 0);
    ASSERT_EQ(Run({"--flash-image", "{dir}/image.bin", "flash", "write", "{dir}/small.bin", "--offset", "0x80000",
                      "--no-verify"})
                  .ExitCode,
        0);
    const std::string Both = FileText(At("image.bin")), Small = FileText(At("small.bin"));
    EXPECT_EQ(Both.substr(0, 65536), Small);
    EXPECT_EQ(Both.substr(0x80000, 65536), Small);
}

// A FIFO or a device given as an output is written as it is and stays what
// it was: never replaced by a regular file.
TEST_F(CliFiles, OutputsIntoAFifoAndADeviceStayWhatTheyWere)
{
    ASSERT_EQ(mkfifo(At("out.fifo").c_str(), 0640), 0);
    std::string Read;
    std::thread Reader([this, &Read] { Read = FileText(At("out.fifo")); });
    auto Result = Run(
        {"--flash-image", "{dir}/image.bin", "flash", "read", "{dir}/out.fifo", "--offset", "0x100", "--length", "64"});
    Reader.join();
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_EQ(Read, FileText(At("image.bin")).substr(0x100, 64));
    EXPECT_TRUE(S_ISFIFO(StatOf(At("out.fifo")).st_mode));

    const struct stat Null = StatOf("/dev/null");
    for (const std::vector<std::string>& ToNull :
        {std::vector<std::string>{"flash", "read", "/dev/null", "--length", "4096"},
            std::vector<std::string>{"--trace", "/dev/null", "--sound-file", "/dev/null", "decoder", "init"},
            std::vector<std::string>{"lcd", "export-image", "{fixtures}/converter-pattern.bmp", "/dev/null"}}) {
        Result = Run(ToNull);
        EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    }
    const struct stat After = StatOf("/dev/null");
    EXPECT_TRUE(S_ISCHR(After.st_mode));
    EXPECT_EQ(After.st_rdev, Null.st_rdev);
    EXPECT_EQ(After.st_ino, Null.st_ino);
}

// A trace into a FIFO streams as the run goes, and the FIFO stays one.
TEST_F(CliFiles, ATraceIntoAFifoStreams)
{
    ASSERT_EQ(mkfifo(At("trace.fifo").c_str(), 0640), 0);
    std::string Trace;
    std::thread Reader([this, &Trace] { Trace = FileText(At("trace.fifo")); });
    const auto Result = Run({"--trace", "{dir}/trace.fifo", "flash", "id"});
    Reader.join();
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_NE(Trace.find("$enddefinitions"), std::string::npos);
    EXPECT_TRUE(S_ISFIFO(StatOf(At("trace.fifo")).st_mode));
}

// Written back, an image keeps its mode and its owner, whoever writes it.
TEST_F(CliFiles, WriteBackKeepsTheImagesModeAndOwner)
{
    ASSERT_EQ(chmod(At("image.bin").c_str(), 0604), 0);
    // As root, the image is made another user's, as a root run would find a
    // user's file.
    const uid_t Owner = geteuid() == 0 ? 65534 : geteuid();
    const gid_t Group = geteuid() == 0 ? 65534 : getegid();
    ASSERT_EQ(chown(At("image.bin").c_str(), Owner, Group), 0);
    const auto Result = Run({"--flash-image", "{dir}/image.bin", "flash", "erase", "--sector", "0x2000"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const struct stat After = StatOf(At("image.bin"));
    EXPECT_EQ(After.st_mode & 07777, 0604u);
    EXPECT_EQ(After.st_uid, Owner);
    EXPECT_EQ(After.st_gid, Group);
    EXPECT_EQ(FileText(At("image.bin")).substr(0x2000, 4096), std::string(4096, '\xFF'));
}

// Commands that only read the chip never write the image: a read-only image
// serves them, and a missing one is not made.
TEST_F(CliFiles, ReadOnlyCommandsNeverWriteTheImage)
{
    ASSERT_EQ(chmod(At("image.bin").c_str(), 0444), 0);
    const struct stat Before = StatOf(At("image.bin"));
    for (const std::vector<std::string>& Reading : {std::vector<std::string>{"flash", "id"},
             std::vector<std::string>{"flash", "read", "{dir}/copy.bin", "--length", "0x10000"},
             std::vector<std::string>{"flash", "verify", "{dir}/copy.bin"},
             std::vector<std::string>{"spi", "lines", "1", "0", "1", "1", "0"}}) {
        std::vector<std::string> Arguments = {"--flash-image", "{dir}/image.bin"};
        Arguments.insert(Arguments.end(), Reading.begin(), Reading.end());
        const auto Result = Run(Arguments);
        EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
        EXPECT_EQ(Result.Err, "");
    }
    const struct stat After = StatOf(At("image.bin"));
    EXPECT_EQ(After.st_ino, Before.st_ino) << "the image was replaced";
    EXPECT_EQ(After.st_mtim.tv_nsec, Before.st_mtim.tv_nsec);
    EXPECT_EQ(FileText(At("copy.bin")), FileText(At("image.bin")).substr(0, 0x10000));

    const auto Result = Run({"--flash-image", "{dir}/new.bin", "flash", "id"});
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_NE(access(At("new.bin").c_str(), F_OK), 0) << "a read-only command made an image";
}

// A missing image is made by a command that changes the chip, and said so;
// one that fails or is refused leaves no file behind.
TEST_F(CliFiles, ANewImageIsMadeOnlyByASuccessfulChange)
{
    auto Result = Run({"--flash-image", "{dir}/new.bin", "flash", "write", "{dir}/firmware.bin", "--offset", "0x100"});
    EXPECT_EQ(Result.ExitCode, 2);
    EXPECT_NE(access(At("new.bin").c_str(), F_OK), 0) << "a refused run left an image";

    Result = Run({"--flash-image", "{dir}/new.bin", "flash", "erase", "--sector", "0"});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_EQ(Result.Err, Filled("korvane-cli: made the flash image {dir}/new.bin\n"));
    EXPECT_EQ(FileText(At("new.bin")), std::string(1 << 20, '\xFF'));
}

// A disk that fills up while an output is written: the run fails with the
// cause, the earlier output stays, and no half file is left beside it.
TEST_F(CliFiles, AFullDiskLeavesTheEarlierOutput)
{
    WriteFile("out.bin", "an earlier run's output");
    const auto Before = State();
    TChildProcess::TResult Result;
    {
        TFileSizeLimit Limit(100'000);
        Result = Run({"--flash-image", "{dir}/image.bin", "flash", "read", "{dir}/out.bin"});
    }
    EXPECT_EQ(Result.ExitCode, 2);
    EXPECT_NE(Result.Err.find("cannot write " + At("out.bin") + ": File too large"), std::string::npos) << Result.Err;
    EXPECT_EQ(State(), Before);
}

} // namespace
