// korvane-cli and the window doing the same work put the same bytes on the
// wire, print what the window shows, and play the same sound.
#include "FileDialogAnswer.h"
#include "WindowOnBench.h"

#include "cli/Cli.h"
#include "sim/TraceDecoder.h"
#include "support/Mp3Reference.h"
#include "widgets/RadioGroup.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

std::string Fixture(const std::string& Name)
{
    return std::string(KORVANE_FIXTURES) + "/" + Name;
}

// Every byte the bench's wire carried since recording began, with what the
// device answered and the D/C level, in order.
std::vector<std::string> WireBytes(TBench& Bench)
{
    std::vector<std::string> Bytes;
    for (const TWireByte& Byte : DecodeWire(Bench.Trace(), 0, Bench.NowNs())) {
        char Text[32];
        std::snprintf(Text, sizeof Text, "%s %02X/%02X D/C%d",
            Byte.Kind == TWireByte::TKind::Frame ? "frame" : "stream", Byte.Out, Byte.In, Byte.DC ? 1 : 0);
        Bytes.push_back(Text);
    }
    return Bytes;
}

std::vector<std::string> SplitLines(const std::string& Text)
{
    std::vector<std::string> Lines;
    std::istringstream Stream(Text);
    for (std::string Line; std::getline(Stream, Line);)
        Lines.push_back(Line);
    return Lines;
}

// A run of korvane-cli on a bench of its own, its wire recorded.
struct TCliRun {
    int Code = -1;
    std::vector<std::string> Lines;
    std::string Errors;
    std::vector<std::string> Wire;
};

TCliRun RunCliRecorded(const std::vector<std::string>& Arguments)
{
    TSimulatedBench Sim;
    Sim.Bench.SetRecording(true);
    std::ostringstream Out, Err;
    TCliRun Run;
    Run.Code = RunCliOnBench(Sim, Arguments, Out, Err);
    Run.Lines = SplitLines(Out.str());
    Run.Errors = Err.str();
    Run.Wire = WireBytes(Sim.Bench);
    return Run;
}

class CliAgreesWithWindow : public TWindowOnBench {
protected:
    void SetUp() override
    {
        TWindowOnBench::SetUp();
        Sim.Bench.SetRecording(true);
    }
    std::vector<std::string> WindowWire() { return WireBytes(Sim.Bench); }
    // The lines "Input Data" added, as the command line prints them: without
    // the blank after the last word.
    std::vector<std::string> NewInputLines(int From) const
    {
        std::vector<std::string> New;
        for (int Row = From; Row < SpiUi->lstDataOut->count(); ++Row)
            New.push_back(SpiUi->lstDataOut->item(Row)->text().trimmed().toStdString());
        return New;
    }
    // "Init Port" with chip enable and reset high, as the command line leaves them.
    void InitPortAtRest()
    {
        SetItemIndex(SpiUi->radChipEnable, 1);
        SetItemIndex(SpiUi->radReset, 1);
        SpiUi->btnInitSPI->click();
        Sim.Bench.SetRecording(false);
        Sim.Bench.SetRecording(true);
    }
    void SetDataList(const std::vector<std::string>& Items)
    {
        SpiUi->lstData->clear();
        for (const std::string& Item : Items)
            SpiUi->lstData->addItem(QString::fromStdString(Item));
    }

    QTemporaryDir Folder;
};

struct TSendCase {
    const char* Name;
    std::vector<std::string> Items;
    std::vector<std::string> Data; // --data1.. values, "" for none
    bool LsbFirst;
    bool Read16;
};

