// Nothing lost on the "Flash" page, whatever the user does: a write changes
// only the bytes given, a buffer with nothing given writes nothing, bytes not
// known are shown as such, a stop during a whole-chip write says what it
// waits for and keeps what the chip held, Exit during a write asks, stops it
// and then closes, and a start after a cut write offers to put it back.
#include "FlashPageFixture.h"

#include "flash/FlashRecovery.h"
#include "flash/RecoveryFolder.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>

#include <chrono>

namespace {

class FlashPageKeeps : public FlashPage {
protected:
    void SetUp() override
    {
        FlashPage::SetUp();
        QDir(QString::fromStdString(RecoveryFolder())).removeRecursively();
    }
    void TearDown() override
    {
        QDir(QString::fromStdString(RecoveryFolder())).removeRecursively();
        FlashPage::TearDown();
    }
    static QStringList RecoveryFiles()
    {
        return QDir(QString::fromStdString(RecoveryFolder())).entryList({QStringLiteral("*.recovery")}, QDir::Files);
    }
    void Load(const std::vector<uint8_t>& Cells) { ASSERT_TRUE(Sim.Flash.LoadImage(Cells.data(), Cells.size())); }
    void Open(const char* Name, const std::vector<uint8_t>& Bytes, const char* At)
    {
        WriteFile(Name, Bytes);
        Answers.SetNextFile(Path(Name));
        if (At)
            Answers.SetNextText(QString::fromLatin1(At));
        Press(Page->btnOpen);
    }
    // Turns the loop until Done, or fails after a limit.
    template <typename TDone> void TurnUntil(TDone Done)
    {
        const auto Limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Done() && std::chrono::steady_clock::now() < Limit)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(Done()) << "the limit came first";
    }
    // The small part on a bench paced to the wall clock, full of Old, the
    // buffer given whole with New: a write of it erases the whole chip.
    void ChipWideWrite(const std::vector<uint8_t>& Old, const std::vector<uint8_t>& New)
    {
        Sim.Flash.SetPart(SmallPart());
        Load(Old);
        Sim.Bench.SetAccessTimeNs(20);
        Sim.Bench.SetPaced(true);
        Detect();
        Open("new.bin", New, nullptr);
        ChipErase.When(OpChipErase, 1, [this] { ChipEraseSent = true; });
        Sim.Bench.AttachTraceSink(&ChipErase);
        QTest::mouseClick(Page->btnWrite, Qt::LeftButton);
        TurnUntil([this] { return ChipEraseSent.load(); });
    }

    std::atomic<bool> ChipEraseSent{false};
    TOpcodeWatch ChipErase;
};

// The issue's own case: a chip full of data, a 5000-byte file opened at
// 0x10000 with nothing read, Write. The bytes of the file are in the chip and
// every other byte is as it was; the confirmation said what changes.
TEST_F(FlashPageKeeps, AWriteChangesOnlyTheBytesGiven)
{
    const std::vector<uint8_t> Old = RandomData(1 << 20, 11), File = RandomData(5000, 12);
    Load(Old);
    Detect();
    Open("small.bin", File, "0x10000");
    Press(Page->btnWrite);
    std::vector<uint8_t> Expected = Old;
    std::copy(File.begin(), File.end(), Expected.begin() + 0x10000);
    const std::vector<uint8_t>& Cells = Sim.Flash.Memory();
    EXPECT_TRUE(Cells == Expected) << "the first byte that differs is at "
                                   << std::mismatch(Cells.begin(), Cells.end(), Expected.begin()).first - Cells.begin();
    EXPECT_EQ(Sim.Flash.CommandsHeard(OpChipErase), 0u);
    EXPECT_EQ(Sim.Flash.CommandsHeard(OpBlockErase), 0u);
    EXPECT_TRUE(Boxes().contains(QStringLiteral("It changes 0x010000..0x011387; nothing else in the chip changes.\n"
                                                "It erases 0x010000..0x011FFF (2 blocks) and programs back what "
                                                "else they hold.")))
        << Boxes().toStdString();
    EXPECT_TRUE(RecoveryFiles().isEmpty()) << "the write succeeded: nothing is kept";
}

