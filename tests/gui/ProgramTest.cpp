// The program as its entry runs it, with its command line: the port it
// names, its trace and sound files, its windows and its event loop, ended by
// a stop signal as Ctrl+C or kill would end it.
#include "Program.h"
#include "FileDialogAnswer.h"
#include "Main.h"
#include "ModalWatcher.h"
#include "PortMenu.h"
#include "SafetyLimit.h"
#include "ui_DecoderPage.h"
#include "ui_LcdPage.h"
#include "ui_Main.h"

#include "decoder/page/DecoderPage.h"
#include "flash/page/FlashPage.h"
#include "lcd/page/LcdPage.h"
#include "support/CaughtStopSignals.h"
#include "support/Mp3Reference.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

TfrmMain* MainWindow()
{
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (auto* Main = qobject_cast<TfrmMain*>(Window))
            return Main;
    return nullptr;
}

// What the program writes to standard error while this lives.
class TStandardErrorCapture {
public:
    TStandardErrorCapture()
    {
        std::fflush(stderr);
        Saved = dup(STDERR_FILENO);
        std::FILE* File = std::tmpfile();
        Capture = dup(fileno(File));
        std::fclose(File);
        dup2(Capture, STDERR_FILENO);
    }
    ~TStandardErrorCapture()
    {
        std::fflush(stderr);
        dup2(Saved, STDERR_FILENO);
        close(Saved);
        close(Capture);
    }
    std::string Text() const
    {
        std::fflush(stderr);
        std::string Captured;
        char Buffer[4096];
        for (off_t At = 0;;) {
            const ssize_t Got = pread(Capture, Buffer, sizeof Buffer, At);
            if (Got <= 0)
                return Captured;
            Captured.append(Buffer, size_t(Got));
            At += Got;
        }
    }

private:
    int Saved = -1;
    int Capture = -1;
};

std::string Fixture(const std::string& Name)
{
    return std::string(KORVANE_FIXTURES) + "/" + Name;
}

class Program : public ::testing::Test {
protected:
    // Runs the program with Line; Act runs once its event loop does.
    int Run(const TCommandLine& Line, std::function<void()> Act, std::chrono::seconds Limit)
    {
        TProgram Program(Line);
        EXPECT_TRUE(Program.Problem().isEmpty()) << Program.Problem().toStdString();
        // Act holds the test's locals: a run that never loops drops it here
        // rather than leave it to fire in a later test's loop.
        QObject Scope;
        QTimer::singleShot(0, &Scope, std::move(Act));
        const TSafetyLimit Safety(Limit, "the program did not end after the stop signal");
        const int Code = Program.Run();
        PortChosen = Program.PortChosen();
        return Code;
    }
    QTemporaryDir Folder;
    QString PortChosen;
    const TCaughtStopSignals Caught;
};

// The sound file holds what the decoder played: a file played through the
// window comes out as libmpg123 decodes it, up to what the FIFO still held
// when the player's reset came.
TEST_F(Program, TheSoundFileHoldsWhatTheDecoderPlayed)
{
    const std::string Mp3 = Fixture("tone-44100-stereo-128k.mp3");
    TCommandLine Line;
    Line.Port = QStringLiteral("sim");
    Line.SoundPath = Folder.filePath("run.wav");
    const int Code = Run(
        Line,
        [&Mp3] {
            TfrmMain* Main = MainWindow();
            ASSERT_NE(Main, nullptr);
            Main->ui->PageControl1->setCurrentWidget(Main->DecoderPage);
            Main->DecoderPage->ui->btnInitVS1010->click();
            TFileDialogAnswer Answer(QString::fromStdString(Mp3));
            Main->DecoderPage->ui->btnSendMP3->click(); // plays it through, at its own pace
            std::raise(SIGTERM);
        },
        std::chrono::seconds(30));
    EXPECT_EQ(Code, 0);

    const std::vector<uint8_t> Wav = ReadWholeFile(Line.SoundPath.toStdString());
    ASSERT_GT(Wav.size(), 44u);
    std::vector<int16_t> Played((Wav.size() - 44) / 2);
    std::memcpy(Played.data(), Wav.data() + 44, Played.size() * 2);
    const TReferenceDecoding Reference = DecodeMp3File(Mp3);
    ASSERT_GT(Played.size(), Reference.Stereo.size() * 9 / 10) << "most of the file is in the sound file";
    ASSERT_LE(Played.size(), Reference.Stereo.size());
    EXPECT_TRUE(std::equal(Played.begin(), Played.end(), Reference.Stereo.begin()));
}

