#include "Main.h"
#include "ModalWatcher.h"
#include "WindowOnBench.h"
#include "ui_Main.h"
#include "widgets/RadioGroup.h"

#include "port/EngineHost.h"
#include "port/ParallelPortFunctions.h"
#include "sim/Lines.h"
#include "sim/SimulatedBench.h"
#include "support/BusProbe.h"

#include <QTest>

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
        QGroupBox* Groups[]
            = {SpiUi->radClock, SpiUi->radData, SpiUi->radChipEnable, SpiUi->radReset, SpiUi->radBSynch};
        for (int I = 0; I < 5; ++I)
            SetItemIndex(Groups[I], Levels[static_cast<size_t>(I)]);
        Click(SpiUi->btnInitSPI);
    }
    void InitPortWithChipEnableHigh() { InitPort({0, 0, 1, 0, 0}); }
    void PlugProbe() { Sim.Bench.Plug(&Probe); }
    void SetData(QLineEdit* Field, const QString& Text) { Field->setText(Text); }
    void AddItem(int Type, const QString& Data1 = {}, const QString& Data2 = {})
    {
        SpiUi->cmbDataType->setCurrentIndex(Type);
        SetData(SpiUi->edtData1, Data1);
        SetData(SpiUi->edtData2, Data2);
        Click(SpiUi->btnAddDataByte);
    }
    // Builds a data list of constants and reads, e.g. {"9F", "R3"}.
    void DataList(std::initializer_list<const char*> Items)
    {
        Click(SpiUi->Button6);
        for (const QString Item : Items) {
            if (Item.startsWith('R'))
                AddItem(ReadXBytes, Item.mid(1));
            else
                AddItem(ConstantByte, Item);
        }
    }
    QStringList Toggles() const
    {
        return {SpiUi->btnToggleClock->text(), SpiUi->btnToggleData->text(), SpiUi->btnToggleCE->text(),
            SpiUi->btnToggleReset->text(), SpiUi->btnToggleBSynch->text()};
    }
    void AddCommand(const QString& Name, int Orientation, std::initializer_list<const char*> Items)
    {
        DataList(Items);
        SetItemIndex(SpiUi->radOrientation, Orientation);
        SpiUi->edtCommandName->setText(Name);
        Click(SpiUi->btnAddCommand);
    }
    void SelectCommand(int Row)
    {
        QListWidget* List = SpiUi->lstCommandList;
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(List->item(Row)).center());
    }
};

TEST_F(SpiPage, InitPortSetsTheChosenRestingLevelsAndTheToggleCaptions)
{
    PortOut(Sim.Bench, DataPort, 0xE0); // the unconnected bits are driven low too
    InitPort({0, 0, 0, 0, 0});
    EXPECT_EQ(PortIn(Sim.Bench, DataPort), 0x00);
    EXPECT_EQ(Toggles(), (QStringList{"0", "0", "0", "0", "0"}));

    InitPort({1, 0, 1, 0, 0});
    EXPECT_EQ(PortIn(Sim.Bench, DataPort), 0x09);
    EXPECT_EQ(Toggles(), (QStringList{"1", "0", "1", "0", "0"}));

    InitPort({0, 1, 0, 1, 1});
    EXPECT_EQ(PortIn(Sim.Bench, DataPort), 0x16);
    EXPECT_EQ(Toggles(), (QStringList{"0", "1", "0", "1", "1"}));
}

TEST_F(SpiPage, ToggleButtonsInvertOneLineAndShowItsLevel)
{
    InitPort({0, 0, 0, 0, 0});
    const std::pair<QPushButton*, uint8_t> Buttons[]
        = {{SpiUi->btnToggleClock, PinClock}, {SpiUi->btnToggleData, PinData}, {SpiUi->btnToggleCE, PinChipEnable},
            {SpiUi->btnToggleReset, PinReset}, {SpiUi->btnToggleBSynch, PinDC}};
    for (const auto& [Button, Pin] : Buttons) {
        Click(Button);
        EXPECT_EQ(PortIn(Sim.Bench, DataPort), 1u << Pin) << Pin;
        EXPECT_EQ(Button->text(), "1");
        Click(Button);
        EXPECT_EQ(PortIn(Sim.Bench, DataPort), 0u);
        EXPECT_EQ(Button->text(), "0");
    }
}

