// The "Flash" page driven as a user drives it, on the bench: the chip found,
// a file opened and written, a byte typed over, a protected chip, a stop in
// the middle of a write, a verify that finds a difference, and the same bytes
// on the wire as korvane-cli.
#include "FlashPageFixture.h"

#include "cli/Cli.h"
#include "flash/page/FlashStatusDialog.h"
#include "support/AdapterRig.h"

#include <QComboBox>
#include <QPlainTextEdit>

#include <sstream>
#include <sys/stat.h>

namespace {

struct TDetectCase {
    const char* Name;
    const char* Part;
    std::array<uint8_t, 3> Id; // all zeros: the part's own
    const char* ChipLine;
    const char* Logged;
};

class FlashPageDetect : public FlashPage, public ::testing::WithParamInterface<TDetectCase> { };

TEST_P(FlashPageDetect, SaysWhichPartAndHowItWasKnown)
{
    TFlashPart Part = *FlashPartNamed(GetParam().Part);
    if (GetParam().Id != std::array<uint8_t, 3>{})
        Part.Id = GetParam().Id;
    Sim.Flash.SetPart(Part);
    Press(Page->btnDetect);
    EXPECT_EQ(Page->labChip->text(), QString::fromLatin1(GetParam().ChipLine));
    ASSERT_FALSE(Log().isEmpty());
    EXPECT_EQ(Log().back(), QString::fromLatin1(GetParam().Logged));
    const bool Known = Page->Chip().has_value();
    EXPECT_EQ(Page->btnWrite->isEnabled(), Known);
    EXPECT_EQ(Page->Buffer().size(), Known ? Part.Size : 0u);
    EXPECT_EQ(Answers.Boxes.empty(), Known) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Flash, FlashPageDetect,
    ::testing::Values(
        TDetectCase{"TablePart", "W25Q80DV", {}, "Winbond W25Q80DV (EF 40 14), 1 MiB, known by the table and its SFDP",
            "Detect: EF 40 14  Winbond W25Q80DV, 1 MiB"},
        TDetectCase{"TablePartWithoutSfdp", "M25P16", {}, "Micron M25P16 (20 20 15), 2 MiB, known by the table",
            "Detect: 20 20 15  Micron M25P16, 2 MiB"},
        TDetectCase{"SfdpOnly", "W25Q64JV", {0xAB, 0xCD, 0xEF},
            "a part known by its SFDP (AB CD EF), 8 MiB, known by its SFDP",
            "Detect: AB CD EF  a part known by its SFDP, 8 MiB (an ID in no table)"},
        TDetectCase{"NeitherTableNorSfdp", "M25P16", {0xAB, 0xCD, 0xEF}, "No chip detected",
            "Detect: unknown flash ID AB CD EF, and no SFDP answers: its size is not known, so nothing is risked"}),
    [](const ::testing::TestParamInfo<TDetectCase>& Info) { return std::string(Info.param.Name); });

// A file smaller than the chip goes where it is asked; the write puts it in
// the chip's cells after a confirmation that says what changes, and the
// verify agrees.
TEST_F(FlashPage, AFileOpenedWrittenAndVerifiedIsInTheChip)
{
    Detect();
    const std::vector<uint8_t> Data = RandomData(5000, 31);
    WriteFile("image.bin", Data);
    Answers.SetNextFile(Path("image.bin"));
    Answers.SetNextText(QStringLiteral("0x10000"));
    Press(Page->btnOpen);
    ASSERT_TRUE(std::equal(Data.begin(), Data.end(), Page->Buffer().begin() + 0x10000)) << Boxes().toStdString();
    EXPECT_FALSE(Page->HexView->Marked(0x10000)) << "before a read nothing is known of what the chip holds";

    Press(Page->btnWrite);
    EXPECT_TRUE(std::equal(Data.begin(), Data.end(), Sim.Flash.Memory().begin() + 0x10000));
    EXPECT_TRUE(Boxes().contains(QStringLiteral("Write 5000 given bytes of the buffer to the Winbond W25Q80DV?\n\n"
                                                "It changes 0x010000..0x011387; nothing else in the chip changes.\n"
                                                "It erases nothing")))
        << Boxes().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("Write: wrote 5000 bytes at 0x010000")))
        << Log().join('\n').toStdString();
    EXPECT_FALSE(Page->HexView->Marked(0x10000));
    TypeAt(0x10000, QStringLiteral("%1").arg(Data[0] ^ 0xFF, 2, 16, QLatin1Char('0')));
    EXPECT_TRUE(Page->HexView->Marked(0x10000)) << "once written, what the chip holds there is known";
    TypeAt(0x10000, QStringLiteral("%1").arg(Data[0], 2, 16, QLatin1Char('0')));

    Press(Page->btnVerify);
    EXPECT_EQ(Log().back(), QStringLiteral("Verify: verified 5000 bytes at 0x010000"));
}

