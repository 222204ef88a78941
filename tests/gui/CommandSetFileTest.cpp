#include "FileDialogAnswer.h"
#include "Main.h"
#include "ModalWatcher.h"
#include "WindowOnBench.h"
#include "ui_Main.h"
#include "widgets/RadioGroup.h"

#include "port/ParallelPortFunctions.h"
#include "sim/SimulatedBench.h"
#include "spi/CommandSetFile.h"
#include "support/FileSizeLimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray FixtureBytes(const char* Name)
{
    QFile File(QStringLiteral(KORVANE_FIXTURES "/") + Name);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    return File.readAll();
}

class CommandSetFiles : public TWindowOnBench {

protected:
    QString PathOf(const QString& Name) const { return Folder.filePath(Name); }
    void Write(const QString& Name, const QByteArray& Bytes)
    {
        QFile File(PathOf(Name));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
    }
    QByteArray Read(const QString& Name) const
    {
        QFile File(PathOf(Name));
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }
    void AddCommand(const QString& Name, const QString& Description, int Orientation, const QStringList& Items)
    {
        SpiUi->lstData->clear();
        for (const QString& Item : Items)
            SpiUi->lstData->addItem(Item);
        SpiUi->edtCommandName->setText(Name);
        SpiUi->memDescription->setPlainText(Description);
        SetItemIndex(SpiUi->radOrientation, Orientation);
        QTest::mouseClick(SpiUi->btnAddCommand, Qt::LeftButton);
    }
    QStringList CommandNames() const
    {
        QStringList Names;
        for (int Row = 0; Row < SpiUi->lstCommandList->count(); ++Row)
            Names << SpiUi->lstCommandList->item(Row)->text();
        return Names;
    }
    void SaveAs(const QString& Name)
    {
        TFileDialogAnswer Answer(PathOf(Name));
        ui->mnuSaveAs->trigger();
        EXPECT_EQ(Answer.Title(), "Save As");
        EXPECT_EQ(Answer.Filters(), QStringList{"Command Set (*.cms)"});
    }
    void Open(const QString& Name, std::function<void()> AfterAccept = {})
    {
        TFileDialogAnswer Answer(Name.isEmpty() ? QString() : PathOf(Name), std::move(AfterAccept));
        ui->mnuOpen->trigger();
        if (!Name.isEmpty()) {
            EXPECT_EQ(Answer.Title(), "Open Command File");
            EXPECT_EQ(Answer.Filters(), QStringList{"Command File (*.cms)"});
        }
    }
    // The state a failed open must leave alone.
    void ExpectUntouched(const QStringList& Names)
    {
        EXPECT_EQ(CommandNames(), Names);
        EXPECT_EQ(Window->SpiPage->CommandList().size(), size_t(Names.size()));
        EXPECT_EQ(SpiUi->lstData->count(), 1) << "the data list is kept";
        EXPECT_EQ(Window->windowTitle(), "Korvane");
    }

    QTemporaryDir Folder;
};

TEST_F(CommandSetFiles, SavingAnEmptySetSaysSoAndWritesNothing)
{
    TModalWatcher Boxes;
    ui->mnuSaveAs->trigger();
    ASSERT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_EQ(Boxes.Seen[0].Text, "Error, nothing to save !");
    EXPECT_TRUE(QDir(Folder.path()).isEmpty());
}

TEST_F(CommandSetFiles, SavesTheSetByteForByte)
{
    AddCommand("Reset", "", 1, {"V1", "R1"});
    SaveAs("set.cms");
    EXPECT_EQ(Read("set.cms"), FixtureBytes("one-command.cms"));
    EXPECT_EQ(Window->windowTitle(), "Korvane") << "saving leaves the caption";
}