TEST_F(SpiPage, SendFramesOneByteWithChipEnable)
{
    InitPortWithChipEnableHigh();
    PlugProbe();
    Click(SpiUi->btnSendByte); // Data 1 empty sends 0x00
    SetData(SpiUi->edtData1, "A5");
    Click(SpiUi->btnSendByte);
    EXPECT_EQ(Probe.FrameTexts(), (std::vector<std::string>{"CE0 D/C0 00 CE1", "CE0 D/C0 A5 CE1"}));
    EXPECT_EQ(Probe.RisingEdges, 16u);

    Probe.Clear();
    SetItemIndex(SpiUi->radOrientation, 1);
    SetData(SpiUi->edtData1, "80");
    Click(SpiUi->btnSendByte);
    EXPECT_EQ(Probe.DataBits, (std::vector<bool>{0, 0, 0, 0, 0, 0, 0, 1}));

    // "Read X Byte(s)" and the variables still send Data 1.
    for (int Type : {ReadXBytes, VariableData1}) {
        Probe.Clear();
        SetItemIndex(SpiUi->radOrientation, 0);
        SpiUi->cmbDataType->setCurrentIndex(Type);
        SetData(SpiUi->edtData1, "3C");
        Click(SpiUi->btnSendByte);
        EXPECT_EQ(Probe.FrameBytes(), std::vector<uint8_t>{0x3C});
    }
    EXPECT_EQ(SpiUi->lstDataOut->count(), 0);
}

TEST_F(SpiPage, SendWithReadByteAppendsTheByteReadInHex)
{
    InitPortWithChipEnableHigh();
    PlugProbe();
    SpiUi->cmbDataType->setCurrentIndex(ReadByte);
    Click(SpiUi->btnSendByte);
    Probe.Clear();
    Probe.SerialOutRule = [](const TBusProbe& P) { return P.RisingEdges < 4; };
    Click(SpiUi->btnSendByte);
    EXPECT_EQ(Lines(SpiUi->lstDataOut), (QStringList{"FF", "F0"}));
    ASSERT_EQ(Probe.Frames.size(), 1u);
    EXPECT_FALSE(Probe.Frames[0].Open) << "chip enable inverted back";

    Click(SpiUi->btnClear);
    EXPECT_EQ(SpiUi->lstDataOut->count(), 0);
    Click(SpiUi->btnClear);
    EXPECT_EQ(SpiUi->lstDataOut->count(), 0);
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
    for (QLineEdit* Field : {SpiUi->edtData1, SpiUi->edtData2, SpiUi->edtData3, SpiUi->edtData4}) {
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
        Click(SpiUi->Button6);
        SpiUi->cmbDataType->setCurrentIndex(Case.Type);
        SetData(SpiUi->edtData1, Case.Data1);
        SetData(SpiUi->edtData2, Case.Data2);
        Click(SpiUi->btnAddDataByte);
        EXPECT_EQ(Lines(SpiUi->lstData), Case.Added ? QStringList{Case.Added} : QStringList{})
            << Case.Type << " " << Case.Data1 << " " << Case.Data2;
        EXPECT_EQ(SpiUi->edtData1->text(), Case.Data1) << "the fields keep their text";
        EXPECT_EQ(SpiUi->edtData2->text(), Case.Data2);
    }
}

TEST_F(SpiPage, InsertPutsTheConstantBeforeTheSelectedLineAndRemoveDeletesIt)
{
    DataList({"01", "02"});
    SpiUi->cmbDataType->setCurrentIndex(VariableData3);
    SetData(SpiUi->edtData1, "7");
    SpiUi->lstData->setCurrentRow(-1);
    Click(SpiUi->Button5);
    EXPECT_EQ(Lines(SpiUi->lstData), (QStringList{"01", "02", "07"})) << "no selection appends";
    SpiUi->lstData->setCurrentRow(0);
    SetData(SpiUi->edtData1, "AA");
    Click(SpiUi->Button5);
    EXPECT_EQ(Lines(SpiUi->lstData), (QStringList{"AA", "01", "02", "07"}));
    SetData(SpiUi->edtData1, "");
    Click(SpiUi->Button5);
    EXPECT_EQ(SpiUi->lstData->count(), 4) << "empty Data 1 inserts nothing";

    SpiUi->lstData->setCurrentRow(2);
    Click(SpiUi->Button4);
    EXPECT_EQ(Lines(SpiUi->lstData), (QStringList{"AA", "01", "07"}));
    SpiUi->lstData->setCurrentRow(-1);
    Click(SpiUi->Button4);
    EXPECT_EQ(SpiUi->lstData->count(), 3) << "nothing selected, nothing removed";
    Click(SpiUi->Button6);
    EXPECT_EQ(SpiUi->lstData->count(), 0);
}

