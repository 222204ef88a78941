#include "capture/SigrokCapture.h"
#include "capture/TraceFile.h"
#include "capture/VcdWriter.h"
#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "sim/Lines.h"
#include "sim/SimulatedBench.h"
#include "support/BusProbe.h"
#include "support/FlashJobs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Reads a VCD back: the header facts and every value per signal name over time.
struct TVcd {
    std::string Timescale;
    std::vector<std::string> Names;
    std::map<std::string, std::vector<std::pair<uint64_t, char>>> Values;

    static TVcd Parse(const std::string& Text)
    {
        TVcd Vcd;
        std::map<std::string, std::string> NameOf;
        std::istringstream In(Text);
        std::string Word;
        uint64_t Time = 0;
        bool SawTimeZero = false;
        while (In >> Word) {
            if (Word == "$timescale") {
                std::string Part;
                while (In >> Part && Part != "$end")
                    Vcd.Timescale += (Vcd.Timescale.empty() ? "" : " ") + Part;
            } else if (Word == "$var") {
                std::string Type, Size, Id, Name, End;
                In >> Type >> Size >> Id >> Name >> End;
                EXPECT_EQ(Type, "wire");
                EXPECT_EQ(Size, "1");
                NameOf[Id] = Name;
                Vcd.Names.push_back(Name);
            } else if (Word[0] == '#') {
                Time = std::stoull(Word.substr(1));
                SawTimeZero |= Time == 0;
            } else if ((Word[0] == '0' || Word[0] == '1') && NameOf.count(Word.substr(1))) {
                EXPECT_TRUE(SawTimeZero) << "value before #0";
                Vcd.Values[NameOf[Word.substr(1)]].push_back({Time, Word[0]});
            }
        }
        return Vcd;
    }
};

// The SI level at each rising SCL edge after #0: the bits as the chip took them.
std::string BitsAtRisingScl(const TVcd& Vcd)
{
    std::string Bits;
    for (const auto& [Time, Level] : Vcd.Values.at("SCL")) {
        if (Level != '1' || Time == 0)
            continue;
        char Si = '0';
        for (const auto& [SiTime, SiLevel] : Vcd.Values.at("SI"))
            if (SiTime <= Time)
                Si = SiLevel;
        Bits += Si;
    }
    return Bits;
}

class TraceFixture : public ::testing::Test {
protected:
    void SetUp() override { Bench.Plug(&Probe); }
    TBench Bench;
    TBusProbe Probe;
};

TEST_F(TraceFixture, RecordsEveryChangeOfTheSevenLinesWithBenchTime)
{
    Bench.SetRecording(true);
    SetPortBit(Bench, DataPort, PinReset); // accesses 1-2
    Probe.SerialOutLevel = false;
    GetPortBit(Bench, StatusPort, PinDataIn); // access 3 sees SO low
    PortOut(Bench, DataPort, 0x04); // no change: not recorded
    const auto Events = Bench.Trace().Events();
    ASSERT_EQ(Events.size(), 2u);
    EXPECT_EQ(Events[0].TimeNs, 2000u);
    EXPECT_TRUE(Line::Level(Events[0].Lines, Line::RES));
    EXPECT_EQ(Events[1].TimeNs, 3000u);
    EXPECT_FALSE(Line::Level(Events[1].Lines, Line::SO));
    EXPECT_TRUE(Line::Level(Bench.Trace().BaseLines(), Line::SO));
}

TEST_F(TraceFixture, TheRingKeepsTheNewestChangesAndTheLevelsBeforeThem)
{
    TBench Small(4);
    const TTrace& Trace = Small.Trace();
    Small.SetRecording(true);
    SPISend(Small, 0x00, 4, 1); // 8 clock changes
    const auto Events = Trace.Events();
    ASSERT_EQ(Events.size(), 4u);
    EXPECT_LT(Events.front().TimeNs, Events.back().TimeNs);
    EXPECT_EQ(Trace.BaseLines() & 1u, 0u) << "clock low before the oldest kept rising edge";
    EXPECT_TRUE(Line::Level(Events.front().Lines, Line::SCL));
}

