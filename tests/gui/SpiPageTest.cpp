#include "Main.h"
#include "ModalWatcher.h"
#include "widgets/RadioGroup.h"
#include "WindowOnBench.h"
#include "ui_Main.h"

#include "port/EngineHost.h"
#include "port/ParallelPortFunctions.h"
#include "support/BusProbe.h"
#include "sim/Lines.h"
#include "sim/SimulatedBench.h"

#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

enum { ConstantByte = 0, VariableData1 = 1, VariableData3 = 3, ReadByte = 5, ReadXBytes = 6 };

class SpiPage : public TWindowOnBench {

protected:
    void Click(QAbstractButton* Button) { QTest::mouseClick(Button, Qt::LeftButton); }
    // "Init Port" with the chosen resting levels (Clock, Data, CE, Reset, D/C).
    void InitPort(std::array<int, 5> Levels)
    {
        QGroupBox* Groups[] = {ui->radClock, ui->radData, ui->radChipEnable, ui->radReset, ui->radBSynch};
        for (int I = 0; I < 5; ++I)
            SetItemIndex(Groups[I], Levels[static_cast<size_t>(I)]);
        Click(ui->btnInitSPI);
    }
    void InitPortWithChipEnableHigh() { InitPort({0, 0, 1, 0, 0}); }
    void PlugProbe() { Sim.Bench.Plug(&Probe); }
    void SetData(QLineEdit* Field, const QString& Text) { Field->setText(Text); }
    void AddItem(int Type, const QString& Data1 = {}, const QString& Data2 = {})
    {
        ui->cmbDataType->setCurrentIndex(Type);
        SetData(ui->edtData1, Data1);
        SetData(ui->edtData2, Data2);
        Click(ui->btnAddDataByte);
    }
    // Builds a data list of constants and reads, e.g. {"9F", "R3"}.
    void DataList(std::initializer_list<const char*> Items)
    {
        Click(ui->Button6);
        for (const QString Item : Items) {
            if (Item.startsWith('R'))
                AddItem(ReadXBytes, Item.mid(1));
            else
                AddItem(ConstantByte, Item);
        }
    }
    QStringList Toggles() const
    {
        return {ui->btnToggleClock->text(), ui->btnToggleData->text(), ui->btnToggleCE->text(),
            ui->btnToggleReset->text(), ui->btnToggleBSynch->text()};
    }
    void AddCommand(const QString& Name, int Orientation, std::initializer_list<const char*> Items)
    {
        DataList(Items);
        SetItemIndex(ui->radOrientation, Orientation);
        ui->edtCommandName->setText(Name);
        Click(ui->btnAddCommand);
    }
    void SelectCommand(int Row)
    {
        QListWidget* List = ui->lstCommandList;
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(List->item(Row)).center());
    }
};

TEST_F(SpiPage, InitPortSetsTheChosenRestingLevelsAndTheToggleCaptions)
{
    PortOut(DataPort, 0xE0); // the unconnected bits are driven low too
    InitPort({0, 0, 0, 0, 0});
    EXPECT_EQ(PortIn(DataPort), 0x00);
    EXPECT_EQ(Toggles(), (QStringList{"0", "0", "0", "0", "0"}));

    InitPort({1, 0, 1, 0, 0});
    EXPECT_EQ(PortIn(DataPort), 0x09);
    EXPECT_EQ(Toggles(), (QStringList{"1", "0", "1", "0", "0"}));

    InitPort({0, 1, 0, 1, 1});
    EXPECT_EQ(PortIn(DataPort), 0x16);
    EXPECT_EQ(Toggles(), (QStringList{"0", "1", "0", "1", "1"}));
}