// A signal ends the event loop while the program runs; the trace is
// completed with the run's last changes: the whole of "Init LCD Display",
// 8 bytes of 8 clocks each, and chip enable back at rest.
TEST_F(Program, AStopSignalEndsTheRunAndTheTraceHoldsItsLastChanges)
{
    TCommandLine Line;
    Line.Port = QStringLiteral("sim");
    Line.TracePath = Folder.filePath("run.vcd");
    const int Code = Run(
        Line,
        [] {
            TfrmMain* Main = MainWindow();
            ASSERT_NE(Main, nullptr);
            Main->ui->PageControl1->setCurrentWidget(Main->LcdPage);
            Main->LcdPage->ui->Button1->click();
            std::raise(SIGTERM);
        },
        std::chrono::seconds(10));
    EXPECT_EQ(Code, 0);

    std::ifstream Vcd(Line.TracePath.toStdString());
    std::map<std::string, std::string> Names; // identifier to line name
    std::map<std::string, int> Rises;
    std::map<std::string, char> Last;
    for (std::string Text; std::getline(Vcd, Text);) {
        std::istringstream Words(Text);
        std::string Kind, Type, Width, Id, Name;
        if (Text.rfind("$var", 0) == 0 && Words >> Kind >> Type >> Width >> Id >> Name)
            Names[Id] = Name;
        else if (!Text.empty() && (Text[0] == '0' || Text[0] == '1') && Names.count(Text.substr(1))) {
            const std::string& Of = Names[Text.substr(1)];
            Rises[Of] += Text[0] == '1' && Last.count(Of) && Last[Of] == '0';
            Last[Of] = Text[0];
        }
    }
    EXPECT_EQ(Rises["SCL"], 64);
    EXPECT_EQ(Last["CE"], '1') << "the frame's end, the run's last change, is in the file";
    EXPECT_EQ(Last["RES"], '1');
}

// A stop signal while the "Flash" page reads the chip on its own thread: the
// read stops after the piece under way and the run ends before the port
// closes under it.
TEST_F(Program, AStopSignalWhileTheFlashPageWorksEndsTheRun)
{
    TCommandLine Line;
    Line.Port = QStringLiteral("sim");
    const int Code = Run(
        Line,
        [] {
            TfrmMain* Main = MainWindow();
            ASSERT_NE(Main, nullptr);
            Main->ui->PageControl1->setCurrentWidget(Main->FlashPage);
            Main->FlashPage->btnDetect->click();
            while (Main->FlashPage->Busy())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            Main->FlashPage->btnRead->click();
            EXPECT_TRUE(Main->FlashPage->Busy());
            std::raise(SIGTERM);
        },
        std::chrono::seconds(10));
    EXPECT_EQ(Code, 0);
}

// A refused port: its reason on standard error, then the start-up box with
// the same reason behind it; a signal while the box is open closes it and
// ends the run.
TEST_F(Program, AStopSignalWhileTheStartUpBoxIsOpenEndsTheRun)
{
    TCommandLine Line;
    Line.Port = QStringLiteral("parport99");
    QString BoxText;
    QString BoxDetail;
    TStandardErrorCapture Errors;
    QTimer::singleShot(200, [&] {
        if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            BoxText = Box->text();
            BoxDetail = Box->detailedText();
        }
        std::raise(SIGTERM);
    });
    const int Code = Run(
        Line, [] {}, std::chrono::seconds(10));
    EXPECT_EQ(Code, 0);
    EXPECT_EQ(BoxText, "Error, Port initialisation failed !") << "the box was open when the signal came";
    EXPECT_EQ(BoxDetail, "no parallel port named parport99");
    EXPECT_EQ(Errors.Text().rfind("korvane: no parallel port named parport99\n", 0), 0u)
        << "the reason comes first on standard error: " << Errors.Text();
    EXPECT_EQ(MainWindow(), nullptr) << "the windows are gone";
}

// An adapter with its port reads to be read back, which it cannot serve:
// the start-up box says why, the window stays usable, nothing is thrown.
TEST_F(Program, ReadingAnAdaptersPortBackIsRefusedWithTheStartUpBox)
{
    for (const char* Adapter : {"ftdi", "ch341a"}) {
        SCOPED_TRACE(Adapter);
        TCommandLine Line;
        Line.Port = QString::fromLatin1(Adapter);
        Line.PortReads = QStringLiteral("read-back");
        TModalWatcher StartUpBox;
        QString Shown;
        const int Code = Run(
            Line,
            [&Shown] {
                Shown = MainWindow()->labPort->text();
                QCoreApplication::quit();
            },
            std::chrono::seconds(10));
        EXPECT_EQ(Code, 0);
        ASSERT_EQ(StartUpBox.Seen.size(), 1u);
        EXPECT_EQ(StartUpBox.Seen[0].Text, "Error, Port initialisation failed !");
        EXPECT_TRUE(StartUpBox.Seen[0].Detail.contains("port reads cannot be read back on"))
            << StartUpBox.Seen[0].Detail.toStdString();
        EXPECT_NE(Shown.toStdString().find("(not opened)"), std::string::npos) << Shown.toStdString();
    }
}

// A port that cannot be had, then the simulated bench chosen in the Port
// menu: the run ends to start again on it, and it is remembered for a start
// without --port. The status line names the port in use.
TEST_F(Program, ChoosingAnotherPortStartsAgainOnItAndRemembersIt)
{
    RememberPort({});
    TCommandLine Line;
    Line.Port = QStringLiteral("parport99");
    TModalWatcher StartUpBox;
    QString Shown;
    const int Code = Run(
        Line,
        [&Shown] {
            TfrmMain* Main = MainWindow();
            ASSERT_NE(Main, nullptr);
            Shown = Main->labPort->text();
            emit Main->ui->mnuPort->aboutToShow();
            for (QAction* Choice : Main->ui->mnuPort->actions())
                if (Choice->data().toString() == "sim")
                    Choice->trigger();
        },
        std::chrono::seconds(10));
    EXPECT_EQ(Code, 0);
    EXPECT_EQ(PortChosen, "sim") << "the run ended to start again on the bench";
    EXPECT_EQ(Shown, "Port: /dev/parport99 (not opened)");
    ASSERT_EQ(StartUpBox.Seen.size(), 1u);
    EXPECT_EQ(RememberedPort(), "sim");
}

} // namespace
