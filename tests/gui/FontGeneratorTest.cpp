/*
 * Drives the glyph editor on the LCD page and checks the drawn grid, the hex list, the custom font
 * store, the bus frames and the exported text. A glyph is one byte per column with row 0 in bit 0,
 * and a character starts in the store at its code times the current width. Presses change the
 * grid, and with Custom chosen they also write it to the store. Order matters: a character is
 * loaded before Custom is chosen, and the probe is plugged in after Button1, so its frames begin
 * with the traffic under test.
 */
#include "FileDialogAnswer.h"
#include "Main.h"
#include "WindowOnBench.h"
#include "ui_Main.h"
#include "widgets/ImageView.h"
#include "widgets/RadioGroup.h"

#include "lcd/Character.h"
#include "lcd/NokiaGraphicFunctions.h"
#include "port/ParallelPortFunctions.h"
#include "sim/SimulatedBench.h"
#include "support/BusProbe.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FontGenerator : public TWindowOnBench {
protected:
    void SetUp() override
    {
        TWindowOnBench::SetUp();
        ui->PageControl1->setCurrentWidget(Window->LcdPage);
    }

    QStringList Listed() const { return Lines(LcdUi->ListBox1); }
    // Presses the cell's middle with the given button.
    void Press(int Column, int Row, Qt::MouseButton Button = Qt::LeftButton)
    {
        // Cells are separated by a one-pixel gap, so the pitch is the cell size plus 1. At width
        // 6, column 5 and row 7 give x = 5 * 11 + 5 = 60 and y = 7 * 13 + 6 = 97.
        Window->LcdPage->PressGridCell(Button,
            Column * (Window->LcdPage->CellWidth() + 1) + Window->LcdPage->CellWidth() / 2,
            Row * (Window->LcdPage->CellHeight() + 1) + Window->LcdPage->CellHeight() / 2);
    }
    bool CellShownSet(int Column, int Row)
    {
        // The sample lies one pixel inside the cell's top-left corner, clear of the gap, so it
        // reads the cell's own colour at every tested width.
        const int X = Column * (Window->LcdPage->CellWidth() + 1) + 1;
        const int Y = Row * (Window->LcdPage->CellHeight() + 1) + 1;
        return LcdUi->Image->Canvas().pixelColor(X, Y) == QColor(Qt::black);
    }
    void ChooseCustom() { SetItemIndex(LcdUi->radFontType, 1); }
    QByteArray Export(const QString& Path)
    {
        // The answer has to exist before the click, because the file dialog opens while the click
        // is being handled. A file that cannot be opened yields an empty array, which then fails
        // the caller's comparison.
        TFileDialogAnswer Answer(Path);
        LcdUi->Button11->click();
        EXPECT_EQ(Answer.Title(), "Export Font As Text");
        QFile File(Path);
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }
};

TEST_F(FontGenerator, CellGeometryFollowsTheWidth)
{
    const struct {
        int Width, CellWidth;
    } Cases[] = {{4, 16}, {5, 13}, {6, 10}, {7, 9}, {8, 7}};
    EXPECT_EQ(Window->LcdPage->CellWidth(), 10) << "6 columns at start";
    for (const auto& Case : Cases) {
        // A Qt value control signals only a real change, so another width is set first. Without
        // this, the case of width 6 would not be exercised if the control already stood at 6.
        LcdUi->scrGraphicWidth->setValue(Case.Width == 6 ? 5 : 6);
        LcdUi->scrGraphicWidth->setValue(Case.Width);
        EXPECT_EQ(Window->LcdPage->GridColumns(), Case.Width);
        EXPECT_EQ(Window->LcdPage->CellWidth(), Case.CellWidth) << Case.Width;
        EXPECT_EQ(Window->LcdPage->CellHeight(), 12);
        EXPECT_EQ(LcdUi->Label11->text(), QStringLiteral("Font Width : %1").arg(Case.Width));
        // The last cell is white, the gap after it has the face colour.
        const int Right = (Case.Width - 1) * (Case.CellWidth + 1) + Case.CellWidth - 1;
        // At width 4 the last cell ends at x = 3 * 17 + 15 = 66. The bottom row covers y = 91 to
        // 102, which puts 103 in the gap below it.
        EXPECT_EQ(LcdUi->Image->Canvas().pixelColor(Right, 102), QColor(Qt::white));
        EXPECT_NE(LcdUi->Image->Canvas().pixelColor(Right + 1, 102), QColor(Qt::white));
        EXPECT_NE(LcdUi->Image->Canvas().pixelColor(Right, 103), QColor(Qt::white)) << "the rows span 104 pixels";
    }
}