TEST_F(SpiPage, ToggleButtonsInvertOneLineAndShowItsLevel)
{
    InitPort({0, 0, 0, 0, 0});
    const std::pair<QPushButton*, uint8_t> Buttons[] = {{ui->btnToggleClock, PinClock}, {ui->btnToggleData, PinData},
        {ui->btnToggleCE, PinChipEnable}, {ui->btnToggleReset, PinReset}, {ui->btnToggleBSynch, PinDC}};
    for (const auto& [Button, Pin] : Buttons) {
        Click(Button);
        EXPECT_EQ(PortIn(DataPort), 1u << Pin) << Pin;
        EXPECT_EQ(Button->text(), "1");
        Click(Button);
        EXPECT_EQ(PortIn(DataPort), 0u);
        EXPECT_EQ(Button->text(), "0");
    }
}

TEST_F(SpiPage, SendFramesOneByteWithChipEnable)
{
    InitPortWithChipEnableHigh();
    PlugProbe();
    Click(ui->btnSendByte); // Data 1 empty sends 0x00
    SetData(ui->edtData1, "A5");
    Click(ui->btnSendByte);
    EXPECT_EQ(Probe.FrameTexts(), (std::vector<std::string>{"CE0 D/C0 00 CE1", "CE0 D/C0 A5 CE1"}));
    EXPECT_EQ(Probe.RisingEdges, 16u);

    Probe.Clear();
    SetItemIndex(ui->radOrientation, 1);
    SetData(ui->edtData1, "80");
    Click(ui->btnSendByte);
    EXPECT_EQ(Probe.DataBits, (std::vector<bool>{0, 0, 0, 0, 0, 0, 0, 1}));

    // "Read X Byte(s)" and the variables still send Data 1.
    for (int Type : {ReadXBytes, VariableData1}) {
        Probe.Clear();
        SetItemIndex(ui->radOrientation, 0);
        ui->cmbDataType->setCurrentIndex(Type);
        SetData(ui->edtData1, "3C");
        Click(ui->btnSendByte);
        EXPECT_EQ(Probe.FrameBytes(), std::vector<uint8_t>{0x3C});
    }
    EXPECT_EQ(ui->lstDataOut->count(), 0);
}

TEST_F(SpiPage, SendWithReadByteAppendsTheByteReadInHex)
{
    InitPortWithChipEnableHigh();
    PlugProbe();
    ui->cmbDataType->setCurrentIndex(ReadByte);
    Click(ui->btnSendByte);
    Probe.Clear();
    Probe.SerialOutRule = [](const TBusProbe& P) { return P.RisingEdges < 4; };
    Click(ui->btnSendByte);
    EXPECT_EQ(Lines(ui->lstDataOut), (QStringList{"FF", "F0"}));
    ASSERT_EQ(Probe.Frames.size(), 1u);
    EXPECT_FALSE(Probe.Frames[0].Open) << "chip enable inverted back";

    Click(ui->btnClear);
    EXPECT_EQ(ui->lstDataOut->count(), 0);
    Click(ui->btnClear);
    EXPECT_EQ(ui->lstDataOut->count(), 0);
}

TEST_F(SpiPage, DataFieldsTakeOnlyHexDigitsInUpperCase)
{
    Window->show();
    const std::pair<const char*, const char*> Cases[] = {
        {"g", ""},
        {" ", ""},
        {".", ""},
        {"a", "A"},
        {"5f", "5F"},
        {"1G2", "12"},
        {"abc", "AB"},
        {"Zz", ""},
    };
    for (QLineEdit* Field : {ui->edtData1, ui->edtData2, ui->edtData3, ui->edtData4}) {
        for (const auto& [Typed, Shown] : Cases) {
            Field->clear();
            QTest::keyClicks(Field, Typed);
            EXPECT_EQ(Field->text(), Shown) << Field->objectName().toStdString() << " typed " << Typed;
        }
        QTest::keyClick(Field, Qt::Key_Backspace);
        EXPECT_EQ(Field->text(), "") << "backspace passes";
    }
}

