// "VS1053" page: the newer decoders' control, player, plugins and recorder.
#include "Vs10xxPage.h"

#include "decoder/DecoderTransactions.h"
#include "decoder/FileStreamSource.h"
#include "decoder/Vs10xxControl.h"
#include "decoder/Vs10xxPlayer.h"
#include "decoder/Vs10xxPlugin.h"
#include "decoder/Vs10xxRecorder.h"
#include "decoder/Vs10xxStreamFormat.h"
#include "decoder/Vs10xxTransactions.h"
#include "port/Session.h"
#include "widgets/HandlerEdge.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Between bursts: the window's messages, "Stop", the progress and what the
// chip says of the stream.
class TPageHost final : public TPlayerHost {
public:
    TPageHost(TSession& Session, const bool& Stop, TMpegProbedSource& Source, int64_t Size, TVs10xxPage& Page)
        : Session(Session)
        , Stop(Stop)
        , Source(Source)
        , Size(Size)
        , Page(Page)
    {
    }
    void ProcessMessages() override { Session.ProcessMessages(); }
    bool StopRequested() override { return Stop; }
    bool ReadTimeWanted() override
    {
        if (Size > 0)
            Page.barProgress->setValue(static_cast<int>(Source.BytesGiven() * 1000 / Size));
        return true;
    }
    void ShowReadTime(const std::string& DecodeTime, const std::string& StreamInfo) override
    {
        Page.labTime->setText(QString::fromStdString(DecodeTime));
        Page.labStream->setText(QString::fromStdString(StreamInfo).trimmed());
    }

private:
    TSession& Session;
    const bool& Stop;
    TMpegProbedSource& Source;
    int64_t Size;
    TVs10xxPage& Page;
};

QPushButton* Button(const QString& Text, const char* Name)
{
    auto* Made = new QPushButton(Text);
    Made->setObjectName(QLatin1String(Name));
    return Made;
}

} // namespace

