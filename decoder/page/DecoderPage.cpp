// "VS1001K" page: decoder control and the MP3 player, paced by DREQ.
#include "DecoderPage.h"
#include "ui_DecoderPage.h"

#include "decoder/DecoderControl.h"
#include "decoder/DecoderTransactions.h"
#include "decoder/FileStreamSource.h"
#include "decoder/MpegAudio.h"
#include "widgets/HandlerEdge.h"
#include "widgets/RadioGroup.h"
#include "widgets/TabOrder.h"

#include "port/Session.h"

#include <QFile>
#include <QLocale>

namespace {

QString VolumeLabel(int Position)
{
    const QString Separator = QLocale().decimalPoint();
    return QString::fromStdString(VolumeDecibels(Position, Separator.isEmpty() ? '.' : Separator[0].toLatin1()));
}

// The player asks the page between bursts: the window's messages, "Stop" and
// "Read Time".
class TPagePlayerHost final : public TPlayerHost {
public:
    TPagePlayerHost(TSession& Session, const bool& Stopped, Ui::TDecoderPage& ui)
        : Session(Session)
        , Stopped(Stopped)
        , ui(ui)
    {
    }
    void ProcessMessages() override { Session.ProcessMessages(); }
    bool StopRequested() override { return Stopped; }
    bool ReadTimeWanted() override { return ui.chkReadTime->isChecked(); }
    void ShowReadTime(const std::string& DecodeTime, const std::string& StreamInfo) override
    {
        ui.Label12->setText(QString::fromStdString(DecodeTime));
        ui.Label13->setText(QString::fromStdString(StreamInfo));
    }

private:
    TSession& Session;
    const bool& Stopped;
    Ui::TDecoderPage& ui;
};

} // namespace

TDecoderPage::TDecoderPage(TSession& Session, TFileDialogs Dialogs, QWidget* Parent)
    : QWidget(Parent)
    , ui(std::make_unique<Ui::TDecoderPage>())
    , Session(Session)
    , Dialogs(Dialogs)
{
    ui->setupUi(this);
    ConnectControls();
    OrderTabsByPanels(this);
}

TDecoderPage::~TDecoderPage() = default;

void TDecoderPage::ConnectControls()
{
    MakeRadioGroup(ui->radCrystal);
    ui->Label12->setText(QString(10, QLatin1Char(' ')));
    ui->Label13->setText(QString(10, QLatin1Char(' ')));
    const auto OnClick = [this](QAbstractButton* Button, auto Handler) {
        connect(Button, &QAbstractButton::clicked, this, HandlerEdge(this, Handler));
    };
    OnClick(ui->btnInitVS1010, [this] { InitDecoder(); });
    OnClick(ui->btnSineOn, [this] { Vs1001SineTest(Session, true); });
    OnClick(ui->btnSineOff, [this] { Vs1001SineTest(Session, false); });
    OnClick(ui->btnSendMP3, [this] { PlayMp3(); });
    OnClick(ui->btnStop, [this] { Stopped = true; });
    OnClick(ui->chkReadTime, [this] { ReadTimeToggled(); });
    // Scroll bars report every move, the program's own included.
    connect(ui->ScrVolLeft, &QScrollBar::valueChanged, this, HandlerEdge(this, [this] { ShowLeftVolume(); }));
    connect(ui->scrVolRight, &QScrollBar::valueChanged, this, HandlerEdge(this, [this] { ShowRightVolume(); }));
}

void TDecoderPage::InitDecoder()
{
    Vs1001Initialise(Session, ItemIndex(ui->radCrystal) == 0 ? TCrystal::Mhz12_288 : TCrystal::Mhz24_576);
}

void TDecoderPage::SendVolume()
{
    Vs1001SetVolume(
        Session, static_cast<uint8_t>(ui->ScrVolLeft->value()), static_cast<uint8_t>(ui->scrVolRight->value()));
}

void TDecoderPage::ShowLeftVolume()
{
    ui->labVolLeft->setText(VolumeLabel(ui->ScrVolLeft->value()));
    SendVolume();
}

void TDecoderPage::ShowRightVolume()
{
    ui->labVolRight->setText(VolumeLabel(ui->scrVolRight->value()));
    SendVolume();
}

// The whole playback runs here, processing the window's messages between
// bursts, so Stop, the volume bars and even another playback run in between.
void TDecoderPage::PlayMp3()
{
    const QString Path = ChosenFile(
        Dialogs.Open, QStringLiteral("Open MP3 File"), QStringLiteral("MP3 File (*.mp3)"), QStringLiteral("mp3"));
    if (Path.isEmpty())
        return;
    TFileStreamSource File(QFile::encodeName(Path).toStdString());
    if (!File.IsOpen())
        RaiseFileError("Cannot open file", Path, QString::fromLocal8Bit(File.ErrorText()));
    // A file of another kind is refused before a byte goes to the chip.
    TMpegProbedSource Source(File);
    if (!Source.FindAudio([this] { return Session.StopRequested(); }))
        RaiseFileError("Cannot play file", Path,
            File.Failed() ? QString::fromLocal8Bit(File.ErrorText())
                          : QStringLiteral("It holds no MPEG audio (no frame header where one should be); nothing was "
                                           "sent."));

    emit StatusText(QStringLiteral("Playing..."));
    Stopped = false;
    TPagePlayerHost Host(Session, Stopped, *ui);
    PlayStream(Session, Source, Host);
    emit StatusText(QStringLiteral("Stop"));
    Stopped = true;
    ResetReadTimeLabels();
}

void TDecoderPage::ReadTimeToggled()
{
    if (!ui->chkReadTime->isChecked())
        ResetReadTimeLabels();
}

void TDecoderPage::ResetReadTimeLabels()
{
    ui->Label12->setText(QStringLiteral("0:00"));
    ui->Label13->setText(QStringLiteral("---"));
}