// Detect, then Write with nothing given: nothing is planned, nothing goes to
// the chip but its ID, and the user is told.
TEST_F(FlashPageKeeps, AWriteWithNothingGivenChangesNothing)
{
    const std::vector<uint8_t> Old = RandomData(1 << 20, 13);
    Load(Old);
    Detect();
    TWireFrames Wire;
    Sim.Bench.AttachTraceSink(&Wire);
    for (QPushButton* Button : {Page->btnWrite, Page->btnAuto})
        Press(Button);
    EXPECT_TRUE(Wire.Frames.empty()) << Wire.Frames.front();
    EXPECT_EQ(Sim.Flash.Memory(), Old);
    EXPECT_EQ(Log().back(),
        QStringLiteral("Auto: nothing to write: no byte of the buffer was read, opened, typed, filled or pasted, and "
                       "the chip was not changed"));
}

// Before anything is read or given, every byte shows as not known; typed
// and pasted bytes become known, and only they.
TEST_F(FlashPageKeeps, BytesNotGivenShowAsNotKnown)
{
    Detect();
    EXPECT_TRUE(Page->HexView->RowText(0).startsWith(QStringLiteral("000000  -- -- --")))
        << Page->HexView->RowText(0).toStdString();
    TypeAt(0, QStringLiteral("A"));
    EXPECT_TRUE(Page->HexView->RowText(0).startsWith(QStringLiteral("000000  A0 -- --")))
        << "a byte not known starts from nothing: " << Page->HexView->RowText(0).toStdString();
    const int Row = 0x40 / Page->HexView->BytesPerRow();
    Page->HexView->Select(0x41, 0);
    EXPECT_TRUE(Page->HexView->Paste(QStringLiteral("de ad, be")));
    EXPECT_FALSE(Page->HexView->Paste(QStringLiteral("not hex")));
    EXPECT_TRUE(Page->HexView->RowText(Row).startsWith(QStringLiteral("000040  -- DE AD BE --")))
        << Page->HexView->RowText(Row).toStdString();
    EXPECT_TRUE(Page->IsGiven(0x43));
    EXPECT_FALSE(Page->IsGiven(0x44));
    EXPECT_TRUE(Page->HexView->accessibleDescription().startsWith(QStringLiteral("0x000044: not known")))
        << Page->HexView->accessibleDescription().toStdString();
}

