#include "DisplayPage.h"

#include "display/DisplayExport.h"
#include "display/DisplayPicture.h"
#include "lcd/PanelPicture.h"
#include "port/Session.h"
#include "widgets/HandlerEdge.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const struct {
    const char* Name;
    uint32_t Colour;
} Colours[] = {{"White", 0xFFFFFF}, {"Black", 0x000000}, {"Red", 0xFF0000}, {"Green", 0x00FF00}, {"Blue", 0x0000FF},
    {"Yellow", 0xFFFF00}, {"Cyan", 0x00FFFF}, {"Magenta", 0xFF00FF}};

QComboBox* ColourList()
{
    auto* List = new QComboBox;
    for (const auto& Colour : Colours)
        List->addItem(QString::fromLatin1(Colour.Name), QVariant::fromValue<uint>(Colour.Colour));
    return List;
}

uint32_t ColourOf(const QComboBox* List)
{
    return List->currentData().toUInt();
}

QString ColourName(const QComboBox* List)
{
    return List->currentText().toLower();
}

} // namespace

// Disabled while a frame goes out: the window is served between its pieces.
class TDisplayPage::TSending {
public:
    explicit TSending(TDisplayPage* Page)
        : Page(Page)
    {
        Page->setEnabled(false);
        Page->Sending = true;
        Page->StopAsked = false;
        Page->Session.SetStopQuery([Page] { return Page->StopAsked; });
    }
    ~TSending()
    {
        Page->Session.SetStopQuery(nullptr);
        Page->Sending = false;
        Page->setEnabled(true);
    }
    TSending(const TSending&) = delete;
    TSending& operator=(const TSending&) = delete;

private:
    TDisplayPage* Page;
};

TDisplayPage::TDisplayPage(TSession& Session, TFileDialogs Dialogs, QWidget* Parent)
    : QWidget(Parent)
    , Session(Session)
    , Dialogs(Dialogs)
{
    // Two columns fit the window at its smallest: the module and the saves,
    // the drawing and the frame buffer's picture.
    auto* Layout = new QHBoxLayout(this);
    auto* Left = new QVBoxLayout;
    Left->addWidget(MakeModuleBox());
    Left->addWidget(MakeFrameBox());
    Left->addStretch();
    auto* Right = new QVBoxLayout;
    Right->addWidget(MakeDrawingBox());
    labFrame = new QLabel;
    labFrame->setAlignment(Qt::AlignCenter);
    labFrame->setMinimumSize(200, 90);
    labFrame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    labFrame->setToolTip(QStringLiteral("The frame buffer: what was last sent to the panel"));
    labFrame->setAccessibleName(QStringLiteral("Frame buffer picture"));
    Right->addWidget(labFrame, 1);
    Layout->addLayout(Left);
    Layout->addLayout(Right, 1);
    for (const auto& [Control, Name] :
        std::initializer_list<std::pair<QWidget*, const char*>>{{cmbController, "cmbController"},
            {edtPanel, "edtPanel"}, {cmbRotation, "cmbRotation"}, {cmbPixels, "cmbPixels"},
            {btnInitDisplay, "btnInitDisplay"}, {btnClear, "btnClear"}, {cmbFillColour, "cmbFillColour"},
            {btnFill, "btnFill"}, {sldContrast, "sldContrast"}, {chkInverse, "chkInverse"}, {edtText, "edtText"},
            {spnTextX, "spnTextX"}, {spnTextY, "spnTextY"}, {spnTextScale, "spnTextScale"},
            {chkSmallFont, "chkSmallFont"}, {cmbTextColour, "cmbTextColour"}, {btnSendText, "btnSendText"},
            {btnOpenPicture, "btnOpenPicture"}, {cmbDither, "cmbDither"}, {btnSendPicture, "btnSendPicture"},
            {labPicture, "labPicture"}, {labFrame, "labFrame"}, {cmbLayout, "cmbLayout"}, {chkSprite, "chkSprite"},
            {chkInvertColours, "chkInvertColours"}, {btnSaveFrame, "btnSaveFrame"}, {btnSaveGlass, "btnSaveGlass"}})
        Control->setObjectName(QString::fromLatin1(Name));
    ConnectControls();
    ModuleChange();
}