TVs10xxPage::TVs10xxPage(TSession& Session, TFileDialogs Dialogs, QWidget* Parent)
    : QWidget(Parent)
    , Session(Session)
    , Dialogs(Dialogs)
{
    cmbChip = new QComboBox;
    cmbChip->setObjectName(QStringLiteral("cmbChip"));
    cmbChip->addItems({QStringLiteral("VS1003"), QStringLiteral("VS1053b")});
    cmbChip->setCurrentIndex(1);
    btnInit = Button(QStringLiteral("Init Decoder"), "btnInit");
    btnSineOn = Button(QStringLiteral("Sine On"), "btnSineOn");
    btnSineOff = Button(QStringLiteral("Sine Off"), "btnSineOff");
    sldVolume = new QSlider(Qt::Horizontal);
    sldVolume->setObjectName(QStringLiteral("sldVolume"));
    sldVolume->setRange(0, 254);
    sldVolume->setValue(20);
    labVolume = new QLabel(QString::fromStdString(VolumeText(20)));
    labVolume->setObjectName(QStringLiteral("labVolume"));
    btnPlay = Button(QStringLiteral("Play File..."), "btnPlay");
    btnStop = Button(QStringLiteral("Stop"), "btnStop");
    barProgress = new QProgressBar;
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setRange(0, 1000);
    barProgress->setValue(0);
    barProgress->setTextVisible(false);
    labTime = new QLabel(QStringLiteral("0:00"));
    labTime->setObjectName(QStringLiteral("labTime"));
    labStream = new QLabel(QStringLiteral("---"));
    labStream->setObjectName(QStringLiteral("labStream"));
    btnLoadPlugin = Button(QStringLiteral("Load Plugin..."), "btnLoadPlugin");
    btnMidiFix = Button(QStringLiteral("Leave MIDI Mode"), "btnMidiFix");
    spnSeconds = new QSpinBox;
    spnSeconds->setObjectName(QStringLiteral("spnSeconds"));
    spnSeconds->setRange(1, 3600);
    spnSeconds->setValue(5);
    spnSeconds->setSuffix(QStringLiteral(" s"));
    btnRecord = Button(QStringLiteral("Record..."), "btnRecord");
    barRecord = new QProgressBar;
    barRecord->setObjectName(QStringLiteral("barRecord"));
    barRecord->setRange(0, 1000);
    barRecord->setValue(0);
    barRecord->setTextVisible(false);
    labRecorded = new QLabel;
    labRecorded->setObjectName(QStringLiteral("labRecorded"));
    labResult = new QLabel;
    labResult->setObjectName(QStringLiteral("labResult"));
    labResult->setWordWrap(true);

    auto* ChipLabel = new QLabel(QStringLiteral("Chip"));
    ChipLabel->setBuddy(cmbChip);
    auto* VolumeName = new QLabel(QStringLiteral("Volume"));
    VolumeName->setBuddy(sldVolume);
    auto* SecondsLabel = new QLabel(QStringLiteral("Length"));
    SecondsLabel->setBuddy(spnSeconds);
    barProgress->setAccessibleName(QStringLiteral("Progress"));
    barRecord->setAccessibleName(QStringLiteral("Recording"));

    auto* Control = new QGroupBox(QStringLiteral("Decoder"));
    auto* ControlGrid = new QGridLayout(Control);
    ControlGrid->addWidget(ChipLabel, 0, 0);
    ControlGrid->addWidget(cmbChip, 0, 1);
    ControlGrid->addWidget(btnInit, 0, 2);
    ControlGrid->addWidget(btnSineOn, 1, 1);
    ControlGrid->addWidget(btnSineOff, 1, 2);
    ControlGrid->addWidget(VolumeName, 2, 0);
    ControlGrid->addWidget(sldVolume, 2, 1);
    ControlGrid->addWidget(labVolume, 2, 2);
    auto* Player = new QGroupBox(QStringLiteral("Player"));
    auto* PlayerGrid = new QGridLayout(Player);
    PlayerGrid->addWidget(btnPlay, 0, 0);
    PlayerGrid->addWidget(btnStop, 0, 1);
    PlayerGrid->addWidget(barProgress, 1, 0, 1, 2);
    // The stream's line on a row of its own, so that a long one is not cut.
    PlayerGrid->addWidget(labTime, 2, 0, 1, 2);
    PlayerGrid->addWidget(labStream, 3, 0, 1, 2);
    auto* Extras = new QGroupBox(QStringLiteral("Plugins and MIDI"));
    auto* ExtrasGrid = new QGridLayout(Extras);
    ExtrasGrid->addWidget(btnLoadPlugin, 0, 0);
    ExtrasGrid->addWidget(btnMidiFix, 0, 1);
    // Recording has a box and a progress of its own, apart from the player's.
    auto* Recording = new QGroupBox(QStringLiteral("Recording"));
    auto* RecordingGrid = new QGridLayout(Recording);
    RecordingGrid->addWidget(SecondsLabel, 0, 0);
    RecordingGrid->addWidget(spnSeconds, 0, 1);
    RecordingGrid->addWidget(btnRecord, 0, 2);
    RecordingGrid->addWidget(barRecord, 1, 0, 1, 3);
    RecordingGrid->addWidget(labRecorded, 2, 0, 1, 3);
    auto* Columns = new QHBoxLayout;
    auto* Left = new QVBoxLayout;
    Left->addWidget(Control);
    Left->addWidget(Player);
    Left->addStretch();
    auto* Right = new QVBoxLayout;
    Right->addWidget(Extras);
    Right->addWidget(Recording);
    Right->addWidget(labResult);
    Right->addStretch();
    // Equal halves, so that a long result does not move the boxes.
    Columns->addLayout(Left, 1);
    Columns->addLayout(Right, 1);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Columns);
    Layout->addStretch();

    const auto OnClick = [this](QPushButton* Pressed, auto Handler) {
        connect(Pressed, &QPushButton::clicked, this, HandlerEdge(this, Handler));
    };
    OnClick(btnInit, [this] { Initialise(); });
    OnClick(btnSineOn, [this] { SineTest(true); });
    OnClick(btnSineOff, [this] { SineTest(false); });
    OnClick(btnPlay, [this] { Play(); });
    OnClick(btnStop, [this] { StopAsked = true; });
    OnClick(btnLoadPlugin, [this] { LoadPlugin(); });
    OnClick(btnMidiFix, [this] { LeaveMidiMode(); });
    OnClick(btnRecord, [this] { Record(); });
    connect(sldVolume, &QSlider::valueChanged, this, HandlerEdge(this, [this] { SendVolume(); }));
    connect(cmbChip, &QComboBox::currentIndexChanged, this, [this] { ChipChanged(); });
    ChipChanged();
    Say(QStringLiteral("Press \"Init Decoder\" first."));
}

TVs10xxChip TVs10xxPage::Chip() const
{
    return cmbChip->currentIndex() == 0 ? TVs10xxChip::Vs1003 : TVs10xxChip::Vs1053;
}