// Ctrl+click on the selected line leaves it current but unselected: then
// there is no selected line to insert before or to remove.
TEST_F(SpiPage, ACurrentButUnselectedLineIsNoSelection)
{
    DataList({"01", "02"});
    SpiUi->lstData->setCurrentRow(0);
    const QRect First = SpiUi->lstData->visualItemRect(SpiUi->lstData->item(0));
    QTest::mouseClick(SpiUi->lstData->viewport(), Qt::LeftButton, Qt::ControlModifier, First.center());
    ASSERT_EQ(SpiUi->lstData->currentRow(), 0);
    ASSERT_FALSE(SpiUi->lstData->currentItem()->isSelected());
    Click(SpiUi->Button4);
    EXPECT_EQ(Lines(SpiUi->lstData), (QStringList{"01", "02"})) << "Remove does nothing";
    SpiUi->cmbDataType->setCurrentIndex(VariableData3);
    SetData(SpiUi->edtData1, "7");
    Click(SpiUi->Button5);
    EXPECT_EQ(Lines(SpiUi->lstData), (QStringList{"01", "02", "07"})) << "Insert appends";
}

TEST_F(SpiPage, AddCommandRefusesSilentlyAndEmptiesTheEditorOnSuccess)
{
    TModalWatcher Boxes;
    AddCommand("Read ID", 0, {"9F", "R3"});
    ASSERT_EQ(Lines(SpiUi->lstCommandList), QStringList{"Read ID"});
    ASSERT_EQ(Window->SpiPage->CommandList().size(), 1u);

    const auto Refused = [&](const QString& Name, std::initializer_list<const char*> Items) {
        DataList(Items);
        SpiUi->edtCommandName->setText(Name);
        Click(SpiUi->btnAddCommand);
        return SpiUi->lstCommandList->count() == 1 && SpiUi->edtCommandName->text() == Name;
    };
    EXPECT_TRUE(Refused("READ id", {"01"})) << "names differing only in case";
    EXPECT_TRUE(Refused("", {"01"})) << "empty name";
    EXPECT_TRUE(Refused("Other", {})) << "empty data list";

    DataList({"06"});
    SpiUi->edtCommandName->setText("Write Enable");
    SpiUi->memDescription->setPlainText("Sets WEL\nbefore a program");
    SetData(SpiUi->edtData1, "06");
    SetData(SpiUi->edtData2, "01");
    SetData(SpiUi->edtData3, "33");
    SetData(SpiUi->edtData4, "44");
    SetItemIndex(SpiUi->radOrientation, 1);
    Click(SpiUi->btnAddCommand);
    EXPECT_EQ(SpiUi->lstCommandList->count(), 2);
    EXPECT_EQ(Window->SpiPage->CommandList().back()->Description, "Sets WEL\r\nbefore a program");
    EXPECT_EQ(Window->SpiPage->CommandList().back()->MSBFirst, 0);
    for (QLineEdit* Emptied : {SpiUi->edtCommandName, SpiUi->edtData1, SpiUi->edtData2})
        EXPECT_TRUE(Emptied->text().isEmpty()) << Emptied->objectName().toStdString();
    EXPECT_TRUE(SpiUi->memDescription->toPlainText().isEmpty());
    EXPECT_EQ(SpiUi->lstData->count(), 0);
    EXPECT_EQ(SpiUi->edtData3->text(), "33");
    EXPECT_EQ(SpiUi->edtData4->text(), "44");
    EXPECT_TRUE(Boxes.Seen.empty()) << "refusals say nothing";
}