// Stop while a whole-chip write waits out its chip erase: the page says what
// it waits for, then stops as soon as the erase ends, naming the chip as
// lacking its data and where what it held is kept. Write again finishes the
// write with it, and the kept file goes.
TEST_F(FlashPageKeeps, StopDuringAChipEraseSaysWhatItWaitsForAndKeepsWhatTheChipHeld)
{
    const std::vector<uint8_t> Old = RandomData(SmallPart().Size, 14), New = RandomData(SmallPart().Size, 15);
    ChipWideWrite(Old, New);
    QTest::mouseClick(Page->btnStop, Qt::LeftButton);
    WaitForTheWork();
    Sim.Bench.AttachTraceSink(nullptr);

    const QStringList Said = Log();
    EXPECT_EQ(Said.filter(QRegularExpression(
                              QStringLiteral("^Write: stopping: the chip erase under way ends in about \\d s; the stop "
                                             "is taken then$")))
                  .size(),
        1)
        << Said.join('\n').toStdString();
    ASSERT_EQ(RecoveryFiles().size(), 1);
    const QString Kept = QDir(QString::fromStdString(RecoveryFolder())).filePath(RecoveryFiles().front());
    EXPECT_EQ(Said.back(),
        QStringLiteral("Write: stopped after writing nothing (0 of 65536 bytes of the buffer); the chip "
                       "(0x000000..0x00FFFF) does not hold its data: what it held is in %1; Write again finishes the "
                       "write with it, or Recover... puts it back")
            .arg(Kept));
    QFile File(Kept);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Bytes = File.readAll();
    const TFlashRecovery Recovery = ParseRecovery(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
    ASSERT_EQ(Recovery.Blocks.size(), 1u);
    EXPECT_EQ(Recovery.Blocks[0].Bytes, Old) << "the file holds what the chip held";
    EXPECT_TRUE(std::equal(New.begin(), New.end(), Page->Buffer().begin())) << "the buffer keeps what to write";

    // Unpaced at the port's own speed, a page program is waited out in a few
    // status polls, not hundreds.
    Sim.Bench.SetPaced(false);
    Sim.Bench.SetAccessTimeNs(TBench::DefaultAccessTimeNs);
    Press(Page->btnWrite);
    EXPECT_EQ(Sim.Flash.Memory(), New);
    EXPECT_TRUE(RecoveryFiles().isEmpty()) << "written whole, nothing is kept";
}

// Exit while a write works: the window asks, stays while the write stops,
// and closes once it has; the stop is in the log, and what the erase took is
// kept for the next start.
TEST_F(FlashPageKeeps, ExitDuringAWriteAsksStopsItAndThenCloses)
{
    // The window closing here ends no test run.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    Window->show();
    const std::vector<uint8_t> Old = RandomData(SmallPart().Size, 16), New = RandomData(SmallPart().Size, 17);
    ChipWideWrite(Old, New);
    ui->mnuExit->trigger();
    EXPECT_TRUE(Boxes().contains(QStringLiteral("The Flash page is still working on the chip. Stop it and quit?")))
        << Boxes().toStdString();
    EXPECT_TRUE(Window->isVisible()) << "the window stays while the write stops";
    EXPECT_TRUE(Page->Busy());
    TurnUntil([this] { return !Window->isVisible(); });
    Sim.Bench.AttachTraceSink(nullptr);
    EXPECT_FALSE(Page->Busy());
    EXPECT_TRUE(Log().back().startsWith(QStringLiteral("Write: stopped after writing"))) << Log().back().toStdString();
    EXPECT_EQ(RecoveryFiles().size(), 1);
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

// A recovery file left by a write cut short, found at the next start: the
// window offers it, the chip is detected and the blocks put back, and the
// file goes; at the start after, nothing is asked.
TEST_F(FlashPageKeeps, AStartAfterACutWriteOffersToPutItBack)
{
    const TFlashPart Part = SmallPart();
    std::vector<uint8_t> Old = RandomData(Part.Size, 18);
    TFlashRecovery Recovery{
        Part.Id, Part.Size, {{0x1000, std::vector<uint8_t>(Old.begin() + 0x1000, Old.begin() + 0x2000)}}};
    MakeRecoveryFolder();
    const std::string Kept = NewRecoveryPath("EF4010");
    const std::vector<uint8_t> Bytes = RecoveryBytes(Recovery);
    QFile File(QString::fromStdString(Kept));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(reinterpret_cast<const char*>(Bytes.data()), qint64(Bytes.size()));
    File.close();
    Sim.Flash.SetPart(Part);
    std::vector<uint8_t> Cut = Old;
    std::fill(Cut.begin() + 0x1000, Cut.begin() + 0x1800, 0xFF);
    Load(Cut);

    ui->PageControl1->setCurrentIndex(0);
    Window->OfferFlashRecovery();
    EXPECT_EQ(ui->PageControl1->currentWidget(), Page);
    WaitForTheWork();
    EXPECT_EQ(Sim.Flash.Memory(), Old);
    EXPECT_TRUE(Boxes().contains(QStringLiteral("A write to a flash chip answering EF 40 10 (64 KiB) was cut short")))
        << Boxes().toStdString();
    EXPECT_EQ(Log().back(),
        QStringLiteral("Recover: restored 4096 bytes at 0x001000 from %1, and removed it")
            .arg(QString::fromStdString(Kept)));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Kept)));

    const size_t Asked = Answers.Boxes.size();
    Window->OfferFlashRecovery();
    EXPECT_EQ(Answers.Boxes.size(), Asked) << "nothing left, nothing asked";
}

