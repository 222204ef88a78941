// "SPI" page: the port lines, the manual console and running data items.
#include "Main.h"
#include "ui_Main.h"

#include "RadioGroup.h"
#include "spi/DataItems.h"

#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"

#include <QProgressBar>

namespace {

// Index in cmbDataType that makes btnSendByteClick read; any other index sends.
constexpr int ReadByteItem = 5;

// Runs data items against the page's controls.
class TWindowItemHost final : public TDataItemHost {
public:
    explicit TWindowItemHost(Ui::TfrmMain& ui)
        : ui(ui)
    {
    }

    // Field is not checked here and must be 1..4; RunVariable asks only within that range. The
    // text is fetched when the item runs, so an edit made before then counts.
    std::string DataField(int Field) override
    {
        const QLineEdit* Fields[] = {ui.edtData1, ui.edtData2, ui.edtData3, ui.edtData4};
        return Fields[Field - 1]->text().toLatin1().toStdString();
    }
    uint8_t ReadWordBits() override { return ItemIndex(ui.radDataLength) == 0 ? 8 : 16; }
    void AddInputLine(const std::string& Line) override { ui.lstDataOut->addItem(QString::fromLatin1(Line)); }
    // An empty range would turn the gauge into a busy indicator.
    void SetGaugeRange(int Minimum, int Maximum) override
    {
        // RunRead asks for 0..Count - 1, so a single word would give 0..0; it becomes 0..1 here.
        ui.Gauge->setRange(Minimum, Maximum > Minimum ? Maximum : Minimum + 1);
    }
    // Nothing else is painted during a transfer, so the gauge paints itself.
    void SetGaugeProgress(int Progress) override
    {
        ui.Gauge->setValue(Progress);
        ui.Gauge->repaint();
    }

private:
    Ui::TfrmMain& ui;
};

} // namespace

// The first choice gives 1 and any other gives 0, the value the SPI calls take as their bit order.
uint8_t TfrmMain::OrientationOrder() const
{
    return ItemIndex(ui->radOrientation) == 0 ? 1 : 0;
}

void TfrmMain::btnInitSPIClick()
{
    // All lines of the data port go low first; those whose group has an index above 0 are then
    // raised one at a time.
    PortOut(DataPort, 0);
    const std::pair<QGroupBox*, uint8_t> Lines[] = {{ui->radClock, PinClock}, {ui->radData, PinData},
        {ui->radChipEnable, PinChipEnable}, {ui->radReset, PinReset}, {ui->radBSynch, PinDC}};
    for (const auto& [Group, Pin] : Lines)
        if (ItemIndex(Group) > 0)
            SetPortBit(DataPort, Pin);
    // The captions come from the port as read back, not from the radio groups. Pin is a bit
    // number: Levels 0x05 shifted right by 2 leaves 1, so that line shows "1".
    const uint8_t Levels = PortIn(DataPort);
    const std::pair<QPushButton*, uint8_t> Toggles[] = {{ui->btnToggleClock, PinClock}, {ui->btnToggleData, PinData},
        {ui->btnToggleCE, PinChipEnable}, {ui->btnToggleReset, PinReset}, {ui->btnToggleBSynch, PinDC}};
    for (const auto& [Button, Pin] : Toggles)
        Button->setText((Levels >> Pin) & 1 ? QStringLiteral("1") : QStringLiteral("0"));
}

void TfrmMain::ToggleLine(uint8_t Pin, QPushButton* Button)
{
    TogglePortBit(DataPort, Pin);
    // The level is read back after the toggle, so the caption follows the port rather than the
    // button's previous text.
    Button->setText(QString::number(GetPortBit(DataPort, Pin) ? 1 : 0));
}

void TfrmMain::btnToggleClockClick()
{
    ToggleLine(PinClock, ui->btnToggleClock);
}

void TfrmMain::btnToggleDataClick()
{
    ToggleLine(PinData, ui->btnToggleData);
}

void TfrmMain::btnToggleCEClick()
{
    ToggleLine(PinChipEnable, ui->btnToggleCE);
}

void TfrmMain::btnToggleResetClick()
{
    ToggleLine(PinReset, ui->btnToggleReset);
}

// This button works the line named PinDC, as the matching radio group does in btnInitSPIClick.
void TfrmMain::btnToggleBSynchClick()
{
    ToggleLine(PinDC, ui->btnToggleBSynch);
}

void TfrmMain::btnSendByteClick()
{
    const uint8_t Order = OrientationOrder();
    // Chip enable is toggled, not set, so the frame is the opposite of the level the line had, and
    // the second toggle brings that level back.
    TogglePortBit(DataPort, PinChipEnable);
    if (ui->cmbDataType->currentIndex() == ReadByteItem) {
        const uint16_t Value = SPIRead(8, Order);
        // Two digits, padded with zero and in upper case: 10 is listed as "0A".
        ui->lstDataOut->addItem(QStringLiteral("%1").arg(Value, 2, 16, QLatin1Char('0')).toUpper());
    } else {
        SPISend(static_cast<uint16_t>(HexValue(ui->edtData1->text().toLatin1().toStdString())), 8, Order);
    }
    TogglePortBit(DataPort, PinChipEnable);
}

void TfrmMain::btnClearClick()
{
    ui->lstDataOut->clear();
}

// The host lives only for this call and keeps the default StopRequested, so a read runs to its
// full count.
void TfrmMain::SendDataItem(const std::string& Item, uint8_t Order)
{
    TWindowItemHost Host(*ui);
    RunDataItem(Item, Order, Host);
}

// Empties the list but keeps the list object, which mnuOpenClick then fills. The rows in
// lstCommandList are not touched, so the caller clears them itself.
void TfrmMain::ClearCommandList()
{
    if (!CommandList)
        return;
    while (!CommandList->empty())
        CommandList->pop_back();
}
