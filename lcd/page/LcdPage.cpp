// "Nokia" page: its controls, the LCD controller, its settings and the
// frame buffer's preview.
#include "LcdPage.h"
#include "ui_LcdPage.h"

#include "LcdPreview.h"
#include "ShipPicture.h"

#include "lcd/LcdController.h"
#include "widgets/HandlerEdge.h"
#include "widgets/ImageView.h"
#include "widgets/RadioGroup.h"
#include "widgets/TabOrder.h"

#include <QButtonGroup>

#include <algorithm>

namespace {
constexpr int ModeNormal = 1;
} // namespace

TLcdPage::TLcdPage(TSession& Session, TFileDialogs Dialogs, QWidget* Parent)
    : QWidget(Parent)
    , ui(std::make_unique<Ui::TLcdPage>())
    , Session(Session)
    , Dialogs(Dialogs)
{
    ui->setupUi(this);
    ConnectControls();
    OrderTabsByPanels(this);
    InitFontGrid(ui->Image, 6, 8);
    // The arrow starts drawn at (0, 0), so the first move finds one to remove.
    LcdDrawChar(LcdBuffer, PreviewCursorX, PreviewCursorY, 2, 0);
}

TLcdPage::~TLcdPage() = default;

void TLcdPage::ConnectControls()
{
    const auto OnClick = [this](QPushButton* Button, auto Handler) {
        connect(Button, &QPushButton::clicked, this, HandlerEdge(this, Handler));
    };
    // Scroll bars report every move, the program's own included.
    const auto OnMove = [this](QScrollBar* Bar, auto Handler) {
        connect(Bar, &QScrollBar::valueChanged, this, HandlerEdge(this, Handler));
    };
    // Choosing an item, by the user or the program, is the group's click.
    const auto OnChoice = [this](QGroupBox* Group, auto Handler) {
        MakeRadioGroup(Group);
        connect(Group->findChild<QButtonGroup*>(), &QButtonGroup::idToggled, this,
            HandlerEdge(this, [Handler](int, bool Checked) {
                if (Checked)
                    Handler();
            }));
    };

    OnClick(ui->Button1, [this] { InitLcd(); });
    OnClick(ui->btnClearDisplay, [this] { ClearDisplay(); });
    OnClick(ui->Button2, [this] { SendRaisedButton(); });
    OnClick(ui->Button13, [this] { SendInvertedBox(); });
    OnClick(ui->Button14, [this] { SendPressedButton(); });
    OnClick(ui->Button15, [this] { PreviewNextButton(); });
    OnMove(ui->scrContrast, [this] { SendContrast(); });
    OnMove(ui->scrTempControl, [this] { SendTemperatureCoefficient(); });
    OnMove(ui->scrVoltage, [this] { SendVop(); });
    OnChoice(ui->radMode, [this] { SendDisplayMode(); });
    ui->Image2->OnMouseMove = HandlerEdge(this, [this](Qt::MouseButtons, int X, int Y) { MovePreviewCursor(X, Y); });

    ui->Image1->Canvas() = ShipPicture();
    OnClick(ui->Button3, [this] { LoadPicture(); });
    OnClick(ui->Button8, [this] { ClearPicture(); });
    OnClick(ui->Button9, [this] { TransferPicture(); });
    OnClick(ui->Button10, [this] { ExportPicture(); });

    OnClick(ui->Button7, [this] { ShowFontOnLcd(); });
    OnClick(ui->Button11, [this] { ExportFont(); });
    OnClick(ui->Button12, [this] { SendTextToLcd(); });
    OnClick(ui->btnCompute, [this] { ComputeGlyph(); });
    OnMove(ui->scrGraphicWidth, [this] { ChangeFontWidth(); });
    OnMove(ui->scrCharacter, [this] { ShowCharacter(); });
    OnChoice(ui->radFontType, [this] { ChangeFontType(); });
    ui->Image->OnMouseDown
        = HandlerEdge(this, [this](Qt::MouseButton Button, int X, int Y) { PressGridCell(Button, X, Y); });
    ui->Image->OnMouseMove = HandlerEdge(this, [this](Qt::MouseButtons, int X, int Y) { ShowGridPosition(X, Y); });
}

