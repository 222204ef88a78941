// "SPI" page: its controls, the port lines and the manual console.
#include "SpiPage.h"
#include "ui_SpiPage.h"

#include "spi/DataItems.h"
#include "widgets/HandlerEdge.h"
#include "widgets/KeyPressFilter.h"
#include "widgets/LevelButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/TabOrder.h"

#include "port/ChipEnableFrame.h"
#include "port/SPIFunctions.h"
#include "port/Session.h"

#include <QFont>

// The order in the body matters: setupUi creates the widgets that ConnectControls uses, and the
// tab order can only be set over controls that exist.
TSpiPage::TSpiPage(TSession& Session, TFileDialogs Dialogs, QWidget* Parent)
    : QWidget(Parent)
    , ui(std::make_unique<Ui::TSpiPage>())
    , Session(Session)
    , Dialogs(Dialogs)
{
    ui->setupUi(this);
    ConnectControls();
    OrderTabsByPanels(this);
}

// Defined here, where ui_SpiPage.h makes Ui::TSpiPage complete; the unique_ptr needs the full type
// to delete it.
TSpiPage::~TSpiPage() = default;

// Called once, from the constructor. Another call would connect each button again and make one
// click run its action twice.
void TSpiPage::ConnectControls()
{
    for (QGroupBox* Group : {ui->radClock, ui->radData, ui->radChipEnable, ui->radReset, ui->radBSynch,
             ui->radOrientation, ui->radDataLength})
        MakeRadioGroup(Group);
    for (QLineEdit* Field : {ui->edtData1, ui->edtData2, ui->edtData3, ui->edtData4}) {
        MakeUpperCase(Field);
        // FilterHexKey gets the character by reference and can change it before the field takes
        // it. The pointer is not kept here, so the filter's lifetime has to be bound to Field.
        new TKeyPressFilter(Field, [this](QObject*, QChar& Key) { FilterHexKey(Key); });
    }
    QFont Listing;
    // The hint steers the choice to another typewriter font when neither family is installed; with
    // equal widths the four words of each read line stand in columns.
    Listing.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    Listing.setStyleHint(QFont::TypeWriter);
    Listing.setPixelSize(11);
    ui->lstDataOut->setFont(Listing);
    // Keyboard users leave the description with Tab, as every other field.
    ui->memDescription->setTabChangesFocus(true);
    for (TLevelButton* Toggle :
        {ui->btnToggleClock, ui->btnToggleData, ui->btnToggleCE, ui->btnToggleReset, ui->btnToggleBSynch})
        Toggle->TakeNameFromHint();

    // Sends each button through HandlerEdge in the same way. With the page as context object, Qt
    // drops the connections when the page is destroyed.
    const auto OnClick = [this](QPushButton* Button, auto Handler) {
        connect(Button, &QPushButton::clicked, this, HandlerEdge(this, Handler));
    };
    OnClick(ui->btnInitSPI, [this] { InitPort(); });
    OnClick(ui->btnToggleClock, [this] { ToggleLine(PinClock, ui->btnToggleClock); });
    OnClick(ui->btnToggleData, [this] { ToggleLine(PinData, ui->btnToggleData); });
    OnClick(ui->btnToggleCE, [this] { ToggleLine(PinChipEnable, ui->btnToggleCE); });
    OnClick(ui->btnToggleReset, [this] { ToggleLine(PinReset, ui->btnToggleReset); });
    OnClick(ui->btnToggleBSynch, [this] { ToggleLine(PinDC, ui->btnToggleBSynch); });
    OnClick(ui->btnSendByte, [this] { SendOrReadByte(); });
    OnClick(ui->btnClear, [this] { ClearInputData(); });
    OnClick(ui->btnAddDataByte, [this] { AddDataItem(); });
    // The names of the next three buttons say nothing of their use: they insert an item, remove
    // one and clear the data list.
    OnClick(ui->Button5, [this] { InsertDataItem(); });
    OnClick(ui->Button4, [this] { RemoveDataItem(); });
    OnClick(ui->Button6, [this] { ClearDataList(); });
    OnClick(ui->btnSendDataList, [this] { SendDataListFramed(); });
    OnClick(ui->btnAddCommand, [this] { AddCommand(); });
    OnClick(ui->btnRemoveCommand, [this] { RemoveCommand(); });
    OnClick(ui->btnSendCommand, [this] { SendSelectedCommand(); });
    // A click, or moving the selection with the keyboard, selects a command.
    connect(ui->lstCommandList, &QListWidget::itemClicked, this, HandlerEdge(this, [this] { ShowSelectedCommand(); }));
    // Arrow keys raise no itemClicked, and clicking the current row raises no currentRowChanged,
    // so both are connected. Row changes made by code while the list lacks focus are ignored. A
    // click on another row can raise both, so ShowSelectedCommand must bear being run twice.
    connect(ui->lstCommandList, &QListWidget::currentRowChanged, this, HandlerEdge(this, [this] {
        if (ui->lstCommandList->hasFocus())
            ShowSelectedCommand();
    }));
}