TEST_F(SpiPage, SelectingACommandLoadsItAndSendCommandUsesItsOwnBitOrder)
{
    Window->show();
    InitPortWithChipEnableHigh();
    AddCommand("Msb", 0, {"01", "V4"});
    AddCommand("Lsb", 1, {"80"});
    SpiUi->memDescription->setPlainText("stale");

    SelectCommand(1);
    EXPECT_EQ(SpiUi->edtCommandName->text(), "Lsb");
    EXPECT_EQ(Lines(SpiUi->lstData), QStringList{"80"});
    EXPECT_EQ(ItemIndex(SpiUi->radOrientation), 1);
    EXPECT_TRUE(SpiUi->memDescription->toPlainText().isEmpty());

    SelectCommand(0);
    EXPECT_EQ(ItemIndex(SpiUi->radOrientation), 0);
    SetItemIndex(SpiUi->radOrientation, 1);
    SetData(SpiUi->edtData4, "C3");
    PlugProbe();
    Click(SpiUi->btnSendCommand);
    EXPECT_EQ(Probe.FrameTexts(), std::vector<std::string>{"CE0 D/C0 01 C3 CE1"});

    Probe.Clear();
    SelectCommand(1);
    SetItemIndex(SpiUi->radOrientation, 0);
    Click(SpiUi->btnSendCommand);
    ASSERT_EQ(Probe.Frames.size(), 1u);
    EXPECT_EQ(Probe.Frames[0].Bytes[0].LsbFirst, 0x80);
}

TEST_F(SpiPage, RemoveAndSendCommandDoNothingWithoutASelection)
{
    InitPortWithChipEnableHigh();
    AddCommand("One", 0, {"01"});
    PlugProbe();
    SpiUi->lstCommandList->setCurrentRow(-1);
    SpiUi->lstCommandList->clearSelection();
    const uint64_t Before = Sim.Bench.NowNs();
    Click(SpiUi->btnSendCommand);
    Click(SpiUi->btnRemoveCommand);
    EXPECT_EQ(Sim.Bench.NowNs(), Before) << "the port is not touched";
    EXPECT_EQ(SpiUi->lstCommandList->count(), 1);

    Window->show();
    SelectCommand(0);
    Click(SpiUi->btnRemoveCommand);
    EXPECT_EQ(SpiUi->lstCommandList->count(), 0);
    EXPECT_TRUE(Window->SpiPage->CommandList().empty());
    EXPECT_TRUE(SpiUi->edtCommandName->text().isEmpty());
    EXPECT_EQ(SpiUi->lstData->count(), 0);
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
    const std::function<void()> Sends[] = {[&] { Click(SpiUi->btnSendDataList); },
        [&] {
            SelectCommand(0);
            Click(SpiUi->btnSendCommand);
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
    Click(SpiUi->btnSendDataList);
    EXPECT_EQ(Sim.Bench.NowNs(), Before);
}

TEST_F(SpiPage, ReadsRunTheGaugeAndFillInputDataFourWordsToALine)
{
    InitPortWithChipEnableHigh();
    QSignalSpy Progress(SpiUi->Gauge, &QProgressBar::valueChanged);
    DataList({"03", "00", "00", "00", "R5"});
    Click(SpiUi->btnSendDataList);
    EXPECT_EQ(Lines(SpiUi->lstDataOut), (QStringList{"FF FF FF FF ", "FF "}));
    EXPECT_EQ(SpiUi->Gauge->minimum(), 0);
    EXPECT_EQ(SpiUi->Gauge->maximum(), 4);
    EXPECT_EQ(SpiUi->Gauge->value(), 0);
    QList<int> Values;
    for (const auto& Signal : Progress)
        Values << Signal.at(0).toInt();
    EXPECT_EQ(Values, (QList<int>{1, 2, 3, 4, 0}));

    SetItemIndex(SpiUi->radDataLength, 1);
    Click(SpiUi->btnSendDataList);
    EXPECT_EQ(SpiUi->lstDataOut->item(2)->text(), "FFFF FFFF FFFF FFFF ");
}

// The flash on the bench, as a user would reach it from the page.
TEST_F(SpiPage, TalksToTheFlashOnTheBench)
{
    InitPortWithChipEnableHigh();
    ASSERT_EQ(Sim.PluggedDevice(), TSimulatedBench::TDevice::SpiFlash);
    const auto Send = [&](std::initializer_list<const char*> Items) {
        DataList(Items);
        Click(SpiUi->btnSendDataList);
    };
    const auto LastLine = [&] { return SpiUi->lstDataOut->item(SpiUi->lstDataOut->count() - 1)->text(); };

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
    Sim.Bench.Advance(uint64_t(Sim.Flash.Part().SmallestErase().TypicalMs) * 1'000'000);
    Send({"05", "R1"});
    EXPECT_EQ(LastLine(), "00 ");
    Send({"03", "00", "01", "00", "R2"});
    EXPECT_EQ(LastLine(), "FF FF ") << "sector erased";
}

} // namespace