TEST_F(FlashPage, AWriteRefusedAtItsConfirmationChangesNothing)
{
    Detect();
    TypeAt(0x100, QStringLiteral("00"));
    Answers.RefuseNextQuestion();
    Press(Page->btnWrite);
    EXPECT_EQ(Log().back(), QStringLiteral("Write: cancelled: nothing was changed"));
    EXPECT_EQ(Page->labProgress->text(), QStringLiteral("Write: cancelled: nothing was changed"))
        << "the line under the buttons says so too, not that the write waits";
    EXPECT_EQ(Sim.Flash.CommandsHeard(OpPageProgram), 0u);
    EXPECT_EQ(Sim.Flash.Memory()[0x100], 0xFF);
}

// One byte typed over in hex and two as text: a write programs the one page
// they lie in and erases nothing (their bits only go from 1 to 0).
TEST_F(FlashPage, BytesTypedOverAreWrittenByOnePageProgram)
{
    Detect();
    TypeAt(0x1234, QStringLiteral("5A"));
    Page->HexView->Select(0x1236, 0);
    QTest::keyClick(Page->HexView, Qt::Key_T, Qt::ControlModifier);
    QTest::keyClicks(Page->HexView, QStringLiteral("Hi"));
    EXPECT_EQ(Page->Buffer()[0x1234], 0x5A);
    EXPECT_EQ(Page->Buffer()[0x1236], 'H');
    EXPECT_EQ(Page->Buffer()[0x1237], 'i');
    EXPECT_FALSE(Page->IsGiven(0x1235));

    Press(Page->btnWrite);
    EXPECT_EQ(Sim.Flash.CommandsHeard(OpPageProgram), 1u);
    for (const uint8_t Erase : {OpSectorErase, OpBlockErase, OpChipErase})
        EXPECT_EQ(Sim.Flash.CommandsHeard(Erase), 0u);
    EXPECT_EQ(Sim.Flash.Memory()[0x1234], 0x5A);
    EXPECT_EQ(Sim.Flash.Memory()[0x1237], 'i');
    EXPECT_TRUE(Log().contains(QStringLiteral("Write: wrote 3 bytes in 2 ranges from 0x001234 to 0x001237")))
        << Log().join('\n').toStdString();
}

// A chip shipped with every block protected: the confirmation and the log
// say so, the write clears it for itself and sets it back.
TEST_F(FlashPage, AProtectedChipIsWrittenAndItsProtectionSetBack)
{
    Sim.Flash.SetPart(*FlashPartNamed("W25Q80DV"), true);
    const uint8_t Before = Sr1();
    Detect();
    EXPECT_TRUE(Page->labProtection->text().endsWith(QStringLiteral("all 1 MiB protected")))
        << Page->labProtection->text().toStdString();
    TypeAt(0x80000, QStringLiteral("12"));
    Press(Page->btnAuto);
    EXPECT_EQ(Sim.Flash.Memory()[0x80000], 0x12);
    EXPECT_EQ(Sr1(), Before);
    EXPECT_TRUE(Boxes().contains(QStringLiteral("it is cleared for this write and set back at its end")))
        << Boxes().toStdString();
    const QStringList Said = Log();
    EXPECT_TRUE(Said.filter(QStringLiteral("Auto: the area to change was protected (")).size() == 1)
        << Said.join('\n').toStdString();
    EXPECT_EQ(Said.back(), QStringLiteral("Auto: verified 1 byte at 0x080000"));
    EXPECT_TRUE(Page->labProtection->text().endsWith(QStringLiteral("all 1 MiB protected")));
}