// Setting the controls to what was sent runs their handlers where they held
// another value, which sends that value once more, as a user's move would.
void TLcdPage::InitLcd()
{
    LcdInitialise(Session);
    SetItemIndex(ui->radMode, ModeNormal);
    ui->scrContrast->setValue(6);
    ui->labContrast->setText(QStringLiteral("Contrast : 6"));
    ui->scrTempControl->setValue(2);
    ui->labTempControl->setText(QStringLiteral("Temp Coeficient : 2"));
    ui->scrVoltage->setValue(49);
    ui->labVoltage->setText(QStringLiteral("Vop : 49"));
}

void TLcdPage::ClearDisplay()
{
    LcdClearDisplay(Session);
}

void TLcdPage::SendContrast()
{
    ui->labContrast->setText(QStringLiteral("Contrast : %1").arg(ui->scrContrast->value()));
    LcdSendSetting(Session, static_cast<uint8_t>(ui->scrContrast->value() + LcdCommand::Bias));
}

void TLcdPage::SendTemperatureCoefficient()
{
    ui->labTempControl->setText(QStringLiteral("Temp Coeficient : %1").arg(ui->scrTempControl->value()));
    LcdSendSetting(Session, static_cast<uint8_t>(ui->scrTempControl->value() + LcdCommand::TemperatureCoefficient));
}

void TLcdPage::SendVop()
{
    ui->labVoltage->setText(QStringLiteral("Vop : %1").arg(ui->scrVoltage->value()));
    LcdSendSetting(Session, static_cast<uint8_t>(ui->scrVoltage->value() + LcdCommand::Vop));
}

void TLcdPage::SendDisplayMode()
{
    LcdSendMode(Session, ItemIndex(ui->radMode));
}

// Positions dragged outside the image are held on the panel's edge.
void TLcdPage::MovePreviewCursor(int X, int Y)
{
    QImage& Preview = ui->Image2->Canvas();
    const auto NewX = static_cast<uint8_t>(std::clamp(X, 0, LcdWidth - 1));
    const auto NewY = static_cast<uint8_t>(std::clamp(Y, 0, LcdHeight - 1));
    LcdDrawChar(LcdBuffer, PreviewCursorX, PreviewCursorY, 2, 0);
    LcdPreviewRegion(LcdBuffer, Preview, PreviewCursorX, PreviewCursorY);
    LcdDrawChar(LcdBuffer, NewX, NewY, 2, 0);
    PreviewCursorX = NewX;
    PreviewCursorY = NewY;
    LcdPreviewRegion(LcdBuffer, Preview, NewX, NewY);
    ui->Image2->update();
}

namespace {

void DrawRaisedButton(TLcdBuffer& Buffer)
{
    LcdRectangle(Buffer, 0, 0, 31, 9, 1, 0);
    LcdLine(Buffer, 0, 8, 30, 8, 1);
    LcdLine(Buffer, 30, 1, 30, 8, 1);
    LcdDrawSmallText(Buffer, 4, 2, 1, "YAHOO");
}

void DrawPressedButton(TLcdBuffer& Buffer)
{
    LcdRectangle(Buffer, 0, 0, 31, 9, 1, 0);
    LcdLine(Buffer, 1, 1, 1, 8, 1);
    LcdLine(Buffer, 1, 1, 30, 1, 1);
    LcdDrawSmallText(Buffer, 5, 3, 1, "YAHOO");
}

} // namespace

void TLcdPage::SendRaisedButton()
{
    DrawRaisedButton(LcdBuffer);
    LcdTransferBuffer(Session, LcdBuffer);
}

void TLcdPage::SendPressedButton()
{
    DrawPressedButton(LcdBuffer);
    LcdTransferBuffer(Session, LcdBuffer);
}

void TLcdPage::SendInvertedBox()
{
    LcdRectangle(LcdBuffer, 0, 0, 10, 10, 1, 2);
    LcdDrawText(LcdBuffer, 1, 1, 2, "GUGU");
    LcdTransferBuffer(Session, LcdBuffer);
}

void TLcdPage::PreviewNextButton()
{
    const int Tag = 1 - ui->Button15->property("Tag").toInt();
    ui->Button15->setProperty("Tag", Tag);
    if (Tag == 1)
        DrawRaisedButton(LcdBuffer);
    else
        DrawPressedButton(LcdBuffer);
    LcdPreviewBuffer(LcdBuffer, ui->Image2->Canvas());
    ui->Image2->update();
}