TEST_F(SpiPage, AddMakesItemsByDataType)
{
    const struct {
        int Type;
        const char* Data1;
        const char* Data2;
        const char* Added; // nullptr: nothing added
    } Cases[] = {
        {-1, "12", "", nullptr},
        {ConstantByte, "5", "", "05"},
        {ConstantByte, "A5", "", "A5"},
        {ConstantByte, "", "", nullptr},
        {VariableData1, "", "", "V1"},
        {VariableData3, "77", "", "V3"},
        {4, "", "", "V4"},
        {ReadByte, "", "", "R1"},
        {ReadXBytes, "", "01", nullptr},
        {ReadXBytes, "10", "", "R10"},
        {ReadXBytes, "00", "01", "R0100"},
    };
    for (const auto& Case : Cases) {
        Click(ui->Button6);
        ui->cmbDataType->setCurrentIndex(Case.Type);
        SetData(ui->edtData1, Case.Data1);
        SetData(ui->edtData2, Case.Data2);
        Click(ui->btnAddDataByte);
        EXPECT_EQ(Lines(ui->lstData), Case.Added ? QStringList{Case.Added} : QStringList{})
            << Case.Type << " " << Case.Data1 << " " << Case.Data2;
        EXPECT_EQ(ui->edtData1->text(), Case.Data1) << "the fields keep their text";
        EXPECT_EQ(ui->edtData2->text(), Case.Data2);
    }
}

TEST_F(SpiPage, InsertPutsTheConstantBeforeTheSelectedLineAndRemoveDeletesIt)
{
    DataList({"01", "02"});
    ui->cmbDataType->setCurrentIndex(VariableData3);
    SetData(ui->edtData1, "7");
    ui->lstData->setCurrentRow(-1);
    Click(ui->Button5);
    EXPECT_EQ(Lines(ui->lstData), (QStringList{"01", "02", "07"})) << "no selection appends";
    ui->lstData->setCurrentRow(0);
    SetData(ui->edtData1, "AA");
    Click(ui->Button5);
    EXPECT_EQ(Lines(ui->lstData), (QStringList{"AA", "01", "02", "07"}));
    SetData(ui->edtData1, "");
    Click(ui->Button5);
    EXPECT_EQ(ui->lstData->count(), 4) << "empty Data 1 inserts nothing";

    ui->lstData->setCurrentRow(2);
    Click(ui->Button4);
    EXPECT_EQ(Lines(ui->lstData), (QStringList{"AA", "01", "07"}));
    ui->lstData->setCurrentRow(-1);
    Click(ui->Button4);
    EXPECT_EQ(ui->lstData->count(), 3) << "nothing selected, nothing removed";
    Click(ui->Button6);
    EXPECT_EQ(ui->lstData->count(), 0);
}

TEST_F(SpiPage, AddCommandRefusesSilentlyAndEmptiesTheEditorOnSuccess)
{
    TModalWatcher Boxes;
    AddCommand("Read ID", 0, {"9F", "R3"});
    ASSERT_EQ(Lines(ui->lstCommandList), QStringList{"Read ID"});
    ASSERT_EQ(Window->CommandList->size(), 1u);

    const auto Refused = [&](const QString& Name, std::initializer_list<const char*> Items) {
        DataList(Items);
        ui->edtCommandName->setText(Name);
        Click(ui->btnAddCommand);
        return ui->lstCommandList->count() == 1 && ui->edtCommandName->text() == Name;
    };
    EXPECT_TRUE(Refused("READ id", {"01"})) << "names differing only in case";
    EXPECT_TRUE(Refused("", {"01"})) << "empty name";
    EXPECT_TRUE(Refused("Other", {})) << "empty data list";

    DataList({"06"});
    ui->edtCommandName->setText("Write Enable");
    ui->memDescription->setPlainText("Sets WEL\nbefore a program");
    SetData(ui->edtData1, "06");
    SetData(ui->edtData2, "01");
    SetData(ui->edtData3, "33");
    SetData(ui->edtData4, "44");
    SetItemIndex(ui->radOrientation, 1);
    Click(ui->btnAddCommand);
    EXPECT_EQ(ui->lstCommandList->count(), 2);
    EXPECT_EQ(Window->CommandList->back()->Description, "Sets WEL\r\nbefore a program");
    EXPECT_EQ(Window->CommandList->back()->MSBFirst, 0);
    for (QLineEdit* Emptied : {ui->edtCommandName, ui->edtData1, ui->edtData2})
        EXPECT_TRUE(Emptied->text().isEmpty()) << Emptied->objectName().toStdString();
    EXPECT_TRUE(ui->memDescription->toPlainText().isEmpty());
    EXPECT_EQ(ui->lstData->count(), 0);
    EXPECT_EQ(ui->edtData3->text(), "33");
    EXPECT_EQ(ui->edtData4->text(), "44");
    EXPECT_TRUE(Boxes.Seen.empty()) << "refusals say nothing";
}