// Stop in the middle of a write over an erased chip, on a bench paced to the
// wall clock: the write ends after the pages under way, says how far it
// came, and leaves the chip as far written, its protection and address mode
// as they were, and the buffer as it was.
TEST_F(FlashPage, StopDuringAWriteEndsItAfterThePagesUnderWay)
{
    Sim.Bench.SetAccessTimeNs(50);
    Sim.Bench.SetPaced(true);
    Detect();
    const uint8_t Before = Sr1();
    const std::vector<uint8_t> Wanted = RandomData(128 * 1024, 7);
    WriteFile("part.bin", Wanted);
    Answers.SetNextFile(Path("part.bin"));
    Answers.SetNextText(QStringLiteral("0"));
    Press(Page->btnOpen);
    ASSERT_TRUE(std::equal(Wanted.begin(), Wanted.end(), Page->Buffer().begin()));

    bool SawTheWriting = false;
    bool BenchLent = false;
    bool PageHeld = false;
    QObject::connect(Page->barProgress, &QProgressBar::valueChanged, Page, [&] {
        if (!SawTheWriting && Page->labProgress->text().startsWith(QStringLiteral("writing"))
            && Page->barProgress->value() > 0) {
            SawTheWriting = true;
            BenchLent = Sim.Lent();
            PageHeld = !Window->MayLeavePage();
            QTest::mouseClick(Page->btnStop, Qt::LeftButton);
        }
    });
    Press(Page->btnWrite);
    ASSERT_TRUE(SawTheWriting);
    EXPECT_TRUE(BenchLent);
    EXPECT_TRUE(PageHeld);
    EXPECT_FALSE(Sim.Lent());

    ASSERT_FALSE(Answers.Boxes.empty());
    const QString Said = Answers.Boxes.back().Text;
    EXPECT_TRUE(Said.startsWith(QStringLiteral("Write: stopped after writing 0x000000..0x")));
    EXPECT_TRUE(Said.endsWith(QStringLiteral(" of 131072 bytes of the buffer); every block it erased holds its data")))
        << Said.toStdString();
    // Programmed from the start up to a page boundary; the rest still erased.
    const std::vector<uint8_t>& Cells = Sim.Flash.Memory();
    const size_t Done = size_t(std::mismatch(Wanted.begin(), Wanted.end(), Cells.begin()).first - Wanted.begin());
    EXPECT_GT(Done, 0u);
    EXPECT_LT(Done, Wanted.size());
    EXPECT_EQ(Done % 256, 0u);
    EXPECT_TRUE(std::all_of(Cells.begin() + ptrdiff_t(Done), Cells.end(), [](uint8_t Cell) { return Cell == 0xFF; }));
    EXPECT_EQ(Sr1(), Before);
    EXPECT_FALSE(Sim.Flash.InFourByteMode());
    EXPECT_TRUE(std::equal(Wanted.begin(), Wanted.end(), Page->Buffer().begin()));
    EXPECT_TRUE(Page->btnWrite->isEnabled());
    EXPECT_TRUE(Window->MayLeavePage());
}