// Named in test listings by its name alone.
void PrintTo(const TSendCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class CliSendAgrees : public CliAgreesWithWindow, public ::testing::WithParamInterface<TSendCase> { };

TEST_P(CliSendAgrees, SpiSendPutsTheSameBytesOnTheWireAsSendDataListAndPrintsTheSameLines)
{
    const TSendCase& Case = GetParam();
    InitPortAtRest();
    SetDataList(Case.Items);
    QLineEdit* Fields[] = {SpiUi->edtData1, SpiUi->edtData2, SpiUi->edtData3, SpiUi->edtData4};
    std::vector<std::string> Arguments = {"spi", "send"};
    Arguments.insert(Arguments.end(), Case.Items.begin(), Case.Items.end());
    for (size_t I = 0; I < Case.Data.size(); ++I) {
        Fields[I]->setText(QString::fromStdString(Case.Data[I]));
        Arguments.insert(Arguments.end(), {"--data" + std::to_string(I + 1), Case.Data[I]});
    }
    SetItemIndex(SpiUi->radOrientation, Case.LsbFirst ? 1 : 0);
    SetItemIndex(SpiUi->radDataLength, Case.Read16 ? 1 : 0);
    const int LinesBefore = SpiUi->lstDataOut->count();
    SpiUi->btnSendDataList->click();

    if (Case.LsbFirst)
        Arguments.push_back("--lsb-first");
    if (Case.Read16)
        Arguments.push_back("--read16");
    const TCliRun Cli = RunCliRecorded(Arguments);

    ASSERT_EQ(Cli.Code, ExitDone) << Cli.Errors;
    EXPECT_FALSE(WindowWire().empty());
    EXPECT_EQ(Cli.Wire, WindowWire());
    EXPECT_EQ(Cli.Lines, NewInputLines(LinesBefore));
}

INSTANTIATE_TEST_SUITE_P(Items, CliSendAgrees,
    ::testing::Values(TSendCase{"JedecId", {"9F", "R3"}, {}, false, false},
        TSendCase{"SixteenBitReads", {"9F", "R2"}, {}, false, true},
        TSendCase{"ReadsOverSeveralLines", {"03", "00", "00", "00", "R10"}, {}, false, false},
        TSendCase{"DataFields", {"V1", "V3", "R1", "V2"}, {"05", "9F", "0A"}, false, false},
        TSendCase{"LsbFirst", {"F9", "R3"}, {}, true, false},
        TSendCase{"WriteEnableThenStatus", {"06"}, {}, false, false}),
    [](const ::testing::TestParamInfo<TSendCase>& Info) { return std::string(Info.param.Name); });

TEST_F(CliAgreesWithWindow, SpiRunSendsEachCommandOfASetAsSendCommandDoes)
{
    InitPortAtRest();
    const struct {
        const char* Name;
        int Orientation;
        std::vector<std::string> Items;
    } Commands[] = {{"ReadId", 0, {"9F", "R3"}}, {"Backwards", 1, {"F9", "R2"}}, {"Status", 0, {"05", "R1"}}};
    for (const auto& Command : Commands) {
        SetDataList(Command.Items);
        SetItemIndex(SpiUi->radOrientation, Command.Orientation);
        SpiUi->edtCommandName->setText(Command.Name);
        SpiUi->btnAddCommand->click();
    }
    const QString SetPath = Folder.filePath("set.cms");
    {
        TFileDialogAnswer Answer(SetPath);
        Window->SpiPage->SaveCommandSetAs();
    }
    for (int Row = 0; Row < int(std::size(Commands)); ++Row) {
        SCOPED_TRACE(Commands[Row].Name);
        Sim.Bench.SetRecording(false);
        Sim.Bench.SetRecording(true);
        QListWidget* List = SpiUi->lstCommandList;
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(List->item(Row)).center());
        const int LinesBefore = SpiUi->lstDataOut->count();
        SpiUi->btnSendCommand->click();

        const TCliRun Cli = RunCliRecorded({"spi", "run", SetPath.toStdString(), Commands[Row].Name});
        ASSERT_EQ(Cli.Code, ExitDone) << Cli.Errors;
        EXPECT_EQ(Cli.Wire, WindowWire());
        EXPECT_EQ(Cli.Lines, NewInputLines(LinesBefore));
    }
}