namespace {

// Index in cmbDataType that makes SendOrReadByte read instead of send.
constexpr int ReadByteItem = 5;

// Runs data items against the page's controls.
class TPageItemHost final : public TDataItemHost {
public:
    // Keeps a reference to the page's controls, so a host must not outlive the page; SendItems
    // makes one on the stack for each run.
    explicit TPageItemHost(Ui::TSpiPage& ui)
        : ui(ui)
    {
    }

    // Field must be 1..4, as it indexes the array unchecked. RunVariable tests the number before
    // it asks.
    std::string DataField(int Field) override
    {
        const QLineEdit* Fields[] = {ui.edtData1, ui.edtData2, ui.edtData3, ui.edtData4};
        return Fields[Field - 1]->text().toLatin1().toStdString();
    }
    // RunRead asks once per read item, so the word length is fixed for that item and also sets the
    // digits per word: two for 8 bits, four for 16.
    uint8_t ReadWordBits() override { return ItemIndex(ui.radDataLength) == 0 ? 8 : 16; }
    void AddInputLine(const std::string& Line) override { ui.lstDataOut->addItem(QString::fromLatin1(Line)); }
    // An empty range would turn the gauge into a busy indicator.
    void SetGaugeRange(int Minimum, int Maximum) override
    {
        // A one-word read asks for 0..0, which becomes 0..1 here.
        ui.Gauge->setRange(Minimum, Maximum > Minimum ? Maximum : Minimum + 1);
    }
    // Nothing else is painted during a transfer, so the gauge paints itself.
    void SetGaugeProgress(int Progress) override
    {
        ui.Gauge->setValue(Progress);
        ui.Gauge->repaint();
    }

private:
    Ui::TSpiPage& ui;
};

} // namespace

// Maps the first choice to 1 and any other to 0. The senders take the value once at the start, so
// one transfer keeps one bit order.
uint8_t TSpiPage::OrientationOrder() const
{
    return ItemIndex(ui->radOrientation) == 0 ? 1 : 0;
}

void TSpiPage::InitPort()
{
    TPortBackend& Port = Session.Port();
    // Starts from all data lines low, so a line whose group has index 0 needs no step of its own;
    // the loop only raises lines.
    PortOut(Port, DataPort, 0);
    const std::pair<QGroupBox*, uint8_t> Lines[] = {{ui->radClock, PinClock}, {ui->radData, PinData},
        {ui->radChipEnable, PinChipEnable}, {ui->radReset, PinReset}, {ui->radBSynch, PinDC}};
    for (const auto& [Group, Pin] : Lines)
        if (ItemIndex(Group) > 0)
            SetPortBit(Port, DataPort, Pin);
    // Read back once after all the writes, so the captions show what the port reports. Pin is a
    // bit number: with Levels 0x05, pin 2 gives 1 and pin 1 gives 0.
    const uint8_t Levels = PortIn(Port, DataPort);
    const std::pair<QPushButton*, uint8_t> Toggles[] = {{ui->btnToggleClock, PinClock}, {ui->btnToggleData, PinData},
        {ui->btnToggleCE, PinChipEnable}, {ui->btnToggleReset, PinReset}, {ui->btnToggleBSynch, PinDC}};
    for (const auto& [Button, Pin] : Toggles)
        Button->setText((Levels >> Pin) & 1 ? QStringLiteral("1") : QStringLiteral("0"));
}

void TSpiPage::ToggleLine(uint8_t Pin, QPushButton* Button)
{
    TogglePortBit(Session.Port(), DataPort, Pin);
    // Asks the port again instead of flipping the caption, so the two agree even if something else
    // has moved the line since the last click.
    Button->setText(QString::number(GetPortBit(Session.Port(), DataPort, Pin) ? 1 : 0));
}

void TSpiPage::SendOrReadByte()
{
    TPortBackend& Port = Session.Port();
    const uint8_t Order = OrientationOrder();
    // The transfer runs inside the frame, so chip enable is handled around both the read and the
    // send. Unlike SendDataList, nothing waits after the frame opens or before it closes.
    ChipEnableFrame(Port, [&] {
        if (ui->cmbDataType->currentIndex() == ReadByteItem) {
            const uint16_t Value = SPIRead(Port, 8, Order);
            // Padded to two digits and put in upper case: 10 is listed as "0A".
            ui->lstDataOut->addItem(QStringLiteral("%1").arg(Value, 2, 16, QLatin1Char('0')).toUpper());
        } else {
            // Text that HexValue cannot decode, or an empty field, still sends a byte, with the
            // value 0.
            SPISend(Port, static_cast<uint16_t>(HexValue(ui->edtData1->text().toLatin1().toStdString())), 8, Order);
        }
    });
}

void TSpiPage::ClearInputData()
{
    ui->lstDataOut->clear();
}

// Runs the items in one frame through SendDataList. TPageItemHost keeps the default StopRequested,
// so the list runs to its end, and the call returns only after the last item.
void TSpiPage::SendItems(const std::vector<std::string>& Items, uint8_t Order)
{
    TPageItemHost Host(*ui);
    SendDataList(Session, Items, Order, Host);
}

// Empties only the stored commands. The rows of lstCommandList are separate and have to be cleared
// by the caller to stay in step.
void TSpiPage::ClearCommandList()
{
    Commands.clear();
}