void TVs10xxPage::ChipChanged()
{
    btnRecord->setEnabled(Vs10xxFactsOf(Chip()).Records);
    spnSeconds->setEnabled(Vs10xxFactsOf(Chip()).Records);
    emit ChipChosen(Chip());
}

void TVs10xxPage::Say(const QString& Text)
{
    labResult->setText(Text);
    labResult->setAccessibleName(Text);
}

void TVs10xxPage::SineTest(bool On)
{
    if (On)
        Ready();
    Vs10xxSineTest(Session, On);
    Say(On ? QStringLiteral("Sine test on: a 1 kHz tone until \"Sine Off\".") : QStringLiteral("Sine test off."));
}

void TVs10xxPage::ClearPlayer()
{
    barProgress->setValue(0);
    labTime->setText(QStringLiteral("0:00"));
    labStream->setText(QStringLiteral("---"));
}

// The chip's lines at rest and its start-up over, or an error.
void TVs10xxPage::Ready()
{
    if (!Vs10xxLinesAtRest(Session))
        throw std::runtime_error("DREQ stayed low: the decoder is held in reset or is not there.");
}

void TVs10xxPage::Initialise()
{
    if (const std::string Problem = Vs10xxInitialiseAndCheck(Session, Chip()); !Problem.empty())
        throw std::runtime_error(Problem + ".");
    const TVs10xxFacts Facts = Vs10xxFactsOf(Chip());
    SendVolume();
    Say(QStringLiteral("Initialised the %1 (version %2).").arg(QLatin1String(Facts.Name)).arg(Facts.Version));
}

void TVs10xxPage::SendVolume()
{
    const auto Steps = static_cast<uint8_t>(sldVolume->value());
    labVolume->setText(QString::fromStdString(VolumeText(Steps)));
    labVolume->setAccessibleName(labVolume->text());
    Vs10xxSetVolume(Session, Steps, Steps);
}

// The whole playback runs here, the window's messages handled between bursts.
void TVs10xxPage::Play()
{
    const QString Path = ChosenFile(Dialogs.Open, QStringLiteral("Open Sound File"),
        QStringLiteral("Sound files (*.mp3 *.ogg *.wav *.flac *.mid *.wma *.m4a *.aac);;All files (*)"), QString());
    if (Path.isEmpty())
        return;
    TFileStreamSource File(QFile::encodeName(Path).toStdString());
    if (!File.IsOpen())
        RaiseFileError("Cannot open file", Path, QString::fromLocal8Bit(File.ErrorText()));
    std::string Refused;
    TMpegProbedSource Source(File, Vs10xxAudioSearch(Chip(), Refused));
    // A pipe or FIFO may hold back its first bytes: the window is served and
    // Stop heard meanwhile, and the page held as while it plays.
    Working = true;
    StopAsked = false;
    const bool Found = Source.FindAudio([this] {
        Session.ProcessMessages();
        return StopAsked || Session.StopRequested();
    });
    Working = false;
    if (!Found && StopAsked && !File.Failed()) {
        Say(QStringLiteral("Stopped while waiting for %1; nothing was sent.").arg(Path));
        return;
    }
    if (!Found)
        RaiseFileError("Cannot play file", Path,
            File.Failed()          ? QString::fromLocal8Bit(File.ErrorText())
                : !Refused.empty() ? QStringLiteral("It is %1; nothing was sent.").arg(QString::fromStdString(Refused))
                                   : QStringLiteral("It holds no stream the %1 takes (those start with %2); nothing "
                                                    "was sent.")
                                         .arg(QLatin1String(Vs10xxFactsOf(Chip()).Name),
                                             QString::fromStdString(Vs10xxStreamStarts(Chip()))));
    Ready();
    emit StatusText(QStringLiteral("Playing..."));
    Say(QStringLiteral("Playing %1...").arg(Path));
    Working = true;
    StopAsked = false;
    TPageHost Host(Session, StopAsked, Source, File.Size(), *this);
    const TPlayed Played = PlayStream(Session, Source, Host, Vs10xxWire(Session, Chip()), 2000);
    Working = false;
    ClearPlayer();
    emit StatusText(QStringLiteral("Stop"));
    if (Played.End == TPlayEnd::DataRequestTimedOut)
        throw std::runtime_error(QStringLiteral("The decoder held DREQ low for more than 2 s; the playback ended "
                                                "after %1 bytes.")
                                     .arg(Played.BytesSent)
                                     .toStdString());
    if (Played.End == TPlayEnd::Stopped)
        Say(QStringLiteral("Stopped after %1 bytes of %2; %3.")
                .arg(Played.BytesSent)
                .arg(Path,
                    Vs10xxFactsOf(Chip()).HasCancel ? QStringLiteral("the stream was cancelled on the chip")
                                                    : QStringLiteral("the chip was reset")));
    else
        Say(QStringLiteral("Played %1 bytes of %2.").arg(Played.BytesSent).arg(Path));
}

