// An output of korvane-cli that is also an input, or another output, by the
// same name, another spelling, a symbolic link or a hard link, is refused
// before the port opens: exit 2, one line naming both, every file as it was.
#include "CliScratch.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a scratch folder where several names lead to one file, then runs the command line once
// per table row and compares the folder's state before and after. A row gives the arguments and
// the piece of message that pairs the two clashing names; the wording shared by the rows is
// checked in the test body. SetUp must finish before the first State() is taken, since that
// snapshot is what the run is judged against. The last test uses the same fixture without a row,
// so it must not call GetParam().
struct TApartCase {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Says; // a piece of the one line on stderr
};

// GoogleTest finds this by argument-dependent lookup, so a failing row is reported by its name and
// not as a dump of the struct's bytes.
void PrintTo(const TApartCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class OutputsApart : public TCliScratch, public ::testing::WithParamInterface<TApartCase> {
protected:
    void SetUp() override
    {
        TCliScratch::SetUp();
        WriteFile("image.bin", RandomBytes(1 << 20, 1));
        // 4096 bytes against the image's 1048576: the InputIsTheImage row passes this file as the
        // flash image and still expects the clash to be the one thing reported.
        WriteFile("fw.bin", RandomBytes(4096, 2));
        WriteFile("trace.vcd", "an earlier run's trace");
        WriteFile("state.bin", "an earlier bench state");
        ASSERT_EQ(symlink(At("fw.bin").c_str(), At("link.bin").c_str()), 0);
        // A hard link shares the inode and has no target to resolve, so comparing resolved paths
        // would not reveal it. fw.bin must exist before link() is called.
        ASSERT_EQ(link(At("fw.bin").c_str(), At("hard.bin").c_str()), 0);
        // The path {dir}/sub/../fw.bin resolves just when sub exists.
        mkdir(At("sub").c_str(), 0755);
    }
};

TEST_P(OutputsApart, IsRefusedBeforeThePortOpensNamingBoth)
{
    const TApartCase& Case = GetParam();
    const auto Before = State();
    const auto Result = Run(Case.Arguments, std::chrono::seconds(20));
    ASSERT_FALSE(Result.TimedOut);
    EXPECT_EQ(Result.ExitCode, 2) << Result.Err;
    const auto Lines = TextLines(Result.Err);
    // Fatal, because Lines[0] is read next and would be out of bounds if stderr were empty.
    ASSERT_EQ(Lines.size(), 1u) << Result.Err;
    EXPECT_NE(Lines[0].find(Filled(Case.Says)), std::string::npos) << Lines[0];
    EXPECT_NE(Lines[0].find("an output may not write over an input or another output"), std::string::npos) << Lines[0];
    EXPECT_EQ(State(), Before) << "a file changed, or one was made";
}

// In SoundFileIsTheTraceBothNew neither file exists yet, so there is no inode to compare and the
// clash has to be found from the names. The closing lambda turns Name into part of the test's
// name, so names must be unique and hold just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cli, OutputsApart,
    ::testing::Values(TApartCase{"BackupIsTheInput", {"flash", "write", "{dir}/fw.bin", "--backup", "{dir}/fw.bin"},
                          "--backup {dir}/fw.bin is FILE {dir}/fw.bin (the same file)"},
        TApartCase{"BackupIsTheInputSpeltOtherwise",
            {"flash", "write", "{dir}/fw.bin", "--backup", "{dir}/sub/../fw.bin"},
            "--backup {dir}/sub/../fw.bin is FILE {dir}/fw.bin"},
        TApartCase{"BackupIsALinkToTheInput", {"flash", "write", "{dir}/fw.bin", "--backup", "{dir}/link.bin"},
            "--backup {dir}/link.bin is FILE {dir}/fw.bin"},
        TApartCase{"BackupIsAHardLinkToTheInput", {"flash", "write", "{dir}/fw.bin", "--backup", "{dir}/hard.bin"},
            "--backup {dir}/hard.bin is FILE {dir}/fw.bin"},
        TApartCase{"BackupIsTheImage",
            {"--flash-image", "{dir}/image.bin", "flash", "write", "{dir}/fw.bin", "--backup", "{dir}/image.bin"},
            "--flash-image {dir}/image.bin is --backup {dir}/image.bin"},
        TApartCase{"InputIsTheImage", {"--flash-image", "{dir}/fw.bin", "flash", "write", "{dir}/fw.bin"},
            "--flash-image {dir}/fw.bin is FILE {dir}/fw.bin"},
        TApartCase{"TraceIsTheImage", {"--flash-image", "{dir}/image.bin", "--trace", "{dir}/image.bin", "flash", "id"},
            "--trace {dir}/image.bin is --flash-image {dir}/image.bin"},
        TApartCase{"ReadOutputIsTheImage", {"--flash-image", "{dir}/image.bin", "flash", "read", "{dir}/image.bin"},
            "--flash-image {dir}/image.bin is OUT {dir}/image.bin"},
        TApartCase{"TraceIsTheBenchState",
            {"--bench-state", "{dir}/state.bin", "--trace", "{dir}/state.bin", "spi", "lines", "0", "0", "1", "1", "0"},
            "--trace {dir}/state.bin is --bench-state {dir}/state.bin"},
        TApartCase{"SoundFileIsTheTraceBothNew",
            {"--trace", "{dir}/new.vcd", "--sound-file", "{dir}/new.vcd", "decoder", "init"},
            "--sound-file {dir}/new.vcd is --trace {dir}/new.vcd"},
        TApartCase{"ExportIsThePicture", {"lcd", "export-image", "{dir}/fw.bin", "{dir}/link.bin"},
            "OUT {dir}/link.bin is FILE {dir}/fw.bin"},
        TApartCase{"ReplayImageIsTheCapture",
            {"replay", "{dir}/trace.vcd", "--device", "flash", "--flash-image", "{dir}/trace.vcd"},
            "--flash-image {dir}/trace.vcd is CAPTURE {dir}/trace.vcd"}),
    [](const ::testing::TestParamInfo<TApartCase>& Info) { return std::string(Info.param.Name); });

// The null device takes any number of outputs.
TEST_F(OutputsApart, TheNullDeviceTakesManyOutputs)
{
    const auto Result = Run({"--trace", "/dev/null", "--sound-file", "/dev/null", "decoder", "init"});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
}

} // namespace