// A 1.8 V part: said at Detect; Write asks whether the adapter drives 1.8 V,
// changes nothing when told no (a cancel in the log), and asks no more once
// told yes.
TEST_F(FlashPageKeeps, ALowVoltagePartIsWrittenOnlyOnceTheVoltageIsConfirmed)
{
    Sim.Flash.SetPart(*FlashPartNamed("GD25LQ16"));
    Detect();
    EXPECT_TRUE(
        Log()
            .join(QLatin1Char('\n'))
            .contains(QStringLiteral("the GigaDevice GD25LQ16 is a 1.8 V part (1.65-2.0 V): use a 1.8 V adapter")))
        << Log().join(QLatin1Char('\n')).toStdString();
    TypeAt(0x100, QStringLiteral("00"));
    Answers.RefuseNextQuestion();
    Press(Page->btnWrite);
    // A cancel is the user's choice: said in the log, no error box after the question.
    EXPECT_TRUE(Answers.Boxes.back().Text.contains(QStringLiteral("Does the adapter drive the chip at 1.8 V?")))
        << Answers.Boxes.back().Text.toStdString();
    EXPECT_TRUE(Log().back().endsWith(QStringLiteral("Write: cancelled: the GigaDevice GD25LQ16 is a 1.8 V part "
                                                     "(1.65-2.0 V) and the adapter's voltage was not confirmed; "
                                                     "nothing was changed")))
        << Log().back().toStdString();
    EXPECT_EQ(Sim.Flash.CommandsHeard(OpPageProgram), 0u);

    const size_t Asked = Answers.Boxes.size();
    Press(Page->btnWrite);
    WaitForTheWork();
    EXPECT_TRUE(Answers.Boxes[Asked].Text.contains(QStringLiteral("Does the adapter drive the chip at 1.8 V?")));
    EXPECT_EQ(Sim.Flash.Memory()[0x100], 0x00);
    const size_t Before = Answers.Boxes.size();
    TypeAt(0x101, QStringLiteral("00"));
    Press(Page->btnWrite);
    WaitForTheWork();
    for (size_t Box = Before; Box < Answers.Boxes.size(); ++Box)
        EXPECT_FALSE(Answers.Boxes[Box].Text.contains(QStringLiteral("1.8 V"))) << "asked once a chip";
}

// Two parts that behave differently answer the chip's ID, and its SFDP fits
// neither: Write is refused until "Part" names one, and then goes ahead.
TEST_F(FlashPageKeeps, ASharedIdWithNoPartChosenRefusesTheWrite)
{
    TFlashPart Odd = *FlashPartNamed("MX25L6406E");
    Odd.Erases = {TEraseType{65536, 0xD8, 700, 2000}, {}, {}, {}};
    Sim.Flash.SetPart(Odd);
    Detect();
    EXPECT_FALSE(Page->cmbPart->isHidden());
    ASSERT_EQ(Page->cmbPart->count(), 3) << "the MX25L6405D, MX25L6406E and MX25L6433F";
    TypeAt(0x100, QStringLiteral("00"));
    Press(Page->btnWrite);
    EXPECT_TRUE(
        Answers.Boxes.back().Text.endsWith(QStringLiteral(": choose the part under \"Part\"; nothing was changed")))
        << Answers.Boxes.back().Text.toStdString();
    EXPECT_EQ(Sim.Flash.CommandsHeard(OpPageProgram), 0u);

    Page->cmbPart->setCurrentIndex(Page->cmbPart->findText(QStringLiteral("MX25L6406E")));
    Page->cmbPartChange(Page->cmbPart->currentIndex());
    WaitForTheWork();
    TypeAt(0x100, QStringLiteral("00"));
    Press(Page->btnWrite);
    EXPECT_EQ(Sim.Flash.Memory()[0x100], 0x00);
}

// What "Recover..." is given that is no recovery file for this chip: each is
// refused with its reason, the chip untouched.
struct TRecoverCase {
    const char* Name;
    // Makes the file in Folder and says where it is.
    std::function<QString(const QDir& Folder)> Make;
    const char* Says;
};