// Verify compares the given bytes, and shows where the chip differs.
TEST_F(FlashPage, VerifyShowsAPlantedDifferenceAtItsAddress)
{
    Detect();
    WriteFile("some.bin", RandomData(16384, 8));
    Answers.SetNextFile(Path("some.bin"));
    Answers.SetNextText(QStringLiteral("0x2000"));
    Press(Page->btnOpen);
    Press(Page->btnWrite);
    std::vector<uint8_t> Changed = Sim.Flash.Memory();
    Changed[0x2345] ^= 0xFF;
    ASSERT_TRUE(Sim.Flash.LoadImage(Changed.data(), Changed.size()));
    Press(Page->btnVerify);
    EXPECT_EQ(Log().back(), QStringLiteral("Verify: verify failed: the first difference is at 0x002345"));
    ASSERT_FALSE(Answers.Boxes.empty());
    EXPECT_EQ(Answers.Boxes.back().Text, QStringLiteral("Verify: verify failed: the first difference is at 0x002345"));
    EXPECT_EQ(Page->HexView->SelectionStart(), 0x2345u);
    EXPECT_EQ(Page->HexView->SelectionLength(), 1u);
}

// Write on the page and "flash write" on the command line, from the same
// chip full of data and the same file: the same frames, byte for byte,
// answers included, and the same words for the result.
TEST_F(FlashPage, WritePutsTheSameBytesOnTheWireAsTheCommandLine)
{
    const std::vector<uint8_t> Old = RandomData(1 << 20, 4);
    ASSERT_TRUE(Sim.Flash.LoadImage(Old.data(), Old.size()));
    Detect();
    WriteFile("image.bin", RandomData(9000, 5));
    Answers.SetNextFile(Path("image.bin"));
    Answers.SetNextText(QStringLiteral("0x3000"));
    Press(Page->btnOpen);
    TWireFrames WindowWire;
    Sim.Bench.AttachTraceSink(&WindowWire);
    Press(Page->btnWrite);
    Sim.Bench.AttachTraceSink(nullptr);

    TSimulatedBench CliSim;
    ASSERT_TRUE(CliSim.Flash.LoadImage(Old.data(), Old.size()));
    TWireFrames CliWire;
    CliSim.Bench.AttachTraceSink(&CliWire);
    std::ostringstream Out, Err;
    ASSERT_EQ(RunCliOnBench(CliSim,
                  {"flash", "write", Path("image.bin").toStdString(), "--offset", "0x3000", "--no-verify"}, Out, Err),
        0)
        << Err.str();
    CliSim.Bench.AttachTraceSink(nullptr);

    EXPECT_GT(WindowWire.Frames.size(), 40u);
    const auto Differ = std::mismatch(
        WindowWire.Frames.begin(), WindowWire.Frames.end(), CliWire.Frames.begin(), CliWire.Frames.end());
    EXPECT_TRUE(Differ.first == WindowWire.Frames.end() && Differ.second == CliWire.Frames.end())
        << "frame " << (Differ.first - WindowWire.Frames.begin()) << ": the window "
        << (Differ.first == WindowWire.Frames.end() ? "none" : *Differ.first) << ", the command line "
        << (Differ.second == CliWire.Frames.end() ? "none" : *Differ.second);
    EXPECT_EQ(CliSim.Flash.Memory(), Sim.Flash.Memory());
    std::istringstream Lines(Out.str());
    for (std::string Line; std::getline(Lines, Line);)
        EXPECT_TRUE(Log().contains(QStringLiteral("Write: ") + QString::fromStdString(Line))) << Line;
}

// What Open refuses loses nothing: the buffer stays as it was, and the error
// says why.
struct TOpenCase {
    const char* Name;
    const char* File; // in the test's folder; made by Make
    std::function<void(const QString& Path)> Make;
    const char* Offset; // typed when asked, or nullptr
    const char* Says;
};

class FlashPageOpen : public FlashPage, public ::testing::WithParamInterface<TOpenCase> { };

