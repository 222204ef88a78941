// Every file korvane-cli keeps between runs (the bench state, the flash image
// for a run that changes it, one that only reads it and a replay) given every kind
// of path: each run ends at once, refused with one line naming the cause and
// the folder as it was, or with the path taken (a link followed to its file).
#include "CliScratch.h"

#include "support/CaseName.h"
#include "support/PathKinds.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

struct TKeptUse {
    const char* Name;
    const char* What; // as the refusal names it
    bool Changes;
    std::vector<std::string> Arguments; // {path} is the kept file
    std::vector<std::string> Earlier = {}; // a call that makes what it needs
};

const TKeptUse KeptUses[] = {
    {"BenchState", "the bench state", true, {"--bench-state", "{path}", "lcd", "init"}},
    {"FlashImageChanged", "the flash image", true, {"--flash-image", "{path}", "flash", "erase", "--sector", "0"}},
    {"FlashImageRead", "the flash image", false, {"--flash-image", "{path}", "flash", "id"}},
    {"ReplayedFlashImage", "the flash image", true,
        {"replay", "{dir}/id.vcd", "--device", "flash", "--flash-image", "{path}"},
        {"--trace", "{dir}/id.vcd", "flash", "id"}},
};

using TKeptCase = std::tuple<TKeptUse, TPathKind>;

void PrintTo(const TKeptUse& Use, std::ostream* Out)
{
    *Out << Use.Name;
}

} // namespace

void PrintTo(const TPathKind& Kind, std::ostream* Out)
{
    *Out << Kind.Name;
}

namespace {

class KeptFiles : public TCliScratch, public ::testing::WithParamInterface<TKeptCase> {
protected:
    std::vector<std::string> Arguments(const TKeptUse& Use, const std::string& Path) const
    {
        std::vector<std::string> Line;
        for (const std::string& Argument : Use.Arguments)
            Line.push_back(Argument == "{path}" ? Path : Argument);
        return Line;
    }
    // What a file of this use holds, as a run makes it.
    std::string Holding(const TKeptUse& Use) const
    {
        if (!Use.Changes)
            return RandomBytes(1 << 20, 7);
        const auto Made = Run(Arguments(Use, At("made.bin")));
        EXPECT_EQ(Made.ExitCode, 0) << Made.Err;
        const std::string Bytes = FileText(At("made.bin"));
        std::filesystem::remove(At("made.bin"));
        return Bytes;
    }
};

TEST_P(KeptFiles, AreAnsweredAtOnce)
{
    const auto& [Use, Kind] = GetParam();
    if (!Use.Earlier.empty())
        ASSERT_EQ(Run(Use.Earlier).ExitCode, 0);
    const std::string Contents = Holding(Use);
    const std::string Path = MakePath(Kind, Folder, Contents);
    const auto Before = State();
    const auto Result = RunChild(RunAs(Kind, Command(Arguments(Use, Path))), std::chrono::seconds(20));
    ASSERT_FALSE(Result.TimedOut) << "it hung";
    const char* Cause = Use.Changes ? Kind.ChangingCause : Kind.ReadingCause;
    if (Cause) {
        EXPECT_EQ(Result.ExitCode, 2);
        const auto Lines = TextLines(Result.Err);
        ASSERT_EQ(Lines.size(), 1u) << Result.Err;
        EXPECT_EQ(Lines[0].rfind("korvane-cli: cannot use " + std::string(Use.What) + " " + Path + ": ", 0), 0u)
            << Lines[0];
        EXPECT_NE(Lines[0].find(Cause), std::string::npos) << Lines[0];
        EXPECT_EQ(State(), Before) << "the folder changed";
        return;
    }
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    if (std::string(Kind.Name) == "LinkToAFile") {
        EXPECT_TRUE(std::filesystem::is_symlink(Path)) << "the link stays";
        const std::string Now = FileText(LinkedFile(Folder));
        EXPECT_EQ(Now.size(), Contents.size());
        if (std::string(Use.Name) == "FlashImageChanged")
            EXPECT_EQ(Now.substr(0, 4096), std::string(4096, '\xFF')) << "the sector erased through the link";
        else
            EXPECT_EQ(Now, Contents);
    } else {
        EXPECT_EQ(State(), Before) << "a run that only reads makes no file";
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, KeptFiles,
    ::testing::Combine(::testing::ValuesIn(KeptUses), ::testing::ValuesIn(PathKinds())),
    [](const ::testing::TestParamInfo<TKeptCase>& Info) {
        return CaseName(std::string(std::get<0>(Info.param).Name) + "_" + std::get<1>(Info.param).Name);
    });

} // namespace