TEST_F(FontGenerator, PressesSetAndClearCellsAndListTheColumns)
{
    // Raw coordinates check the hit test without the helper: 25 / 11 and 30 / 13 both give 2, so
    // bit 2 of column 2 is set and the list shows 04.
    Window->LcdPage->PressGridCell(Qt::LeftButton, 25, 30);
    EXPECT_EQ(Listed(), (QStringList{"00", "00", "04", "00", "00", "00"}));
    EXPECT_TRUE(CellShownSet(2, 2));
    for (int Row = 0; Row < 8; ++Row)
        Press(0, Row);
    // Row 7 is the top bit, hence 80, while the eight presses before it fill column 0 to FF.
    Press(1, 7);
    EXPECT_EQ(Listed().mid(0, 2), (QStringList{"FF", "80"}));
    Press(2, 2, Qt::RightButton);
    EXPECT_FALSE(CellShownSet(2, 2));
    Press(1, 0, Qt::MiddleButton);
    EXPECT_EQ(Listed().mid(0, 3), (QStringList{"FF", "80", "00"})) << "a middle press changes no cell";
    // Beside the grid: no cell, nothing listed anew.
    LcdUi->ListBox1->clear();
    // Six columns span 66 pixels and eight rows 104, so x = 68 falls in column 6 and y = 106 in
    // row 8, each one past the end. ShowGridPosition still reports these outside indices.
    Window->LcdPage->PressGridCell(Qt::LeftButton, 68, 50);
    Window->LcdPage->PressGridCell(Qt::LeftButton, 10, 106);
    EXPECT_EQ(LcdUi->ListBox1->count(), 0);
    Window->LcdPage->ShowGridPosition(68, 106);
    EXPECT_EQ(LcdUi->labX->text(), "X : 6");
    EXPECT_EQ(LcdUi->labY->text(), "Y : 8");
}

TEST_F(FontGenerator, TheCharacterBarLoadsTheSelectedFontsGlyph)
{
    LcdUi->scrCharacter->setValue(65);
    EXPECT_EQ(LcdUi->Label10->text(), "Char : 0x41 (65) : A");
    // The first column of the A is 0x7E, which is bits 1 to 6, so rows 0 and 7 stay clear.
    for (int Row = 0; Row < 8; ++Row)
        EXPECT_EQ(CellShownSet(0, Row), Row >= 1 && Row <= 6) << Row;
    EXPECT_EQ(Window->LcdPage->GridCell(0, 1), true);
    EXPECT_EQ(LcdUi->ListBox1->count(), 0) << "the list changes only on a press";
}

TEST_F(FontGenerator, CustomPressesStoreTheWholeGridAtTheCharactersOffset)
{
    LcdUi->scrCharacter->setValue(65); // the built-in A
    ChooseCustom();
    EXPECT_TRUE(CellShownSet(0, 1)) << "choosing Custom keeps the grid";
    Press(5, 7);
    // Character 65 at width 6 occupies bytes 390 to 395. Only the last byte comes from the press
    // (row 7 gives 0x80); the other five are the built-in glyph, which shows that a press stores
    // the whole grid and not just the touched column.
    const std::vector<uint8_t> Stored(Window->LcdPage->Font().begin() + 390, Window->LcdPage->Font().begin() + 396);
    EXPECT_EQ(Stored, (std::vector<uint8_t>{0x7E, 0x11, 0x11, 0x11, 0x7E, 0x80}));

    LcdUi->scrGraphicWidth->setValue(5);
    EXPECT_FALSE(CellShownSet(0, 1)) << "a new width empties the grid";
    Press(0, 0);
    EXPECT_EQ(Window->LcdPage->Font()[325], 0x01) << "character 65 at width 5 starts at byte 325";
    LcdUi->scrGraphicWidth->setValue(8);
    LcdUi->scrCharacter->setValue(127);
    Press(7, 7);
    // This is byte 1023, the last one that 128 characters of 8 columns need.
    EXPECT_EQ(Window->LcdPage->Font()[127 * 8 + 7], 0x80) << "the store has room at width 8";

    SetItemIndex(LcdUi->radFontType, 0);
    EXPECT_EQ(Window->LcdPage->GridColumns(), 6) << "Internal empties the grid at width 6";
}