TEST_F(SpiPage, SelectingACommandLoadsItAndSendCommandUsesItsOwnBitOrder)
{
    Window->show();
    InitPortWithChipEnableHigh();
    AddCommand("Msb", 0, {"01", "V4"});
    AddCommand("Lsb", 1, {"80"});
    ui->memDescription->setPlainText("stale");

    SelectCommand(1);
    EXPECT_EQ(ui->edtCommandName->text(), "Lsb");
    EXPECT_EQ(Lines(ui->lstData), QStringList{"80"});
    EXPECT_EQ(ItemIndex(ui->radOrientation), 1);
    EXPECT_TRUE(ui->memDescription->toPlainText().isEmpty());

    SelectCommand(0);
    EXPECT_EQ(ItemIndex(ui->radOrientation), 0);
    SetItemIndex(ui->radOrientation, 1);
    SetData(ui->edtData4, "C3");
    PlugProbe();
    Click(ui->btnSendCommand);
    EXPECT_EQ(Probe.FrameTexts(), std::vector<std::string>{"CE0 D/C0 01 C3 CE1"});

    Probe.Clear();
    SelectCommand(1);
    SetItemIndex(ui->radOrientation, 0);
    Click(ui->btnSendCommand);
    ASSERT_EQ(Probe.Frames.size(), 1u);
    EXPECT_EQ(Probe.Frames[0].Bytes[0].LsbFirst, 0x80);
}

TEST_F(SpiPage, RemoveAndSendCommandDoNothingWithoutASelection)
{
    InitPortWithChipEnableHigh();
    AddCommand("One", 0, {"01"});
    PlugProbe();
    ui->lstCommandList->setCurrentRow(-1);
    ui->lstCommandList->clearSelection();
    const uint64_t Before = Sim.Bench.NowNs();
    Click(ui->btnSendCommand);
    Click(ui->btnRemoveCommand);
    EXPECT_EQ(Sim.Bench.NowNs(), Before) << "the port is not touched";
    EXPECT_EQ(ui->lstCommandList->count(), 1);

    Window->show();
    SelectCommand(0);
    Click(ui->btnRemoveCommand);
    EXPECT_EQ(ui->lstCommandList->count(), 0);
    EXPECT_TRUE(Window->CommandList->empty());
    EXPECT_TRUE(ui->edtCommandName->text().isEmpty());
    EXPECT_EQ(ui->lstData->count(), 0);
}

// Times of the changes of one line in the bench trace.
std::vector<uint64_t> ChangesOf(const TTrace& Trace, unsigned Which)
{
    std::vector<uint64_t> Times;
    uint8_t Last = Trace.BaseLines();
    for (const TTraceEvent& Event : Trace.Events()) {
        if (Line::Level(Event.Lines ^ Last, Which))
            Times.push_back(Event.TimeNs);
        Last = Event.Lines;
    }
    return Times;
}

TEST_F(SpiPage, BothSendsInvertChipEnableTwiceWithAMillisecondBetweenItAndTheData)
{
    Window->show();
    InitPortWithChipEnableHigh();
    AddCommand("Two", 0, {"12", "34"});
    const std::function<void()> Sends[] = {[&] { Click(ui->btnSendDataList); },
        [&] {
            SelectCommand(0);
            Click(ui->btnSendCommand);
        }};
    DataList({"12", "34"});
    for (const auto& Send : Sends) {
        Sim.Bench.SetRecording(false);
        Sim.Bench.SetRecording(true);
        Send();
        const auto ChipEnable = ChangesOf(Sim.Bench.Trace(), Line::CE);
        const auto Clock = ChangesOf(Sim.Bench.Trace(), Line::SCL);
        ASSERT_EQ(ChipEnable.size(), 2u);
        ASSERT_EQ(Clock.size(), 32u);
        // A millisecond boundary of the bench clock lies between each
        // inversion and the nearest clock edge.
        EXPECT_GE(Clock.front() / 1000000 - ChipEnable.front() / 1000000, 1u);
        EXPECT_GE(ChipEnable.back() / 1000000 - Clock.back() / 1000000, 1u);
        EXPECT_TRUE(Line::Level(Sim.Bench.Lines(), Line::CE)) << "chip enable back at rest";
    }
}