TEST_P(FlashPageOpen, RefusesWhatDoesNotFitAndKeepsTheBuffer)
{
    Detect();
    TypeAt(0, QStringLiteral("AB"));
    const std::vector<uint8_t> Before = Page->Buffer();
    const QString File = QString::fromLatin1(GetParam().File).startsWith(QLatin1Char('/'))
        ? QString::fromLatin1(GetParam().File)
        : Path(GetParam().File);
    if (GetParam().Make)
        GetParam().Make(File);
    Answers.SetNextFile(File);
    if (GetParam().Offset)
        Answers.SetNextText(QString::fromLatin1(GetParam().Offset));
    Press(Page->btnOpen);
    EXPECT_EQ(Page->Buffer(), Before);
    ASSERT_FALSE(Answers.Boxes.empty());
    EXPECT_TRUE(Answers.Boxes.back().Text.contains(QString::fromLatin1(GetParam().Says)))
        << Answers.Boxes.back().Text.toStdString();
}

void MakeBytes(const QString& Path, qint64 Count)
{
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    ASSERT_TRUE(File.resize(Count));
}

INSTANTIATE_TEST_SUITE_P(Flash, FlashPageOpen,
    ::testing::Values(TOpenCase{"LargerThanTheChip", "big.bin", [](const QString& P) { MakeBytes(P, (1 << 20) + 1); },
                          nullptr, "It is 1048577 bytes, more than the chip's 1048576: nothing was loaded."},
        TOpenCase{"Empty", "empty.bin", [](const QString& P) { MakeBytes(P, 0); }, nullptr,
            "It is empty: nothing was loaded."},
        TOpenCase{"Folder", "folder", [](const QString& P) { QDir().mkdir(P); }, nullptr, "It is no regular file"},
        TOpenCase{"Fifo", "fifo", [](const QString& P) { ASSERT_EQ(mkfifo(P.toLocal8Bit().constData(), 0600), 0); },
            nullptr, "It is no regular file"},
        TOpenCase{"Device", "/dev/zero", {}, nullptr, "It is no regular file"},
        TOpenCase{"Missing", "missing.bin", {}, nullptr, "It is no regular file"},
        TOpenCase{"OffsetPastWhereItFits", "small.bin", [](const QString& P) { MakeBytes(P, 4096); }, "0xFF001",
            "'0xFF001' is no address from 0x000000 to 0x0FF000 where the file fits"},
        TOpenCase{"OffsetWrappingAround", "small.bin", [](const QString& P) { MakeBytes(P, 4096); },
            "0xFFFFFFFFFFFFFFFF", "is no address from 0x000000 to 0x0FF000"},
        TOpenCase{
            "OffsetNoNumber", "small.bin", [](const QString& P) { MakeBytes(P, 4096); }, "zz", "'zz' is no address"}),
    [](const ::testing::TestParamInfo<TOpenCase>& Info) { return std::string(Info.param.Name); });

// Save writes the selection, or the whole buffer without one, and puts it
// in place whole; bytes not known are never saved as a guess.
TEST_F(FlashPage, SaveWritesTheSelectionOrTheWholeBuffer)
{
    Detect();
    TypeAt(0x10, QStringLiteral("0102"));
    Page->HexView->Select(0x10, 2);
    Answers.SetNextFile(Path("part.bin"));
    Press(Page->btnSave);
    QFile Part(Path("part.bin"));
    ASSERT_TRUE(Part.open(QIODevice::ReadOnly));
    EXPECT_EQ(Part.readAll(), QByteArray("\x01\x02", 2));

    Page->HexView->Select(0, 0);
    Answers.SetNextFile(Path("whole.bin"));
    Press(Page->btnSave);
    EXPECT_FALSE(QFileInfo::exists(Path("whole.bin")));
    EXPECT_TRUE(Answers.Boxes.back().Text.startsWith(QStringLiteral("the bytes 0x000000..0x00000F are not known")))
        << Answers.Boxes.back().Text.toStdString();

    Page->HexView->Select(0, Page->Buffer().size());
    Answers.SetNextText(QStringLiteral("5A"));
    Press(Page->btnFill);
    Page->HexView->Select(0, 0);
    Answers.SetNextFile(Path("whole.bin"));
    Press(Page->btnSave);
    EXPECT_EQ(QFileInfo(Path("whole.bin")).size(), 1 << 20);
    EXPECT_EQ(Log().back(), QStringLiteral("Save: saved 1048576 bytes from 0x000000 to ") + Path("whole.bin"));
}