TEST_F(TraceFixture, ExportedVcdNamesTheSevenLinesAndReplaysTheTrace)
{
    PortOut(Bench, DataPort, 0x0C);
    Bench.SetRecording(true);
    TogglePortBit(Bench, DataPort, PinChipEnable);
    SPISend(Bench, 0xA5, 8, 1);
    TogglePortBit(Bench, DataPort, PinChipEnable);

    std::ostringstream Out;
    WriteVcd(Out, Bench.Trace());
    const TVcd Vcd = TVcd::Parse(Out.str());
    EXPECT_EQ(Vcd.Timescale, "1 us");
    EXPECT_EQ(Vcd.Names, (std::vector<std::string>{"SCL", "SI", "RES", "CE", "DC", "SO", "DREQ"}));
    for (const char* Name : {"SCL", "SI", "RES", "CE", "DC", "SO", "DREQ"}) {
        ASSERT_FALSE(Vcd.Values.at(Name).empty()) << Name;
        EXPECT_EQ(Vcd.Values.at(Name).front().first, 0u) << Name << " has an explicit value at #0";
    }
    EXPECT_EQ(Vcd.Values.at("SCL").size(), 1u + 16u);
    EXPECT_EQ(Vcd.Values.at("CE").size(), 3u);
    EXPECT_EQ(Vcd.Values.at("CE")[1].second, '0');
    // The SI level at each rising SCL edge spells the byte.
    EXPECT_EQ(BitsAtRisingScl(Vcd), "10100101");
}

TEST_F(TraceFixture, ExportPlacesEveryChangeExactlyWhenTheAccessTimeChanged)
{
    Bench.SetAccessTimeNs(250);
    Bench.SetRecording(true);
    TogglePortBit(Bench, DataPort, PinClock);
    TogglePortBit(Bench, DataPort, PinClock);
    Bench.SetAccessTimeNs(1000);
    TogglePortBit(Bench, DataPort, PinClock);
    std::ostringstream Out;
    WriteVcd(Out, Bench.Trace());
    const TVcd Vcd = TVcd::Parse(Out.str());
    EXPECT_EQ(Vcd.Timescale, "100 ns"); // changes 500 ns apart at least
    std::vector<uint64_t> Times;
    for (const auto& [Time, Level] : Vcd.Values.at("SCL"))
        Times.push_back(Time * 100);
    std::vector<uint64_t> Expected = {0};
    for (const TTraceEvent& Event : Bench.Trace().Events())
        Expected.push_back(Event.TimeNs - Bench.Trace().BaseTimeNs());
    EXPECT_EQ(Times, Expected);
}

TEST(VcdTimescale, FollowsTheAccessTime)
{
    const std::pair<uint64_t, const char*> Cases[]
        = {{1000, "1 us"}, {100, "100 ns"}, {2000000, "1 ms"}, {0, "1 ns"}, {250, "10 ns"}, {7, "1 ns"}};
    for (const auto& [AccessNs, Expected] : Cases) {
        std::ostringstream Out;
        TVcdWriter Writer(Out, AccessNs);
        Writer.Start(0, 0);
        EXPECT_EQ(TVcd::Parse(Out.str()).Timescale, Expected) << AccessNs;
    }
}

TEST_F(TraceFixture, AStreamingSinkSeesChangesWhetherOrNotTheRingRecords)
{
    std::ostringstream Out;
    TVcdWriter Writer(Out, Bench.AccessTimeNs());
    Bench.AttachTraceSink(&Writer);
    SPISend(Bench, 0x80, 8, 1);
    const TVcd Vcd = TVcd::Parse(Out.str());
    EXPECT_EQ(Vcd.Values.at("SCL").size(), 1u + 16u);
    EXPECT_EQ(Vcd.Values.at("SI").size(), 1u + 2u);
    EXPECT_TRUE(Bench.Trace().Events().empty());
}

} // namespace