QWidget* TDisplayPage::MakeModuleBox()
{
    // The modules as sold first; a bare controller, its glass typed, last.
    cmbController = new QComboBox;
    for (const TDisplayModule& Module : DisplayModules)
        cmbController->addItem(QString::fromUtf8(Module.Title));
    for (const TDisplayControllerFacts& Facts : DisplayControllers)
        cmbController->addItem(
            QStringLiteral("%1 %2, bare controller")
                .arg(QLatin1StringView(Facts.Title), Facts.Colour ? QStringLiteral("TFT") : QStringLiteral("OLED")));
    cmbController->setToolTip(QStringLiteral("The module as sold (its glass mounted, filtered and placed as on the "
                                             "real board), or a bare controller with the glass typed below"));
    edtPanel = new QLineEdit;
    edtPanel->setToolTip(QStringLiteral("The glass: WxH pixels from column X, row Y of the controller's RAM "
                                        "(WxH+X+Y, as 128x64+2+0 for the 1.3\" SH1106 modules)"));
    cmbRotation = new QComboBox;
    cmbRotation->addItems(
        {QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")});
    cmbPixels = new QComboBox;
    cmbPixels->addItems({QStringLiteral("RGB565 (16 bits)"), QStringLiteral("RGB666 (18 bits)")});
    btnInitDisplay = new QPushButton(QStringLiteral("Init Display"));
    btnInitDisplay->setToolTip(QStringLiteral("Reset pulse, then the controller set up for the panel and rotation"));
    btnClear = new QPushButton(QStringLiteral("Clear"));
    cmbFillColour = ColourList();
    // Black, as the command line's text starts on --background black.
    cmbFillColour->setCurrentIndex(1);
    cmbFillColour->setToolTip(QStringLiteral("The colour Fill sends, and the one Send Text starts the frame in"));
    btnFill = new QPushButton(QStringLiteral("Fill"));
    sldContrast = new QSlider(Qt::Horizontal);
    sldContrast->setRange(0, 255);
    sldContrast->setValue(0xCF);
    sldContrast->setToolTip(QStringLiteral("The OLED's contrast, sent as it is let go"));
    chkInverse = new QCheckBox(QStringLiteral("Inverse"));

    auto* Box = new QGroupBox(QStringLiteral("Module"));
    auto* Form = new QFormLayout(Box);
    Form->addRow(QStringLiteral("Module"), cmbController);
    Form->addRow(QStringLiteral("Panel"), edtPanel);
    Form->addRow(QStringLiteral("Rotation"), cmbRotation);
    Form->addRow(QStringLiteral("Pixels"), cmbPixels);
    auto* Row = new QHBoxLayout;
    Row->addWidget(btnInitDisplay);
    Row->addWidget(btnClear);
    Form->addRow(Row);
    auto* FillRow = new QHBoxLayout;
    FillRow->addWidget(cmbFillColour, 1);
    FillRow->addWidget(btnFill);
    Form->addRow(QStringLiteral("Fill colour"), FillRow);
    qobject_cast<QLabel*>(Form->labelForField(FillRow))->setBuddy(cmbFillColour);
    Form->addRow(QStringLiteral("Contrast"), sldContrast);
    Form->addRow(chkInverse);
    return Box;
}

QWidget* TDisplayPage::MakeDrawingBox()
{
    edtText = new QLineEdit(QStringLiteral("Hello, Korvane"));
    spnTextX = new QSpinBox;
    spnTextY = new QSpinBox;
    for (QSpinBox* Spin : {spnTextX, spnTextY})
        Spin->setRange(0, 319);
    spnTextScale = new QSpinBox;
    spnTextScale->setRange(1, 8);
    chkSmallFont = new QCheckBox(QStringLiteral("4x6 font"));
    cmbTextColour = ColourList();
    btnSendText = new QPushButton(QStringLiteral("Send Text"));
    btnSendText->setToolTip(QStringLiteral("Draws the text into the frame buffer and sends the frame"));
    btnOpenPicture = new QPushButton(QStringLiteral("Open Picture..."));
    cmbDither = new QComboBox;
    cmbDither->addItems({QStringLiteral("Threshold"), QStringLiteral("Floyd-Steinberg"), QStringLiteral("Atkinson"),
        QStringLiteral("Ordered (Bayer)")});
    cmbDither->setCurrentIndex(1);
    cmbDither->setToolTip(QStringLiteral("How a picture is made one bit deep for the OLEDs"));
    btnSendPicture = new QPushButton(QStringLiteral("Send Picture"));
    labPicture = new QLabel(QStringLiteral("No picture opened."));
    labPicture->setWordWrap(true);

    auto* Box = new QGroupBox(QStringLiteral("Drawing"));
    auto* Form = new QFormLayout(Box);
    Form->addRow(QStringLiteral("Text"), edtText);
    auto* Place = new QHBoxLayout;
    for (const auto& [Text, Spin] : {std::pair{"X", spnTextX}, {"Y", spnTextY}, {"Scale", spnTextScale}}) {
        auto* Label = new QLabel(QString::fromLatin1(Text));
        Label->setBuddy(Spin);
        Place->addWidget(Label);
        Place->addWidget(Spin);
    }
    Form->addRow(QStringLiteral("At"), Place);
    auto* Style = new QHBoxLayout;
    Style->addWidget(cmbTextColour, 1);
    Style->addWidget(chkSmallFont);
    Form->addRow(QStringLiteral("Text colour"), Style);
    qobject_cast<QLabel*>(Form->labelForField(Style))->setBuddy(cmbTextColour);
    Form->addRow(btnSendText);
    auto* PictureRow = new QHBoxLayout;
    PictureRow->addWidget(btnOpenPicture);
    PictureRow->addWidget(btnSendPicture);
    Form->addRow(PictureRow);
    Form->addRow(QStringLiteral("Dithering"), cmbDither);
    Form->addRow(labPicture);
    return Box;
}

QWidget* TDisplayPage::MakeFrameBox()
{
    cmbLayout = new QComboBox;
    cmbLayout->setToolTip(QStringLiteral("The libraries' layouts for the module: the TFTs' follow the pixel format"));
    chkSprite = new QCheckBox(QStringLiteral("Sprite"));
    chkSprite->setToolTip(QStringLiteral(
        "The picture opened, alone and at its own size (fitted to the panel when larger), not the frame buffer"));
    chkInvertColours = new QCheckBox(QStringLiteral("Invert colours"));
    chkInvertColours->setToolTip(QStringLiteral("Lit and unlit swapped, the TFTs' colours inverted"));
    btnSaveFrame = new QPushButton(QStringLiteral("Save Frame..."));
    btnSaveFrame->setToolTip(QStringLiteral(
        "The frame buffer (or the sprite) as a C array (.c, .h) or raw bytes (.bin) in the layout chosen"));
    btnSaveGlass = new QPushButton(QStringLiteral("Save Glass..."));
    btnSaveGlass->setToolTip(QStringLiteral("The bench's panel as a picture, as the bench window draws it"));
    btnSaveGlass->setEnabled(false);

    auto* Box = new QGroupBox(QStringLiteral("Frame buffer"));
    auto* Form = new QFormLayout(Box);
    Form->addRow(QStringLiteral("Layout"), cmbLayout);
    auto* Options = new QHBoxLayout;
    Options->addWidget(chkSprite);
    Options->addWidget(chkInvertColours);
    Form->addRow(Options);
    auto* Row = new QHBoxLayout;
    Row->addWidget(btnSaveFrame);
    Row->addWidget(btnSaveGlass);
    Form->addRow(Row);
    return Box;
}

void TDisplayPage::ConnectControls()
{
    connect(cmbController, &QComboBox::currentIndexChanged, this, HandlerEdge(this, [this] {
        edtPanel->clear();
        ModuleChange();
    }));
    connect(edtPanel, &QLineEdit::editingFinished, this, HandlerEdge(this, [this] { PanelEdited(); }));
    connect(cmbRotation, &QComboBox::currentIndexChanged, this, HandlerEdge(this, [this] { ModuleChange(); }));
    connect(cmbPixels, &QComboBox::currentIndexChanged, this, HandlerEdge(this, [this] { ModuleChange(); }));
    connect(btnInitDisplay, &QPushButton::clicked, this, HandlerEdge(this, [this] { InitDisplay(); }));
    connect(btnClear, &QPushButton::clicked, this, HandlerEdge(this, [this] { FillWith(0); }));
    connect(btnFill, &QPushButton::clicked, this, HandlerEdge(this, [this] { FillWith(ColourOf(cmbFillColour)); }));
    connect(sldContrast, &QSlider::sliderReleased, this, HandlerEdge(this, [this] { SendContrast(); }));
    // Dragged, the contrast goes out once let go; moved by keys, at once.
    connect(sldContrast, &QSlider::valueChanged, this, HandlerEdge(this, [this] {
        if (!sldContrast->isSliderDown())
            SendContrast();
    }));
    connect(chkInverse, &QCheckBox::toggled, this, HandlerEdge(this, [this] { SendInverse(); }));
    connect(btnSendText, &QPushButton::clicked, this, HandlerEdge(this, [this] { SendText(); }));
    connect(btnOpenPicture, &QPushButton::clicked, this, HandlerEdge(this, [this] { OpenPicture(); }));
    connect(btnSendPicture, &QPushButton::clicked, this, HandlerEdge(this, [this] { SendPicture(); }));
    connect(btnSaveFrame, &QPushButton::clicked, this, HandlerEdge(this, [this] { SaveFrame(); }));
    connect(btnSaveGlass, &QPushButton::clicked, this, HandlerEdge(this, [this] { SaveGlass(); }));
}

void TDisplayPage::SetGlassSource(std::function<QImage()> Source)
{
    GlassSource = std::move(Source);
    btnSaveGlass->setEnabled(static_cast<bool>(GlassSource));
}

const TDisplayModule* TDisplayPage::ChosenModule() const
{
    const auto Index = size_t(cmbController->currentIndex());
    return Index < DisplayModules.size() ? &DisplayModules[Index] : nullptr;
}

// A new module, controller, panel or rotation: a new frame buffer, black.
void TDisplayPage::ModuleChange()
{
    const TDisplayModule* Module = ChosenModule();
    TDisplaySetup Setup;
    if (Module) {
        Setup = ModuleSetup(*Module);
    } else {
        Setup.Controller = DisplayControllers[size_t(cmbController->currentIndex()) - DisplayModules.size()].Controller;
        std::string Error;
        const auto Panel = edtPanel->text().isEmpty()
            ? std::optional<TDisplayPanel>(DefaultPanel(Setup.Controller))
            : ParsePanel(Setup.Controller, edtPanel->text().toStdString(), Error);
        if (!Panel)
            throw std::runtime_error("The panel " + Error + ".");
        Setup.Panel = *Panel;
    }
    Setup.Rotation = cmbRotation->currentIndex();
    Setup.Pixels = cmbPixels->currentIndex() == 1 ? TTftPixels::Rgb666 : TTftPixels::Rgb565;
    // Another module knows nothing this page told the last one.
    if (Setup.Controller != Chosen.Controller || !(Setup.Panel == Chosen.Panel) || Setup.Mount != Chosen.Mount)
        Told = {};
    Chosen = Setup;
    // A module's glass is its own; a bare controller's is typed.
    edtPanel->setReadOnly(Module != nullptr);
    edtPanel->setText(QString::fromStdString(PanelText(Chosen.Panel)));
    const bool Colour = IsColour(Chosen);
    cmbPixels->setEnabled(Colour);
    sldContrast->setEnabled(!Colour);
    cmbDither->setEnabled(!Colour);
    spnTextX->setMaximum(FrameWidth(Chosen) - 1);
    spnTextY->setMaximum(FrameHeight(Chosen) - 1);
    Buffer = TDisplayFrame(FrameWidth(Chosen), FrameHeight(Chosen));
    ShowLayouts();
    ShowFrame();
    emit ModuleChosen(Chosen);
}

// A panel that cannot be on the controller is refused, and the last good one stays.
void TDisplayPage::PanelEdited()
{
    const QString Typed = edtPanel->text();
    if (Typed == QString::fromStdString(PanelText(Chosen.Panel)))
        return;
    try {
        ModuleChange();
    } catch (...) {
        edtPanel->setText(QString::fromStdString(PanelText(Chosen.Panel)));
        throw;
    }
}

void TDisplayPage::ShowLayouts()
{
    cmbLayout->clear();
    for (const TFrameLayoutName& Known : FrameLayouts)
        if (LayoutFitsSetup(Known.Layout, Chosen))
            cmbLayout->addItem(QString::fromLatin1(Known.Name), static_cast<int>(Known.Layout));
}

// The frame as large as the place allows, whole pixels where it can.
void TDisplayPage::ShowFrame()
{
    const QSize Room = labFrame->size().boundedTo(QSize(3 * Buffer.Width, 3 * Buffer.Height));
    const int Whole = std::min(Room.width() / Buffer.Width, Room.height() / Buffer.Height);
    const QImage Image = FrameImage(Buffer);
    labFrame->setPixmap(
        QPixmap::fromImage(Whole >= 1 ? Image.scaled(Buffer.Width * Whole, Buffer.Height * Whole)
                                      : Image.scaled(Room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TDisplayPage::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    ShowFrame();
}

QString TDisplayPage::PanelWords() const
{
    return QStringLiteral("%1 %2").arg(QLatin1StringView(DisplayControllerFacts(Chosen.Controller).Title),
        QString::fromStdString(PanelText(Chosen.Panel)));
}

void TDisplayPage::InitDisplay()
{
    TSending Sending(this);
    DisplayInitialise(Session, Chosen, &Told);
    if (!IsColour(Chosen))
        DisplayContrast(Session, Chosen, uint8_t(sldContrast->value()));
    if (chkInverse->isChecked())
        DisplayInvert(Session, Chosen, true);
    emit StatusText(QStringLiteral("Initialised the %1, turned %2").arg(PanelWords(), cmbRotation->currentText()));
}

// A rotation chosen since the set-up goes with the frame (the TFTs' MADCTL).
void TDisplayPage::SendFrame(const QString& Done)
{
    TSending Sending(this);
    const TFrameSent Sent = DisplaySendFrame(Session, Chosen, Buffer, &Told);
    ShowFrame();
    emit StatusText(Sent.Whole() ? Done
                                 : QStringLiteral("Stopped after %1 of the frame's %2 bytes; the rest of the %3's RAM "
                                                  "is as it was")
                                       .arg(Sent.Sent)
                                       .arg(Sent.Total)
                                       .arg(PanelWords()));
}

void TDisplayPage::FillWith(uint32_t Colour)
{
    Buffer.Pixels.assign(Buffer.Pixels.size(), PanelColour(Chosen, Colour));
    SendFrame(Colour == 0 ? QStringLiteral("Cleared the %1").arg(PanelWords())
                          : QStringLiteral("Filled the %1 with %2").arg(PanelWords(), ColourName(cmbFillColour)));
}

// As the libraries' examples draw (clearDisplay or clearBuffer, then the
// text): the frame starts in the fill colour, as the command line's does in
// its --background.
void TDisplayPage::SendText()
{
    Buffer.Pixels.assign(Buffer.Pixels.size(), PanelColour(Chosen, ColourOf(cmbFillColour)));
    DrawFrameText(Buffer, spnTextX->value(), spnTextY->value(), UnescapedText(edtText->text().toLatin1().toStdString()),
        PanelColour(Chosen, ColourOf(cmbTextColour)), spnTextScale->value(), chkSmallFont->isChecked());
    SendFrame(QStringLiteral("Sent the text to the %1").arg(PanelWords()));
}

void TDisplayPage::OpenPicture()
{
    const QString Path = ChosenFile(Dialogs.Open, QStringLiteral("Open Picture"),
        QStringLiteral("Picture (%1)").arg(PicturePatterns()), QStringLiteral("png"));
    if (Path.isEmpty())
        return;
    QString Error;
    const QImage Loaded = ReadPicture(Path, Error);
    if (Loaded.isNull())
        RaiseFileError("Cannot load picture", Path, Error);
    Picture = Loaded;
    PicturePath = Path;
    labPicture->setText(QStringLiteral("%1 (%2 x %3)").arg(Path).arg(Loaded.width()).arg(Loaded.height()));
}

void TDisplayPage::SendPicture()
{
    if (Picture.isNull())
        throw std::runtime_error("Open a picture first.");
    try {
        Buffer = PictureFrame(
            Picture, Buffer.Width, Buffer.Height, !IsColour(Chosen), Dithers[size_t(cmbDither->currentIndex())].Dither);
    } catch (const std::invalid_argument& Nothing) {
        throw std::runtime_error("The picture cannot be sent: " + std::string(Nothing.what()) + ".");
    }
    SendFrame(QStringLiteral("Sent %1 to the %2").arg(PicturePath, PanelWords()));
}

void TDisplayPage::SendContrast()
{
    if (IsColour(Chosen))
        return;
    DisplayContrast(Session, Chosen, uint8_t(sldContrast->value()));
    emit StatusText(QStringLiteral("Contrast %1").arg(sldContrast->value()));
}

void TDisplayPage::SendInverse()
{
    DisplayInvert(Session, Chosen, chkInverse->isChecked());
    emit StatusText(chkInverse->isChecked() ? QStringLiteral("Inverse on") : QStringLiteral("Inverse off"));
}

void TDisplayPage::SaveFrame()
{
    const TDisplayFrame Saved = SavedFrame();
    const QString Path = ChosenFile(Dialogs.SaveAs, QStringLiteral("Save Frame"),
        QStringLiteral("C source (*.c *.h);;Raw bytes (*.bin)"), QStringLiteral("c"));
    if (Path.isEmpty())
        return;
    const auto Layout = static_cast<TFrameLayout>(cmbLayout->currentData().toInt());
    const TFrameExport Export{chkInvertColours->isChecked(), chkSprite->isChecked(), Chosen.Rotation};
    if (Path.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive)) {
        const std::vector<uint8_t> Bytes = FrameBytes(Saved, Layout, Export.Invert);
        WriteWholeFile(Path, QByteArray(reinterpret_cast<const char*>(Bytes.data()), qsizetype(Bytes.size())));
        emit StatusText(QStringLiteral("Saved the %1's %2 bytes as %3 to %4")
                            .arg(Export.Sprite ? QStringLiteral("sprite") : QStringLiteral("frame"))
                            .arg(Bytes.size())
                            .arg(cmbLayout->currentText(), Path));
        return;
    }
    WriteWholeFile(Path, QByteArray::fromStdString(FrameCArray(Saved, Layout, "frame", Export)));
    emit StatusText(
        QStringLiteral("Saved the %1 as a %2 C array to %3")
            .arg(Export.Sprite ? QStringLiteral("sprite") : QStringLiteral("frame"), cmbLayout->currentText(), Path));
}

// The frame buffer, or the picture opened at its own size, made as a frame
// is (one bit deep on the OLEDs by the dithering chosen).
TDisplayFrame TDisplayPage::SavedFrame() const
{
    if (!chkSprite->isChecked())
        return Buffer;
    if (Picture.isNull())
        throw std::runtime_error("Open a picture first: a sprite is the picture alone.");
    const TSpriteSize Size = SpriteSize(Picture.width(), Picture.height(), Buffer.Width, Buffer.Height);
    if (Size.Width == 0 || Size.Height == 0)
        throw std::runtime_error("The picture keeps no whole pixel across and down when fitted to the panel.");
    return PictureFrame(
        Picture, Size.Width, Size.Height, !IsColour(Chosen), Dithers[size_t(cmbDither->currentIndex())].Dither);
}

void TDisplayPage::SaveGlass()
{
    if (!GlassSource)
        return;
    const QString Path = ChosenFile(
        Dialogs.SaveAs, QStringLiteral("Save Glass"), QStringLiteral("PNG picture (*.png)"), QStringLiteral("png"));
    if (Path.isEmpty())
        return;
    QByteArray Png;
    QBuffer Out(&Png);
    Out.open(QIODevice::WriteOnly);
    GlassSource().save(&Out, "PNG");
    WriteWholeFile(Path, Png);
    emit StatusText(QStringLiteral("Saved the glass to %1").arg(Path));
}