// The converter's fixture, and a picture larger than the panel with grey,
// near-black and transparent pixels, which must stay unlit.
TEST_F(CliAgreesWithWindow, LcdImageSendsWhatTransferToLcdSends)
{
    QImage Large(100, 60, QImage::Format_ARGB32);
    Large.fill(Qt::transparent);
    QPainter Painter(&Large);
    Painter.fillRect(0, 0, 40, 20, Qt::black);
    Painter.fillRect(30, 10, 30, 30, QColor(1, 0, 0));
    Painter.fillRect(50, 30, 50, 30, Qt::black);
    Painter.fillRect(10, 30, 20, 10, Qt::gray);
    Painter.end();
    const QString LargePath = Folder.filePath("large.png");
    ASSERT_TRUE(Large.save(LargePath));

    ui->PageControl1->setCurrentWidget(Window->LcdPage);
    LcdUi->Button1->click(); // "Init LCD Display": chip enable rests high, as the command line leaves it
    for (const std::string& Path : {Fixture("converter-pattern.bmp"), LargePath.toStdString()}) {
        SCOPED_TRACE(Path);
        {
            TFileDialogAnswer Answer(QString::fromStdString(Path));
            LcdUi->Button3->click();
        }
        Sim.Bench.SetRecording(false);
        Sim.Bench.SetRecording(true);
        LcdUi->Button9->click();

        const TCliRun Cli = RunCliRecorded({"lcd", "image", Path});
        ASSERT_EQ(Cli.Code, ExitDone) << Cli.Errors;
        EXPECT_EQ(Cli.Wire.size(), 2u + 504u) << "the address, then a whole screen";
        EXPECT_EQ(Cli.Wire, WindowWire());
    }
}

// With no access time both benches run at the host's pace, where "Init LCD
// Display" raises RES in the very next access: both logs say that pulse is
// too short, once, however long the window sat idle before. (RES low since
// the window started is a real reset: the first Init there is no pulse.)
TEST_F(CliAgreesWithWindow, WithNoAccessTimeBothLogsSayTheLcdsResetPulseIsTooShort)
{
    const std::string Said = "LCD: reset pulse of 0 ns ignored, shorter than 100 ns";
    const auto Count = [&Said](const std::vector<std::string>& Lines) {
        return std::ranges::count_if(
            Lines, [&Said](const std::string& Line) { return Line.find(Said) != std::string::npos; });
    };
    const TCliRun Cli = RunCliRecorded({"--access-time", "0", "--bench-log", "lcd", "init"});
    ASSERT_EQ(Cli.Code, ExitDone) << Cli.Errors;
    EXPECT_EQ(Count(SplitLines(Cli.Errors)), 1) << Cli.Errors;

    Sim.Bench.SetAccessTimeNs(0);
    Sim.Bench.SetPaced(true);
    ui->PageControl1->setCurrentWidget(Window->LcdPage);
    LcdUi->Button1->click();
    for (int Idle = 0; Idle < 3; ++Idle) {
        SCOPED_TRACE(Idle);
        Sim.Log.Clear();
        Sim.Bench.FollowWallClock(); // the live bench's heartbeat
        QTest::qWait(5);
        LcdUi->Button1->click();
        std::vector<std::string> Lines;
        for (const TBenchLogEntry& Entry : Sim.Log.Entries())
            Lines.push_back(BenchLogLine(Entry));
        EXPECT_EQ(Count(Lines), 1) << ::testing::PrintToString(Lines);
    }
}

TEST_F(CliAgreesWithWindow, DecoderPlayGivesTheSamePcmAsTheWindowsPlayer)
{
    ui->PageControl1->setCurrentWidget(Window->DecoderPage);
    TPcmRecorder Window;
    Sim.Decoder.AttachSink(&Window);
    DecoderUi->btnInitVS1010->click();
    {
        TFileDialogAnswer Answer(QString::fromStdString(Fixture("tone-44100-stereo-128k.mp3")));
        DecoderUi->btnSendMP3->click();
    }
    Sim.Decoder.DetachSink(&Window);

    const std::string SoundPath = Folder.filePath("cli.wav").toStdString();
    TSimulatedBench CliSim;
    std::ostringstream Out, Err;
    ASSERT_EQ(RunCliOnBench(CliSim, {"--sound-file", SoundPath, "decoder", "init"}, Out, Err), ExitDone) << Err.str();
    ASSERT_EQ(RunCliOnBench(CliSim,
                  {"--sound-file", SoundPath, "decoder", "play", Fixture("tone-44100-stereo-128k.mp3")}, Out, Err),
        ExitDone)
        << Err.str();

    const std::vector<uint8_t> Wav = ReadWholeFile(SoundPath);
    ASSERT_GT(Wav.size(), 44u);
    std::vector<int16_t> Cli((Wav.size() - 44) / 2);
    std::memcpy(Cli.data(), Wav.data() + 44, Cli.size() * 2);
    ASSERT_GT(Window.Samples.size(), 44100u * 2) << "more than a second played";
    EXPECT_EQ(Cli, Window.Samples);
}

} // namespace