namespace {

// The flash drives SO only while it shifts its ID out: the trace marks the
// rest open for the analyser, and the VCD holds levels only, no time
// without a change.
TEST(TraceSerialOut, MarksWhereNoChipDrivesItAndTheVcdHoldsLevelsOnly)
{
    TSimulatedBench Sim;
    Sim.Pin(TSimulatedBench::TDevice::SpiFlash);
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    PortOut(Session.Port(), DataPort, uint8_t(1u << PinChipEnable | 1u << PinReset));
    std::ostringstream Vcd;
    TVcdWriter Writer(Vcd, 1);
    Sim.Bench.AttachTraceSink(&Writer);
    Sim.Bench.SetRecording(true);
    EXPECT_EQ(ReadFlashId(Session)[0], 0xEF);
    Sim.Bench.AttachTraceSink(nullptr);

    const TTrace& Trace = Sim.Bench.Trace();
    std::vector<bool> Open;
    for (size_t I = 0; I < Trace.Size(); ++I)
        if (Open.empty() || Open.back() != Line::Level(Trace.At(I).Lines, Line::SerialOutOpen))
            Open.push_back(Line::Level(Trace.At(I).Lines, Line::SerialOutOpen));
    EXPECT_EQ(Open, (std::vector<bool>{true, false, true})) << "open, the ID bytes driven, open";
    std::istringstream Lines(Vcd.str());
    std::string Line, Previous;
    while (std::getline(Lines, Line)) {
        EXPECT_FALSE(Line[0] == '#' && Previous[0] == '#') << "an empty time before " << Line;
        Previous = Line;
    }
}

} // namespace