void TVs10xxPage::LoadPlugin()
{
    const QString Path = ChosenFile(Dialogs.Open, QStringLiteral("Load Plugin"),
        QStringLiteral("VLSI plugins (*.plg *.bin *.053);;All files (*)"), QString());
    if (Path.isEmpty())
        return;
    TVs10xxPlugin Plugin;
    try {
        Plugin = ReadVs10xxPluginFile(QFile::encodeName(Path).toStdString());
    } catch (const TPluginError& Damage) {
        RaiseFileError("Cannot load plugin", Path,
            QStringLiteral("It is no plugin: %1; nothing was sent.").arg(QString::fromStdString(Damage.what())));
    } catch (const std::exception& Error) {
        RaiseFileError("Cannot read file", Path, QString::fromLocal8Bit(Error.what()));
    }
    Ready();
    emit StatusText(QStringLiteral("Loading plugin..."));
    Working = true;
    StopAsked = false;
    const TPluginSent Sent = LoadVs10xxPlugin(
        Session, Plugin, [this] { return StopAsked || Session.StopRequested(); },
        [this](size_t Done, size_t Total) {
            barProgress->setValue(static_cast<int>(Done * 1000 / Total));
            Session.ProcessMessages();
        });
    Working = false;
    barProgress->setValue(Sent.Stopped ? 0 : 1000);
    emit StatusText(QStringLiteral("Stop"));
    if (Sent.Stopped)
        Say(QStringLiteral("Stopped after %1 of %2 register writes (%3 of %4 records whole); the chip holds part of "
                           "the plugin: Init Decoder before using it.")
                .arg(Sent.Writes)
                .arg(Plugin.Writes)
                .arg(Sent.Records)
                .arg(Plugin.Records));
    else
        Say(QStringLiteral("Read %1. Loaded %2: %3.")
                .arg(QString::fromStdString(Plugin.FormText), Path, QString::fromStdString(PluginSizeText(Plugin))));
}

void TVs10xxPage::LeaveMidiMode()
{
    Ready();
    Vs10xxLeaveMidiMode(Session);
    Say(QStringLiteral("GPIO0 and GPIO1 driven low, then a software reset."));
}

void TVs10xxPage::Record()
{
    const QString Path = ChosenFile(
        Dialogs.SaveAs, QStringLiteral("Record To"), QStringLiteral("WAV file (*.wav)"), QStringLiteral("wav"));
    if (Path.isEmpty())
        return;
    Ready();
    constexpr unsigned Rate = 8000;
    emit StatusText(QStringLiteral("Recording..."));
    Say(QStringLiteral("Recording into %1...").arg(Path));
    Working = true;
    StopAsked = false;
    const TRecorded Recorded = Vs10xxRecord(
        Session, Rate, spnSeconds->value(), [this] { return StopAsked || Session.StopRequested(); },
        [this](size_t Blocks) {
            const double Seconds = double(Blocks) * Vs10xx::AdpcmBlockSamples / Rate;
            barRecord->setValue(static_cast<int>(Seconds * 1000 / spnSeconds->value()));
            labRecorded->setText(
                QStringLiteral("%1 of %2 s recorded").arg(Seconds, 0, 'f', 1).arg(spnSeconds->value()));
            Session.ProcessMessages();
        });
    Working = false;
    barRecord->setValue(0);
    labRecorded->clear();
    emit StatusText(QStringLiteral("Stop"));
    if (Recorded.TimedOut)
        throw std::runtime_error("HDAT1 held no recorded block for a second: the chip is not recording.");
    const std::vector<uint8_t> Wav = ImaWavFile(Recorded.Blocks, Rate);
    WriteWholeFile(Path, QByteArray(reinterpret_cast<const char*>(Wav.data()), static_cast<qsizetype>(Wav.size())));
    Say(QStringLiteral("%1 %2 s into %3.")
            .arg(Recorded.Stopped ? QStringLiteral("Stopped: recorded") : QStringLiteral("Recorded"))
            .arg(double(Recorded.Blocks.size() / Vs10xx::AdpcmBlockBytes) * Vs10xx::AdpcmBlockSamples / Rate, 0, 'f', 2)
            .arg(Path));
}
