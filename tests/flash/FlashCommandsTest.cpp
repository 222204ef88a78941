// korvane-cli's flash commands on the bench as a user meets them: block
// protection shown, cleared for a run and set back, refused where asked or
// locked; protection set on purpose; a chip known only by its SFDP used, one
// with neither refused; no chip at all said as such; a 32 MiB part addressed
// with four bytes and left in 3-byte mode.
#include "chips/SpiNorFlash.h"
#include "cli/Cli.h"
#include "flash/FlashProgrammer.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "port/StopSignals.h"
#include "sim/SimulatedBench.h"
#include "support/ModelTap.h"
#include "support/RandomData.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using TDevice = TSimulatedBench::TDevice;

struct TCliResult {
    int Code;
    std::string Out;
    std::string Err;
};

class FlashCommands : public ::testing::Test {
protected:
    FlashCommands()
        : Folder(std::filesystem::temp_directory_path() / ("korvane-flash-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(Folder);
        Data = RandomData(5000, 1);
        std::ofstream(At("data.bin"), std::ios::binary).write(reinterpret_cast<const char*>(Data.data()), 5000);
    }
    ~FlashCommands() override { std::filesystem::remove_all(Folder); }
    std::string At(const std::string& Name) const { return (Folder / Name).string(); }

    TCliResult Run(const std::vector<std::string>& Arguments)
    {
        std::ostringstream Out, Err;
        const int Code = RunCliOnBench(Sim, Arguments, Out, Err);
        return {Code, Out.str(), Err.str()};
    }
    // The status registers written through the programmer's own code, as
    // firmware on the board might have left them.
    void SetStatus(uint8_t Sr1)
    {
        Sim.Pin(TDevice::SpiFlash);
        TSession Session(Sim.Bench, Sim.Bench.Clock());
        PortOut(Sim.Bench, DataPort, uint8_t(1u << PinChipEnable | 1u << PinReset));
        TFlashBus Bus(Session);
        WriteStatusRegisters(Bus, Sim.Flash.Part(), {Sr1, 0, {}}, 1000);
    }

    std::filesystem::path Folder;
    std::vector<uint8_t> Data;
    TSimulatedBench Sim;
};

TEST_F(FlashCommands, StatusSaysEveryBitAndWhatIsProtected)
{
    const TCliResult Result = Run({"--flash-protected", "flash", "status"});
    ASSERT_EQ(Result.Code, 0) << Result.Err;
    EXPECT_EQ(Result.Out,
        "EF 40 14  Winbond W25Q80DV\n"
        "SR1 = 0x1C: BUSY 0, WEL 0, BP0 1, BP1 1, BP2 1, TB 0, SEC 0, SRP0 0\n"
        "SR2 = 0x00: SRP1 0, QE 0, CMP 0\n"
        "BP2..BP0 = 111, TB = 0, SEC = 0, CMP = 0: all 1 MiB protected\n");
    // Protection set in one run is gone in the next: the bench says so.
    EXPECT_EQ(Result.Err,
        "korvane-cli: the bench's flash starts every run with its status registers as the part ships (every block "
        "protected with --flash-protected): --flash-image keeps its cells, not its registers\n");
}

TEST_F(FlashCommands, AWriteOverAProtectedAreaSaysSoWritesAndProtectsAgain)
{
    const TCliResult Result = Run({"--flash-protected", "flash", "write", At("data.bin"), "--offset", "0x20000"});
    ASSERT_EQ(Result.Code, 0) << Result.Err;
    EXPECT_EQ(Result.Err,
        "korvane-cli: the area to change was protected (BP2..BP0 = 111, TB = 0, SEC = 0, CMP = 0: all 1 MiB "
        "protected): cleared for this run, set back at its end\n"
        "korvane-cli: the bench's flash, and what this run did to it, is thrown away now; --flash-image FILE keeps "
        "it\n");
    EXPECT_TRUE(std::equal(Data.begin(), Data.end(), Sim.Flash.Memory().begin() + 0x20000));
    EXPECT_EQ(Sim.Flash.Status(Sim.Bench.NowNs()), 0x1C) << "the protection as it was";
    EXPECT_FALSE(std::filesystem::exists(At("data.bin.recovery"))) << "a successful write removes it";
}

TEST_F(FlashCommands, KeepProtectionRefusesAndChangesNothing)
{
    Sim.Flash.SetPart(DefaultFlashPart(), true);
    const std::vector<uint8_t> Before = Sim.Flash.Memory();
    const TCliResult Result = Run({"flash", "write", At("data.bin"), "--keep-protection"});
    EXPECT_EQ(Result.Code, 1);
    EXPECT_EQ(Result.Err,
        "korvane-cli: the area to change is protected (BP2..BP0 = 111, TB = 0, SEC = 0, CMP = 0: all 1 MiB "
        "protected), and --keep-protection keeps it so: nothing was changed\n");
    EXPECT_EQ(Sim.Flash.Memory(), Before);
    EXPECT_EQ(Sim.Flash.Status(Sim.Bench.NowNs()), 0x1C);
}

TEST_F(FlashCommands, AStatusRegisterLockedBySrpWithWpLowIsRefused)
{
    SetStatus(0x80 | 0x0C); // SRP0, BP1 BP0: the top 256 KiB
    Sim.Flash.SetWriteProtectPin(true);
    const std::vector<uint8_t> Before = Sim.Flash.Memory();
    const TCliResult Result = Run({"flash", "write", At("data.bin"), "--offset", "0xF0000"});
    EXPECT_EQ(Result.Code, 1);
    EXPECT_NE(Result.Err.find("the status register is locked: SRP0 is set and WP# is held low"), std::string::npos)
        << Result.Err;
    EXPECT_NE(Result.Err.find("nothing was changed"), std::string::npos) << Result.Err;
    EXPECT_EQ(Sim.Flash.Memory(), Before);
    EXPECT_EQ(Sim.Flash.Status(Sim.Bench.NowNs()), 0x8C);
    // Below the protected blocks the write needs no unlocking.
    EXPECT_EQ(Run({"flash", "write", At("data.bin"), "--offset", "0x1000"}).Code, 0);
}

struct TProtectCase {
    const char* Name;
    std::vector<std::string> Arguments;
    int Code;
    const char* Says; // on standard output, or on standard error when refused
};

class FlashProtect : public FlashCommands, public ::testing::WithParamInterface<TProtectCase> { };

TEST_P(FlashProtect, SetsOnlyWhatThePartCanExpress)
{
    std::vector<std::string> Arguments = {"flash", "protect"};
    Arguments.insert(Arguments.end(), GetParam().Arguments.begin(), GetParam().Arguments.end());
    const TCliResult Result = Run(Arguments);
    EXPECT_EQ(Result.Code, GetParam().Code) << Result.Err;
    const std::string& Said = GetParam().Code == 0 ? Result.Out : Result.Err;
    EXPECT_NE(Said.find(GetParam().Says), std::string::npos) << Said;
}

INSTANTIATE_TEST_SUITE_P(Flash, FlashProtect,
    ::testing::Values(
        TProtectCase{"All", {"--all"}, 0, "BP2..BP0 = 111, TB = 0, SEC = 0, CMP = 0: all 1 MiB protected"},
        TProtectCase{"None", {"--none"}, 0, "none protected"},
        TProtectCase{"TopBlock", {"--range", "0xF0000,0x10000"}, 0, "0x0F0000..0x0FFFFF (64 KiB) protected"},
        TProtectCase{"BottomSector", {"--range", "0,4096"}, 0, "TB = 1, SEC = 1, CMP = 0: 0x000000..0x000FFF (4 KiB)"},
        TProtectCase{"NotExpressible", {"--range", "0x1000,0x1000"}, 2,
            "cannot protect 0x001000..0x001FFF alone; the nearest ranges it can protect are 0x000000..0x001FFF (8 "
            "KiB)"},
        TProtectCase{"NoneAndAll", {"--none", "--all"}, 2, "flash protect takes one of --none, --all and --range"},
        TProtectCase{"Nothing", {}, 2, "flash protect takes one of --none, --all and --range"},
        TProtectCase{"RangeWithoutLength", {"--range", "0x1000"}, 2, "--range is START,LENGTH"},
        TProtectCase{"RangePast32Bits", {"--range", "0x100000000,1"}, 2, "--range's START is a number from 0"}),
    [](const ::testing::TestParamInfo<TProtectCase>& Info) { return std::string(Info.param.Name); });

// A chip whose ID is in no table but which answers its SFDP is fully usable;
// one with neither is refused before anything changes.
TEST_F(FlashCommands, APartKnownOnlyByItsSfdpIsUsable)
{
    TFlashPart Stranger = *FlashPartNamed("W25Q64JV");
    Stranger.Id = {0xAB, 0xCD, 0xEF};
    Sim.Flash.SetPart(Stranger);
    const TCliResult Id = Run({"flash", "id"});
    EXPECT_EQ(Id.Out, "AB CD EF  a part known by its SFDP, 8 MiB (an ID in no table)\n");
    const TCliResult Write = Run({"flash", "write", At("data.bin"), "--offset", "0x7FE000"});
    ASSERT_EQ(Write.Code, 0) << Write.Err;
    EXPECT_TRUE(std::equal(Data.begin(), Data.end(), Sim.Flash.Memory().begin() + 0x7FE000));
}

TEST_F(FlashCommands, APartWithNeitherTableNorSfdpIsRefused)
{
    TFlashPart Stranger = *FlashPartNamed("M25P16");
    Stranger.Id = {0xAB, 0xCD, 0xEF};
    Sim.Flash.SetPart(Stranger);
    const std::vector<uint8_t> Before = Sim.Flash.Memory();
    const TCliResult Write = Run({"flash", "write", At("data.bin")});
    EXPECT_EQ(Write.Code, 1);
    EXPECT_EQ(Write.Err,
        "korvane-cli: unknown flash ID AB CD EF, and no SFDP answers: its size is not known, so nothing is risked\n");
    EXPECT_EQ(Sim.Flash.Memory(), Before);
}

// What answers where no chip is: DO floating high, or held low.
class TNoChip final : public TDeviceModel {
public:
    explicit TNoChip(bool Level)
        : Level(Level)
    {
    }
    void LinesChanged(uint64_t, uint8_t) override { }
    bool SerialOut(uint64_t) override { return Level; }

private:
    bool Level;
};

struct TNoChipCase {
    const char* Name;
    bool Level;
    std::vector<std::string> Arguments; // "{dir}" for the scratch folder
};

class NoChip : public FlashCommands, public ::testing::WithParamInterface<TNoChipCase> { };

TEST_P(NoChip, IsSaidAsSuchWithExitCode1)
{
    TBench Bench;
    TNoChip Nothing(GetParam().Level);
    Bench.Plug(&Nothing);
    std::vector<std::string> Arguments;
    for (std::string Argument : GetParam().Arguments) {
        if (const size_t Mark = Argument.find("{dir}"); Mark != std::string::npos)
            Argument.replace(Mark, 5, Folder.string());
        Arguments.push_back(Argument);
    }
    std::ostringstream Out, Err;
    EXPECT_EQ(RunCliOnPort(Bench, Bench.Clock(), Arguments, Out, Err), 1);
    const std::string Id = GetParam().Level ? "FF FF FF" : "00 00 00";
    EXPECT_EQ(Err.str(),
        "korvane-cli: nothing answers (the ID reads " + Id
            + "): check the socket or clip, the wiring and the chip's supply voltage\n");
    EXPECT_EQ(Out.str(), "");
}

std::vector<TNoChipCase> NoChipCases()
{
    const std::vector<std::pair<const char*, std::vector<std::string>>> Commands = {{"Id", {"flash", "id"}},
        {"Read", {"flash", "read", "{dir}/out.bin"}}, {"Write", {"flash", "write", "{dir}/data.bin"}},
        {"Erase", {"flash", "erase"}}, {"Status", {"flash", "status"}}};
    std::vector<TNoChipCase> Cases;
    for (const bool Level : {true, false})
        for (const auto& [Name, Arguments] : Commands)
            Cases.push_back({Name, Level, Arguments});
    return Cases;
}

INSTANTIATE_TEST_SUITE_P(
    Flash, NoChip, ::testing::ValuesIn(NoChipCases()), [](const ::testing::TestParamInfo<TNoChipCase>& Info) {
        return std::string(Info.param.Level ? "FloatingHigh_" : "HeldLow_") + Info.param.Name;
    });

// A write from a pipe or FIFO has nothing to put the recovery file beside:
// --backup names it, and without it nothing is sent.
// A write from a FIFO has no folder of its own to keep its recovery file
// beside: it goes to the user's data folder, made where missing, and is gone
// once the write succeeded; where no folder can be made, --backup names one.
TEST_F(FlashCommands, AWriteFromAFifoKeepsItsRecoveryInTheUsersDataFolder)
{
    struct TDataHome {
        explicit TDataHome(const std::string& Path) { setenv("XDG_DATA_HOME", Path.c_str(), 1); }
        ~TDataHome() { unsetenv("XDG_DATA_HOME"); }
    };
    ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
    const auto Feed = [this] {
        return std::thread([this] {
            std::ofstream(At("fifo"), std::ios::binary).write(reinterpret_cast<const char*>(Data.data()), 5000);
        });
    };
    const std::vector<uint8_t> Full = RandomData(1u << 20, 9); // every sector must be erased
    {
        const TDataHome Home(At("data"));
        Sim.Flash.LoadImage(Full.data(), Full.size());
        std::thread Writer = Feed();
        const TCliResult Written = Run({"flash", "write", At("fifo")});
        Writer.join();
        EXPECT_EQ(Written.Code, 0) << Written.Err;
        EXPECT_TRUE(std::equal(Data.begin(), Data.end(), Sim.Flash.Memory().begin()));
        EXPECT_TRUE(std::filesystem::is_directory(At("data/korvane/recovery")));
        EXPECT_TRUE(std::filesystem::is_empty(At("data/korvane/recovery"))) << "the write succeeded: nothing is kept";
    }
    {
        std::ofstream(At("no-folder")) << "a file where the folder would go";
        const TDataHome Home(At("no-folder"));
        std::thread Writer = Feed();
        const TCliResult Refused = Run({"flash", "write", At("fifo")});
        Writer.join();
        EXPECT_EQ(Refused.Code, 2);
        EXPECT_NE(
            Refused.Err.find("for recovery files: Not a directory: name one with --backup FILE"), std::string::npos)
            << Refused.Err;
        Writer = Feed();
        const TCliResult Backed = Run({"flash", "write", At("fifo"), "--backup", At("kept.recovery")});
        Writer.join();
        EXPECT_EQ(Backed.Code, 0) << Backed.Err;
    }
}

// On a real chip --flash-chip chooses among the parts that answer its ID;
// one that answers another is refused before anything changes.
TEST_F(FlashCommands, APartOfAnotherIdThanTheChipsIsRefused)
{
    Sim.Pin(TDevice::SpiFlash);
    const std::vector<uint8_t> Before = Sim.Flash.Memory();
    std::ostringstream Out, Err;
    EXPECT_EQ(RunCliOnPort(Sim.Bench, Sim.Bench.Clock(),
                  {"--flash-chip", "MX25L1606E", "flash", "write", At("data.bin")}, Out, Err),
        1);
    EXPECT_EQ(
        Err.str(), "korvane-cli: the chip answers EF 40 14 (W25Q80DV), not the --flash-chip MX25L1606E (C2 20 15)\n");
    EXPECT_EQ(Sim.Flash.Memory(), Before);
}

// A 1.8 V part is said at detection and changed only with --voltage-checked:
// a 3.3 V adapter on it would damage it.
TEST_F(FlashCommands, ALowVoltagePartIsChangedOnlyOnceTheVoltageIsChecked)
{
    const TCliResult Id = Run({"--flash-chip", "W25Q128FW", "flash", "id"});
    ASSERT_EQ(Id.Code, 0) << Id.Err;
    EXPECT_NE(
        Id.Err.find("the Winbond W25Q128FW is a 1.8 V part (1.65-1.95 V): use a 1.8 V adapter"), std::string::npos)
        << Id.Err;
    const struct {
        std::vector<std::string> Arguments;
    } Changing[] = {
        {{"flash", "write", At("data.bin")}}, {{"flash", "erase", "--sector", "0"}}, {{"flash", "protect", "--none"}}};
    for (const auto& Case : Changing) {
        std::vector<std::string> Arguments = {"--flash-chip", "W25Q128FW"};
        Arguments.insert(Arguments.end(), Case.Arguments.begin(), Case.Arguments.end());
        SCOPED_TRACE(Arguments[2] + " " + Arguments[3]);
        const TCliResult Refused = Run(Arguments);
        EXPECT_EQ(Refused.Code, 1);
        EXPECT_NE(Refused.Err.find("check that the adapter drives 1.8 V, then give --voltage-checked; nothing was "
                                   "changed"),
            std::string::npos)
            << Refused.Err;
        EXPECT_EQ(Sim.Flash.CommandsHeard(0x06), 0u) << "no write enable reached the chip";
    }
    const TCliResult Written
        = Run({"--flash-chip", "W25Q128FW", "flash", "write", At("data.bin"), "--voltage-checked"});
    ASSERT_EQ(Written.Code, 0) << Written.Err;
    EXPECT_TRUE(std::equal(Data.begin(), Data.end(), Sim.Flash.Memory().begin()));
}

// The rows whose supply was corrected warn as their datasheets ask: the
// AT25DF081 and the AT25DL081 sharing its ID are 1.65-1.95 V parts, the JW
// 1.70-1.95 V; a 3 V part beside them does not warn.
TEST_F(FlashCommands, CorrectedSupplyRowsWarnOfTheirVoltage)
{
    const struct {
        const char* Part;
        const char* Warning; // "" for none
    } Cases[] = {
        {"AT25DF081", "the Adesto AT25DF081 is a 1.8 V part (1.65-1.95 V): use a 1.8 V adapter"},
        {"AT25DL081", "the Adesto AT25DL081 is a 1.8 V part (1.65-1.95 V): use a 1.8 V adapter"},
        {"W25Q128JW-IM", "the Winbond W25Q128JW-IM is a 1.8 V part (1.7-1.95 V): use a 1.8 V adapter"},
        {"AT25DF041A", ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Part);
        const TCliResult Id = Run({"--flash-chip", Case.Part, "flash", "id"});
        ASSERT_EQ(Id.Code, 0) << Id.Err;
        EXPECT_EQ(Id.Err.find("1.8 V") == std::string::npos, !*Case.Warning) << Id.Err;
        if (*Case.Warning) {
            EXPECT_NE(Id.Err.find(Case.Warning), std::string::npos) << Id.Err;
            EXPECT_EQ(Run({"--flash-chip", Case.Part, "flash", "erase", "--sector", "0"}).Code, 1);
            EXPECT_EQ(Sim.Flash.CommandsHeard(0x06), 0u) << "no write enable reached the chip";
        }
    }
}

// Protection kept in registers of the chip's own (the SST26's block register,
// the AT26DF's sector registers): said by status, set by protect as far as
// the part allows, and no BP bits named that the part has not.
TEST_F(FlashCommands, ProtectionInRegistersIsSaidAndSetAsThePartAllows)
{
    const struct {
        std::vector<std::string> Arguments;
        int Code;
        std::vector<std::string> Said; // in the output, or for a refusal in stderr
    } Cases[] = {
        {{"--flash-chip", "SST26VF064B", "flash", "status"}, 0,
            {"SR1 = 0x00: BUSY 0, WEL 0\n", "block protection register with 18 of its 18 bytes set"}},
        {{"--flash-chip", "SST26VF064B", "flash", "protect", "--none"}, 0,
            {"protection set: block protection register all 0: none protected"}},
        {{"--flash-chip", "SST26VF064B", "flash", "protect", "--all"}, 2,
            {"holds read locks beside its write locks: only --none can be set here"}},
        {{"--flash-chip", "AT26DF081A", "flash", "status"}, 0,
            {"SR1 = 0x0C: BUSY 0, WEL 0, SWP0 1, SWP1 1, SPRL 0", "16 of the 16 64 KiB sectors protected"}},
        {{"--flash-chip", "AT26DF081A", "flash", "protect", "--none"}, 0,
            {"protection set: sector protection registers: 0 of the 16 64 KiB sectors protected"}},
        {{"--flash-chip", "AT26DF081A", "flash", "protect", "--range", "0,0x10000"}, 2,
            {"protects sector by sector in registers of its own: only --none or --all can be set"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Arguments[1] + " " + Case.Arguments[3] + " " + Case.Arguments.back());
        const TCliResult Result = Run(Case.Arguments);
        EXPECT_EQ(Result.Code, Case.Code) << Result.Err;
        for (const std::string& Said : Case.Said)
            EXPECT_NE((Case.Code == 0 ? Result.Out : Result.Err).find(Said), std::string::npos)
                << Result.Out << Result.Err;
        EXPECT_EQ(Result.Out.find("SRWD"), std::string::npos) << "no bit the part has not";
    }
}

TEST_F(FlashCommands, A32MiBPartIsWrittenAt20MiBAndLeftIn3ByteMode)
{
    const TCliResult Result
        = Run({"--flash-chip", "W25Q256FV", "flash", "write", At("data.bin"), "--offset", "0x1400000"});
    ASSERT_EQ(Result.Code, 0) << Result.Err;
    EXPECT_TRUE(std::equal(Data.begin(), Data.end(), Sim.Flash.Memory().begin() + 0x1400000));
    EXPECT_TRUE(std::all_of(Sim.Flash.Memory().begin() + 0x400000, Sim.Flash.Memory().begin() + 0x400000 + 5000,
        [](uint8_t Byte) { return Byte == 0xFF; }))
        << "written at 4 MiB as well";
    EXPECT_FALSE(Sim.Flash.InFourByteMode());
}

// A stop signal in the middle of a 32 MiB part's write: the chip is put
// back in 3-byte mode, and the block under way, too long to finish within a
// second, is named and kept. Run in a child, whose stop flag is its own.
TEST_F(FlashCommands, A32MiBPartStoppedBySignalIsLeftIn3ByteMode)
{
    const std::vector<uint8_t> Big = RandomData(3 * 65536, 5);
    std::ofstream(At("big.bin"), std::ios::binary).write(reinterpret_cast<const char*>(Big.data()), Big.size());
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        CatchStopSignals();
        TSimulatedBench Own;
        Own.Flash.SetPart(*FlashPartNamed("W25Q256FV"));
        const std::vector<uint8_t> Full = RandomData(32u << 20, 6); // every block must be erased
        Own.Flash.LoadImage(Full.data(), Full.size());
        // The signal comes with the tenth page program.
        size_t Programs = 0;
        uint8_t Shift = 0;
        unsigned Bits = 0;
        TModelTap Tap(Own.Flash, [&](uint64_t, uint8_t Before, uint8_t After) {
            if ((Before & 0x08) && !(After & 0x08))
                Bits = 0;
            if (!(After & 0x08) && !(Before & 0x01) && (After & 0x01) && Bits < 8) {
                Shift = static_cast<uint8_t>(Shift << 1 | ((After >> 1) & 1));
                if (++Bits == 8 && Shift == SpiNor::OpPageProgram && ++Programs == 10)
                    std::raise(SIGTERM);
            }
        });
        std::ostringstream Out, Err;
        Own.Bench.Plug(&Tap);
        const int Code = RunCliOnPort(Own.Bench, Own.Bench.Clock(),
            {"--flash-chip", "W25Q256FV", "flash", "write", At("big.bin"), "--offset", "0x1400000"}, Out, Err);
        // The rest of the block would take longer than a stop may wait: it
        // is left, named, and what it held kept.
        std::ifstream Kept(At("big.bin.recovery"), std::ios::binary);
        const std::vector<uint8_t> Recovery{std::istreambuf_iterator<char>(Kept), {}};
        const bool Named = Err.str().find("the block 0x1400000..0x140FFFF does not hold its data: what it held is in "
                               + At("big.bin.recovery"))
            != std::string::npos;
        const bool Held
            = std::search(Recovery.begin(), Recovery.end(), Full.begin() + 0x1400000, Full.begin() + 0x1410000)
            != Recovery.end();
        _exit(Code == 130 && !Own.Flash.InFourByteMode() && Named && Held ? 0 : 1);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0) << "not exit 130 with the chip in 3-byte mode and the cut block named and kept";
}

} // namespace