namespace {

std::string FileText(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// A trace file's text as a viewer reads it: a session through libsigrok.
std::string ReadBack(const std::string& Path)
{
    if (!TSigrokCapture::IsSessionFileName(Path))
        return FileText(Path);
    TSigrokCapture Session(Path);
    std::string Text;
    char Buffer[4096];
    while (const size_t Got = Session.Read(Buffer, sizeof Buffer))
        Text.append(Buffer, Got);
    return Text;
}

// What sigrok-cli says of a session: its sample rate and channels.
std::string SessionShown(const std::string& Path)
{
    std::string Text;
    if (FILE* Shown = popen(("sigrok-cli --show -i '" + Path + "' 2>&1").c_str(), "r")) {
        char Buffer[256];
        while (const size_t Got = fread(Buffer, 1, sizeof Buffer, Shown))
            Text.append(Buffer, Got);
        pclose(Shown);
    }
    return Text;
}

class TraceFileScratch : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string Template = (std::filesystem::temp_directory_path() / "korvane-tracefile-XXXXXX").string();
        ASSERT_NE(mkdtemp(Template.data()), nullptr);
        Dir = Template;
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::string At(const std::string& Name) const { return Dir + "/" + Name; }
    std::string Dir;
};

struct TTraceFileCase {
    const char* Name;
    const char* File;
    uint64_t AccessNs;
    uint64_t LaterAccessNs; // the access time after the first byte
    uint64_t StepNs; // of the times read back
    const char* Scale; // the VCD's timescale, or the rate sigrok-cli shows for a session
    bool Shared; // changes came closer than a step
};

void PrintTo(const TTraceFileCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class TraceFileForms : public TraceFileScratch, public ::testing::WithParamInterface<TTraceFileCase> { };

// Exported and read back, the two bytes sent are on the lines at the step
// the access time at the start gives, each change where the bench made it
// as far as that step allows; a finer access time later is said.
TEST_P(TraceFileForms, ReadBackHoldTheBytesAtTheStepOfTheAccessTime)
{
    const TTraceFileCase& Case = GetParam();
    TBench Bench;
    Bench.SetAccessTimeNs(Case.AccessNs);
    PortOut(Bench, DataPort, 0x0C);
    TTraceFile File(At(Case.File), Case.AccessNs);
    ASSERT_FALSE(File.WrittenAsVcd());
    Bench.SetRecording(true);
    Bench.AttachTraceSink(&File);
    SPISend(Bench, 0xA5, 8, 1);
    Bench.SetAccessTimeNs(Case.LaterAccessNs);
    SPISend(Bench, 0x3C, 8, 1);
    Bench.AttachTraceSink(nullptr);
    File.Finish();

    const TVcd Vcd = TVcd::Parse(ReadBack(At(Case.File)));
    if (TSigrokCapture::IsSessionFileName(Case.File))
        EXPECT_NE(SessionShown(At(Case.File)).find(Case.Scale), std::string::npos) << SessionShown(At(Case.File));
    else
        EXPECT_EQ(Vcd.Timescale, Case.Scale);
    const std::string Bits = BitsAtRisingScl(Vcd);
    uint64_t SeenStep = 0;
    for (const auto& [Time, Level] : Vcd.Values.at("SCL"))
        SeenStep = std::gcd(SeenStep, Time);
    const uint64_t Unit = std::stoull(Vcd.Timescale)
        * (Vcd.Timescale.ends_with(" us")        ? 1000
                : Vcd.Timescale.ends_with(" ms") ? 1000000
                                                 : 1);
    EXPECT_EQ(SeenStep * Unit % Case.StepNs, 0u) << "steps of " << Case.StepNs << " ns, read in " << Vcd.Timescale;
    if (!Case.Shared) {
        EXPECT_EQ(Bits, "1010010100111100");
        std::vector<uint64_t> Times;
        for (const auto& [Time, Level] : Vcd.Values.at("SCL"))
            Times.push_back(Time * Unit);
        std::vector<uint64_t> Expected = {0};
        uint8_t Before = Bench.Trace().BaseLines();
        for (const TTraceEvent& Event : Bench.Trace().Events()) {
            if ((Event.Lines ^ Before) & 1u)
                Expected.push_back(Event.TimeNs - Bench.Trace().BaseTimeNs());
            Before = Event.Lines;
        }
        EXPECT_EQ(Times, Expected);
    } else {
        EXPECT_EQ(Bits.substr(0, 8), "10100101") << "the first byte at its own step";
    }
    EXPECT_EQ(File.StepsShared().has_value(), Case.Shared);
    if (Case.Shared)
        EXPECT_NE(File.StepsShared()->find("the trace's steps of 1 us (set from the access time at its start)"),
            std::string::npos)
            << *File.StepsShared();
}

INSTANTIATE_TEST_SUITE_P(Trace, TraceFileForms,
    ::testing::Values(TTraceFileCase{"VcdInMicroseconds", "trace.vcd", 1000, 1000, 1000, "1 us", false},
        TTraceFileCase{"SessionAtOneMegahertz", "trace.sr", 1000, 1000, 1000, "Samplerate: 1000000\n", false},
        TTraceFileCase{"VcdOfAQuarterMicrosecondPort", "trace.vcd", 250, 250, 10, "10 ns", false},
        TTraceFileCase{"SessionOfAQuarterMicrosecondPort", "trace.sr", 250, 250, 10, "Samplerate: 100000000\n", false},
        TTraceFileCase{"SessionNamedInCapitals", "TRACE.SR", 2000, 2000, 1000, "Samplerate: 1000000\n", false},
        TTraceFileCase{"VcdThenAFinerAccessTime", "trace.vcd", 1000, 100, 1000, "1 us", true},
        TTraceFileCase{"SessionThenAFinerAccessTime", "trace.sr", 1000, 100, 1000, "Samplerate: 1000000\n", true}),
    [](const ::testing::TestParamInfo<TTraceFileCase>& Info) { return std::string(Info.param.Name); });

// What was there stays until the trace is finished; a FIFO takes VCD as the
// run goes, and says so.
TEST_F(TraceFileScratch, ASessionIsPutInPlaceOnlyWhenFinishedAndAFifoGetsVcd)
{
    for (const char* Name : {"kept.sr", "kept.vcd"}) {
        std::ofstream(At(Name)) << "an earlier trace";
        {
            TTraceFile File(At(Name), 1000);
            File.Start(0, 0);
            File.Change(1000, 1);
        }
        EXPECT_EQ(FileText(At(Name)), "an earlier trace") << Name << ": a run that never finished";
    }
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir))
        Names.push_back(Entry.path().filename().string());
    EXPECT_EQ(Names.size(), 2u) << "nothing left aside";

    ASSERT_EQ(mkfifo(At("fifo.sr").c_str(), 0600), 0);
    std::string Read;
    std::thread Reader([&] {
        std::ifstream In(At("fifo.sr"));
        Read.assign(std::istreambuf_iterator<char>(In), {});
    });
    {
        TTraceFile File(At("fifo.sr"), 1000);
        ASSERT_TRUE(File.WrittenAsVcd());
        EXPECT_NE(File.WrittenAsVcd()->find("fifo.sr is written as the run goes, so it gets VCD"), std::string::npos);
        File.Start(0, 0);
        File.Change(3000, 1);
        File.Finish();
    }
    Reader.join();
    const TVcd Vcd = TVcd::Parse(Read);
    EXPECT_EQ(Vcd.Timescale, "1 us");
    EXPECT_EQ(Vcd.Values.at("SCL"), (std::vector<std::pair<uint64_t, char>>{{0, '0'}, {3, '1'}}));
}

} // namespace
