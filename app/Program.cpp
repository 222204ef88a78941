#include "Program.h"

#include "BenchWindow.h"
#include "FormAbout.h"
#include "FormSchematic.h"
#include "LiveBench.h"
#include "Main.h"
#include "PortMenu.h"
#include "StopOnSignal.h"
#include "VersionInfo.h"
#include "WindowPlacement.h"

#include "chips/FlashParts.h"
#include "files/FilesApart.h"
#include "port/RefusedPort.h"
#include "port/Session.h"
#include "port/StopSignals.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

int Fail(const QString& Text)
{
    std::fprintf(stderr, "korvane: %s\n", qPrintable(Text));
    return 2;
}

} // namespace

TProgram::TProgram(const TCommandLine& Line)
    : Line(Line)
{
    Port = ChoosePort(Line.Port, Refusal);
    if (!Port.Found())
        return;
    // Reading the port back is refused on an adapter that holds its writes:
    // the port is refused as a port that cannot be had, with the reason.
    if (Port.SystemPort && Line.PortReads == QLatin1String("read-back") && Port.SystemPort->HoldsWrites()) {
        const std::string Name = Port.SystemPort->Describe();
        Port.SystemPort = std::make_unique<TRefusedPort>(Name,
            "--port-reads read-back: port reads cannot be read back on " + Name
                + ": it holds writes and sends them together");
    }
    // The files are checked before the window opens, and left as they were
    // unless the run completes them; none may be another.
    try {
        TFilesApart Apart;
        Apart.Output(QFile::encodeName(Line.FlashImage).toStdString(), "--flash-image");
        Apart.Output(QFile::encodeName(Line.TracePath).toStdString(), "--trace");
        Apart.Output(QFile::encodeName(Line.SoundPath).toStdString(), "--sound-file");
        if (!Line.TracePath.isEmpty()) {
            if (!Port.IsBench) {
                Refusal = QStringLiteral("--trace records the simulated bench; use it with --port sim");
                return;
            }
            Trace.emplace(QFile::encodeName(Line.TracePath).toStdString(), Sim.Bench.AccessTimeNs(), StopSignalled);
            if (const auto Said = Trace->WrittenAsVcd())
                std::fprintf(stderr, "korvane: %s\n", Said->c_str());
        }
        if (!Line.SoundPath.isEmpty()) {
            if (!Port.IsBench) {
                Refusal = QStringLiteral("--sound-file records the simulated bench; use it with --port sim");
                return;
            }
            SoundFile.emplace(QFile::encodeName(Line.SoundPath).toStdString(), StopSignalled);
        }
        if (!Line.FlashChip.isEmpty() || Line.FlashProtected) {
            if (!Port.IsBench) {
                Refusal = QStringLiteral("--flash-chip and --flash-protected are the simulated bench's flash; use "
                                         "them with --port sim");
                return;
            }
            const TFlashPart* Part = FlashPartNamed(Line.FlashChip.toStdString());
            Sim.Flash.SetPart(Part ? *Part : DefaultFlashPart(), Line.FlashProtected);
        }
        if (!Line.FlashImage.isEmpty()) {
            if (!Port.IsBench) {
                Refusal = QStringLiteral("--flash-image holds the simulated bench's flash; use it with --port sim");
                return;
            }
            Image.emplace(
                QFile::encodeName(Line.FlashImage).toStdString(), "the flash image", Sim.Flash.Size(), true, true);
            if (Image->Contents())
                Sim.Flash.LoadImage(Image->Contents()->data(), Image->Contents()->size());
        }
    } catch (const std::exception& Error) {
        Refusal = QString::fromLocal8Bit(Error.what());
    }
}

int TProgram::Run()
{
    TStopOnSignal StopOnSignal;
    std::optional<TLiveBench> LiveBench;
    if (Port.IsBench)
        LiveBench.emplace(Sim, Trace ? &*Trace : nullptr, SoundFile ? &*SoundFile : nullptr);
    const auto Session = Port.IsBench ? std::make_unique<TSession>(Sim.Bench, Sim.Bench.Clock())
                                      : std::make_unique<TSession>(std::move(Port.SystemPort));
    Session->SetPortReads(*PortReadsNamed(Line.PortReads.toStdString()));

    int Result = 0;
    {
        TfrmMain Main(*Session, Port.IsBench ? &Sim : nullptr);
        Main.SetPortName(Port.IsBench ? QStringLiteral("sim") : Line.Port);
        QObject::connect(&Main, &TfrmMain::PortChosen, &Main, [this](const QString& Name) {
            Chosen = Name;
            RememberPort(Name);
            QCoreApplication::quit();
        });
        TfrmAbout About(SystemVersionApi());
        TfrmSchematic Schematic;
        Main.AttachDialogs(&About, &Schematic);
        std::optional<TfrmBench> BenchWindow;
        if (Port.IsBench) {
            BenchWindow.emplace(Sim, *Session);
            Main.AttachBenchWindow(&*BenchWindow);
        }
        Main.show();
        if (BenchWindow) {
            BenchWindow->show();
            PlaceMainAndBench(Main, *BenchWindow);
        }
        // Once the windows show: what a write cut short left, offered back.
        QTimer::singleShot(0, &Main, [&Main] { Main.OfferFlashRecovery(); });
        // A signal that came during start-up (while its box was open) has
        // already asked the loop to end, before it ran.
        Result = StopSignalled() ? 0 : QApplication::exec();
    }
    LiveBench.reset();
    Sim.Bench.AttachTraceSink(nullptr);
    try {
        if (Trace)
            Trace->Finish();
        if (const auto Said = Trace ? Trace->StepsShared() : std::nullopt)
            std::fprintf(stderr, "korvane: %s\n", Said->c_str());
        if (SoundFile)
            SoundFile->Finish();
        if (Image && Image->WriteBack(Sim.Flash.Memory()) && Image->IsNew())
            std::fprintf(stderr, "korvane: made the flash image %s\n", qPrintable(Line.FlashImage));
    } catch (const std::exception& Error) {
        return Fail(QString::fromLocal8Bit(Error.what()));
    }
    if (SoundFile && SoundFile->IsFull())
        std::fprintf(
            stderr, "korvane: the sound file %s holds only the first 4 GiB of sound\n", qPrintable(Line.SoundPath));
    return Result;
}