QString Written(const QDir& Folder, const char* Name, const std::vector<uint8_t>& Bytes)
{
    QFile File(Folder.filePath(QLatin1String(Name)));
    File.open(QIODevice::WriteOnly);
    File.write(reinterpret_cast<const char*>(Bytes.data()), qint64(Bytes.size()));
    return File.fileName();
}

std::vector<uint8_t> RecoveryOf(const char* Part, std::vector<TRecoveredBlock> Blocks)
{
    const TFlashPart& Made = *FlashPartNamed(Part);
    return RecoveryBytes({Made.Id, Made.Size, std::move(Blocks)});
}

class FlashPageRecover : public FlashPageKeeps, public ::testing::WithParamInterface<TRecoverCase> { };

TEST_P(FlashPageRecover, RefusesWhatIsNoRecoveryForThisChip)
{
    const std::vector<uint8_t> Old = RandomData(1 << 20, 19);
    Load(Old);
    Detect();
    const QDir Here(Folder.path());
    Answers.SetNextFile(GetParam().Make(Here));
    Press(Page->btnRecover);
    ASSERT_FALSE(Answers.Boxes.empty());
    EXPECT_TRUE(Answers.Boxes.back().Text.contains(QString::fromLatin1(GetParam().Says)))
        << Answers.Boxes.back().Text.toStdString();
    EXPECT_EQ(Sim.Flash.Memory(), Old);
    EXPECT_EQ(Sim.Flash.CommandsHeard(OpPageProgram), 0u);
}

INSTANTIATE_TEST_SUITE_P(Flash, FlashPageRecover,
    ::testing::Values(TRecoverCase{"Folder",
                          [](const QDir& F) {
                              F.mkdir(QStringLiteral("folder"));
                              return F.filePath(QStringLiteral("folder"));
                          },
                          "is no regular file"},
        TRecoverCase{"Fifo",
            [](const QDir& F) {
                const QString Path = F.filePath(QStringLiteral("fifo"));
                mkfifo(Path.toLocal8Bit().constData(), 0600);
                return Path;
            },
            "is no regular file"},
        TRecoverCase{"Device", [](const QDir&) { return QStringLiteral("/dev/zero"); }, "is no regular file"},
        TRecoverCase{"Missing", [](const QDir& F) { return F.filePath(QStringLiteral("missing.recovery")); },
            "is no regular file"},
        TRecoverCase{"Empty", [](const QDir& F) { return Written(F, "empty.recovery", {}); },
            "it is no recovery file of korvane-cli"},
        TRecoverCase{"Damaged",
            [](const QDir& F) {
                std::vector<uint8_t> Bytes = RecoveryOf("W25Q80DV", {{0x1000, std::vector<uint8_t>(4096, 0x11)}});
                Bytes[40] ^= 0xFF;
                return Written(F, "damaged.recovery", Bytes);
            },
            "it is damaged (its CRC-32 does not match)"},
        TRecoverCase{"Huge",
            [](const QDir& F) {
                QFile File(F.filePath(QStringLiteral("huge.recovery")));
                File.open(QIODevice::WriteOnly);
                File.resize(qint64(200) << 20);
                return File.fileName();
            },
            "is larger than any recovery file"},
        TRecoverCase{"AnotherChip",
            [](const QDir& F) {
                return Written(F, "other.recovery", RecoveryOf("M25P16", {{0, std::vector<uint8_t>(65536, 0x22)}}));
            },
            "was made for a chip answering 20 20 15 (2 MiB); this one answers EF 40 14 (1 MiB)"},
        TRecoverCase{"NoEraseBlock",
            [](const QDir& F) {
                return Written(F, "bytes.recovery", RecoveryOf("W25Q80DV", {{0x10, {0x33}}, {0x11, {0x34}}}));
            },
            "block 1 holds 1 byte, which no erase of the W25Q80DV takes"}),
    [](const ::testing::TestParamInfo<TRecoverCase>& Info) { return std::string(Info.param.Name); });

} // namespace