TEST_F(FontGenerator, ShowFontFillsTheModelsRamFrom32To96)
{
    Sim.PageShown(TSimulatedBench::TDevice::Lcd);
    LcdUi->Button1->click();
    // The same click is observed twice: first by the probe, which counts the frames, then by the
    // LCD model, whose RAM is read after PageShown is called again.
    Sim.Bench.Plug(&Probe);
    LcdUi->Button7->click();
    EXPECT_EQ(Probe.Frames.size(), 65u);
    size_t Bytes = 0;
    for (const auto& Frame : Probe.Frames)
        Bytes += Frame.Bytes.size();
    // Codes 32 to 96 inclusive are 65 glyphs of 6 bytes each.
    EXPECT_EQ(Bytes, 390u);

    Sim.PageShown(TSimulatedBench::TDevice::Lcd);
    LcdUi->Button1->click();
    LcdUi->btnClearDisplay->click();
    LcdUi->Button7->click();
    // Banks 0..3 hold 14 glyphs each, bank 4 the first 9 columns' worth.
    for (int Glyph = 0; Glyph < 65; ++Glyph)
        for (int Column = 0; Column < 6; ++Column) {
            const int Index = Glyph * 6 + Column;
            EXPECT_EQ(Sim.Lcd.Ram()[size_t(Index)], Font6x8[size_t((32 + Glyph) * 6 + Column)]) << Glyph;
        }
    // The last glyph ends at byte 389. The display was cleared beforehand, so a non-zero value
    // here would mean that the output ran on too far.
    EXPECT_EQ(Sim.Lcd.Ram()[390], 0);
}

TEST_F(FontGenerator, SendTextSendsOneFramePerCharacter)
{
    LcdUi->Button1->click();
    Sim.Bench.Plug(&Probe);
    // Clicking before any text has been entered must send nothing at all.
    LcdUi->Button12->click();
    EXPECT_TRUE(Probe.Frames.empty());
    LcdUi->Edit1->setText("AB");
    LcdUi->Button12->click();
    ASSERT_EQ(Probe.Frames.size(), 2u);
    EXPECT_EQ(Probe.FrameTexts()[0], "CE0 D/C1 7E 11 11 11 7E 00 CE1");
    LcdUi->Edit1->setText(QString(QChar(0xE9)));
    LcdUi->Button12->click();
    // The probe is not cleared between clicks, so the frames of A and B keep indices 0 and 1 and
    // this character, code 233, comes third.
    EXPECT_EQ(Probe.FrameTexts()[2], "CE0 D/C1 00 00 00 00 00 00 CE1") << "codes above 127 are blank";
}

TEST_F(FontGenerator, ExportWritesTheCustomFontLineByLine)
{
    QTemporaryDir Folder;
    const QByteArray Fresh = Export(Folder.filePath("fresh.txt"));
    // Each of the 128 characters gets one line, with as many bytes as the font is wide.
    EXPECT_EQ(Fresh.count("\r\n"), 128);
    EXPECT_TRUE(Fresh.startsWith(".db   0x00, 0x00, 0x00, 0x00, 0x00, 0x00   ; \r\n"));

    LcdUi->scrCharacter->setValue(65);
    ChooseCustom();
    // Column 5 of the A is 0x00, so clearing a cell there alters no bit but still triggers the
    // store.
    Press(5, 0, Qt::RightButton); // stores the A as it is
    const QByteArray Six = Export(Folder.filePath("six.txt"));
    QFile Fixture(QStringLiteral(KORVANE_FIXTURES "/font-export-a.txt"));
    ASSERT_TRUE(Fixture.open(QIODevice::ReadOnly));
    EXPECT_EQ(Six, Fixture.readAll());

    LcdUi->scrGraphicWidth->setValue(4);
    const QByteArray Four = Export(Folder.filePath("four.txt"));
    // Splitting at the line feed leaves the carriage return at the end of each piece. Four values
    // on the line show that the export follows the current width.
    EXPECT_EQ(Four.split('\n').at(7), ".db   0x00, 0x00, 0x00, 0x00   ; \r");
    EXPECT_EQ(Four.count("\r\n"), 128);
}

} // namespace