TEST_F(CommandSetFiles, SaveThenOpenGivesTheSameSetAndSetsTheCaption)
{
    AddCommand("First", "two\nlines", 0, {"9F", "R3"});
    AddCommand("Second", "", 1, {"V2"});
    SaveAs("set.cms");
    const QByteArray Saved = Read("set.cms");

    SpiUi->lstData->addItem("05");
    SpiUi->edtCommandName->setText("kept");
    Open("set.cms");
    EXPECT_EQ(CommandNames(), (QStringList{"First", "Second"}));
    EXPECT_EQ(SpiUi->lstData->count(), 0);
    EXPECT_EQ(SpiUi->edtCommandName->text(), "kept") << "the editor's fields keep their text";
    EXPECT_EQ(ItemIndex(SpiUi->radOrientation), 1) << "the last command's bit order";
    EXPECT_EQ(Window->windowTitle(), "Korvane2 - set.cms");
    EXPECT_EQ(Window->SpiPage->CommandList().front()->Description, "two\r\nlines");
    EXPECT_EQ(QByteArray::fromStdString(SerializeCommandSet(Window->SpiPage->CommandList())), Saved);
}

TEST_F(CommandSetFiles, CancellingTheOpenDialogKeepsTheSet)
{
    AddCommand("Keep", "", 0, {"01"});
    Open(QString());
    EXPECT_EQ(CommandNames(), QStringList{"Keep"});
}

TEST_F(CommandSetFiles, AnInvalidFileIsRejectedAndNothingIsLost)
{
    const QByteArray Good = FixtureBytes("one-command.cms");
    const std::pair<const char*, QByteArray> Cases[] = {
        {"wrong magic", QByteArray("\x0C\0\0\0KORVANE FILE", 16) + Good.mid(16)},
        {"ends early", Good.left(Good.size() - 1)},
        {"negative count", Good.left(24) + QByteArray("\xFF\xFF\xFF\xFF", 4) + Good.mid(28)},
        {"impossibly large length", Good.left(28) + QByteArray("\xFF\xFF\xFF\x7F", 4) + Good.mid(32)},
    };
    AddCommand("Keep", "", 0, {"01"});
    for (const auto& [Name, Bytes] : Cases) {
        SCOPED_TRACE(Name);
        Write("bad.cms", Bytes);
        SpiUi->lstData->clear();
        SpiUi->lstData->addItem("05");
        TModalWatcher Boxes;
        Open("bad.cms");
        ASSERT_EQ(Boxes.Seen.size(), 1u);
        EXPECT_EQ(Boxes.Seen[0].Text, "Error, not a valid file");
        ExpectUntouched({"Keep"});
    }
}

TEST_F(CommandSetFiles, AFileThatCannotBeOpenedShowsTheErrorAndNothingIsLost)
{
    AddCommand("Keep", "", 0, {"01"});
    SpiUi->lstData->addItem("05");
    Write("gone.cms", FixtureBytes("one-command.cms"));
    TModalWatcher Boxes;
    // The file disappears between the dialog and the open.
    Open("gone.cms", [this] { QFile::remove(PathOf("gone.cms")); });
    ASSERT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_TRUE(Boxes.Seen[0].Text.startsWith("Cannot open file")) << Boxes.Seen[0].Text.toStdString();
    EXPECT_TRUE(Boxes.Seen[0].Text.contains("gone.cms"));
    ExpectUntouched({"Keep"});
}

TEST_F(CommandSetFiles, AFailedSaveLeavesThePreviousFileIntact)
{
    AddCommand("Old", "", 0, {"01"});
    SaveAs("set.cms");
    const QByteArray Before = Read("set.cms");
    AddCommand("New", QString(200, 'x'), 0, {"02"});

    TModalWatcher Boxes;
    {
        TFileSizeLimit Limit(Before.size() + 8);
        SaveAs("set.cms");
    }

    ASSERT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_TRUE(Boxes.Seen[0].Text.startsWith("Cannot write file")) << Boxes.Seen[0].Text.toStdString();
    EXPECT_EQ(Read("set.cms"), Before);
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{"set.cms"}) << "no half-written file left";
}

TEST_F(CommandSetFiles, AnEmptySetFileLeavesOrientationAndSetsTheCaption)
{
    Write("empty.cms", QByteArray::fromStdString(SerializeCommandSet({})));
    AddCommand("Old", "", 1, {"01"});
    Open("empty.cms");
    EXPECT_TRUE(CommandNames().isEmpty());
    EXPECT_TRUE(Window->SpiPage->CommandList().empty());
    EXPECT_EQ(ItemIndex(SpiUi->radOrientation), 1);
    EXPECT_EQ(Window->windowTitle(), "Korvane2 - empty.cms");
}

} // namespace