// Go to, Find (bytes and text) and Fill as the buffer's tools.
TEST_F(FlashPage, GoToFindAndFillWorkOnTheBuffer)
{
    Detect();
    TypeAt(0x4000, QStringLiteral("DEADBEEF"));
    Page->edtFind->setText(QStringLiteral("de ad be"));
    Press(Page->btnFind);
    EXPECT_EQ(Page->HexView->SelectionStart(), 0x4000u);
    EXPECT_EQ(Page->HexView->SelectionLength(), 3u);
    Page->HexView->Select(0x5000, 0);
    QTest::keyClick(Page->HexView, Qt::Key_T, Qt::ControlModifier);
    QTest::keyClicks(Page->HexView, QStringLiteral("boot"));
    Page->edtFind->setText(QStringLiteral("\"boot\""));
    Press(Page->btnFind);
    EXPECT_EQ(Page->HexView->SelectionStart(), 0x5000u);

    Page->edtGoTo->setText(QStringLiteral("0x6000"));
    QTest::keyClick(Page->edtGoTo, Qt::Key_Return);
    EXPECT_EQ(Page->HexView->Cursor(), 0x6000u);
    QTest::keyClick(Page->HexView, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(Page->HexView, Qt::Key_Right, Qt::ShiftModifier);
    Answers.SetNextText(QStringLiteral("3c"));
    Press(Page->btnFill);
    EXPECT_EQ(Page->Buffer()[0x6000], 0x3C);
    EXPECT_EQ(Page->Buffer()[0x6002], 0x3C);
    EXPECT_EQ(Page->Buffer()[0x6003], 0xFF);

    Page->edtGoTo->setText(QStringLiteral("0x100000"));
    QTest::keyClick(Page->edtGoTo, Qt::Key_Return);
    EXPECT_EQ(Answers.Boxes.back().Text, QStringLiteral("'0x100000' is no address in the buffer (0x000000..0x0FFFFF)"));
}

// Erase takes the selection's blocks only, after saying which.
TEST_F(FlashPage, EraseTakesTheSelectionsBlocks)
{
    std::vector<uint8_t> Full(1 << 20, 0x00);
    ASSERT_TRUE(Sim.Flash.LoadImage(Full.data(), Full.size()));
    Detect();
    Page->HexView->Select(0x1800, 0x1000);
    Press(Page->btnErase);
    EXPECT_TRUE(Boxes().contains(QStringLiteral("Erase the blocks of the selection (0x001000..0x002FFF)")))
        << Boxes().toStdString();
    EXPECT_EQ(Log().back(), QStringLiteral("Erase: erased 0x001000..0x002FFF (2 blocks)"));
    const std::vector<uint8_t>& Cells = Sim.Flash.Memory();
    EXPECT_EQ(Cells[0x0FFF], 0x00);
    EXPECT_TRUE(std::all_of(Cells.begin() + 0x1000, Cells.begin() + 0x3000, [](uint8_t C) { return C == 0xFF; }));
    EXPECT_EQ(Cells[0x3000], 0x00);
}

// "Status..." reads the registers and opens the dialog on them; the dialog
// offers what the part can protect, and the registers it would write say
// the range chosen and keep the other bits.
TEST_F(FlashPage, StatusShowsTheRegistersAndOffersTheRangesThePartCanProtect)
{
    Detect();
    Press(Page->btnStatus);
    ASSERT_EQ(Answers.ModalDialogs.size(), 1u);
    EXPECT_EQ(Answers.ModalDialogs.front(), QStringLiteral("Status of the Winbond W25Q80DV"));

    const TFlashPart& Part = *FlashPartNamed("W25Q80DV");
    const TStatusRegisters Now{0x00, 0x02, {}};
    TFlashStatusDialog Dialog(Part, Now);
    EXPECT_TRUE(Dialog.memStatus->toPlainText().contains(QStringLiteral("none protected")));
    EXPECT_EQ(Dialog.cmbProtection->currentText(), QStringLiteral("none"));
    const int All = Dialog.cmbProtection->findText(QStringLiteral("all 1 MiB"));
    const int TopBlock = Dialog.cmbProtection->findText(QStringLiteral("0x0F0000..0x0FFFFF (64 KiB)"));
    ASSERT_GE(All, 0);
    ASSERT_GE(TopBlock, 0);
    Dialog.cmbProtection->setCurrentIndex(All);
    EXPECT_EQ(ProtectedBy(Part, Dialog.Wanted()), (TAddressRange{0, Part.Size}));
    Dialog.cmbProtection->setCurrentIndex(TopBlock);
    EXPECT_EQ(ProtectedBy(Part, Dialog.Wanted()), (TAddressRange{0xF0000, 0x10000}));
    EXPECT_EQ(Dialog.Wanted().Sr2 & 0x02, 0x02) << "the quad enable bit is kept";
}

// The page on each adapter, the chip behind the adapter's model: found, a
// sector erased, and a byte written and verified.
class AdapterFlashPage : public ::testing::TestWithParam<TAdapterKind> { };

TEST_P(AdapterFlashPage, DetectsErasesWritesAndVerifiesThroughTheAdapter)
{
    TAdapterRig Rig(GetParam());
    Rig.Sim.Pin(TSimulatedBench::TDevice::SpiFlash);
    std::vector<uint8_t> Zeros(1 << 20, 0x00);
    ASSERT_TRUE(Rig.Sim.Flash.LoadImage(Zeros.data(), Zeros.size()));
    TSession Session(*Rig.Backend, Rig.Clock());
    TDialogAnswers Answers;
    TfrmMain Window(Session);
    TFlashPage* Page = Window.FlashPage;
    Window.ui->PageControl1->setCurrentWidget(Page);
    const auto Press = [Page](QPushButton* Button) {
        QTest::mouseClick(Button, Qt::LeftButton);
        while (Page->Busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    const auto LastLine = [Page] { return Page->lstLog->item(Page->lstLog->count() - 1)->text(); };
    Press(Page->btnDetect);
    EXPECT_EQ(
        Page->labChip->text(), QStringLiteral("Winbond W25Q80DV (EF 40 14), 1 MiB, known by the table and its SFDP"));
    Page->HexView->Select(0x5000, 16);
    Press(Page->btnErase);
    EXPECT_TRUE(LastLine().endsWith(QStringLiteral("Erase: erased the sector 0x005000..0x005FFF")));
    EXPECT_EQ(Rig.Sim.Flash.Memory()[0x5FFF], 0xFF);
    EXPECT_EQ(Rig.Sim.Flash.Memory()[0x6000], 0x00);
    Page->HexView->setFocus();
    Page->HexView->Select(0x5000, 0);
    QTest::keyClicks(Page->HexView, QStringLiteral("A5"));
    Press(Page->btnAuto);
    EXPECT_EQ(Rig.Sim.Flash.Memory()[0x5000], 0xA5);
    EXPECT_EQ(Rig.Sim.Flash.Memory()[0x5001], 0xFF) << "what was not given stays as the chip held it";
    EXPECT_TRUE(LastLine().endsWith(QStringLiteral("Auto: verified 1 byte at 0x005000"))) << LastLine().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Flash, AdapterFlashPage,
    ::testing::Values(TAdapterKind::Ftdi, TAdapterKind::Ch341a, TAdapterKind::Gpio),
    [](const ::testing::TestParamInfo<TAdapterKind>& Info) { return std::string(AdapterName(Info.param)); });

} // namespace