TEST_F(SpiPage, SendDataListDoesNothingWhenTheListIsEmpty)
{
    InitPortWithChipEnableHigh();
    const uint64_t Before = Sim.Bench.NowNs();
    Click(ui->btnSendDataList);
    EXPECT_EQ(Sim.Bench.NowNs(), Before);
}

TEST_F(SpiPage, ReadsRunTheGaugeAndFillInputDataFourWordsToALine)
{
    InitPortWithChipEnableHigh();
    QSignalSpy Progress(ui->Gauge, &QProgressBar::valueChanged);
    DataList({"03", "00", "00", "00", "R5"});
    Click(ui->btnSendDataList);
    EXPECT_EQ(Lines(ui->lstDataOut), (QStringList{"FF FF FF FF ", "FF "}));
    EXPECT_EQ(ui->Gauge->minimum(), 0);
    EXPECT_EQ(ui->Gauge->maximum(), 4);
    EXPECT_EQ(ui->Gauge->value(), 0);
    QList<int> Values;
    for (const auto& Signal : Progress)
        Values << Signal.at(0).toInt();
    EXPECT_EQ(Values, (QList<int>{1, 2, 3, 4, 0}));

    SetItemIndex(ui->radDataLength, 1);
    Click(ui->btnSendDataList);
    EXPECT_EQ(ui->lstDataOut->item(2)->text(), "FFFF FFFF FFFF FFFF ");
}

// The flash on the bench, as a user would reach it from the page.
TEST_F(SpiPage, TalksToTheFlashOnTheBench)
{
    InitPortWithChipEnableHigh();
    ASSERT_EQ(Sim.PluggedDevice(), TSimulatedBench::TDevice::SpiFlash);
    const auto Send = [&](std::initializer_list<const char*> Items) {
        DataList(Items);
        Click(ui->btnSendDataList);
    };
    const auto LastLine = [&] { return ui->lstDataOut->item(ui->lstDataOut->count() - 1)->text(); };

    Send({"9F", "R3"});
    EXPECT_EQ(LastLine(), "EF 40 14 ");

    Send({"06"});
    Send({"05", "R1"});
    EXPECT_EQ(LastLine(), "02 ") << "WEL set";
    Send({"02", "00", "01", "FE", "AA", "BB", "CC", "DD"});
    // The framing waits outlast the program time.
    Send({"05", "R1"});
    EXPECT_EQ(LastLine(), "00 ") << "WIP and WEL clear when done";
    Send({"03", "00", "01", "FE", "R2"});
    EXPECT_EQ(LastLine(), "AA BB ");
    Send({"03", "00", "01", "00", "R2"});
    EXPECT_EQ(LastLine(), "CC DD ") << "the page program wrapped inside its page";

    Send({"06"});
    Send({"20", "00", "01", "23"});
    Send({"05", "R1"});
    EXPECT_EQ(LastLine(), "03 ") << "WIP and WEL while erasing";
    Send({"03", "00", "01", "00", "R1"});
    EXPECT_EQ(LastLine(), "FF ") << "a busy chip does not answer";
    Sim.Bench.Advance(TSpiFlash::SectorEraseNs);
    Send({"05", "R1"});
    EXPECT_EQ(LastLine(), "00 ");
    Send({"03", "00", "01", "00", "R2"});
    EXPECT_EQ(LastLine(), "FF FF ") << "sector erased";
}

} // namespace
