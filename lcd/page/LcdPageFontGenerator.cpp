// "Nokia" page: the font generator.
#include "LcdPage.h"
#include "ui_LcdPage.h"

#include "widgets/ImageView.h"
#include "widgets/RadioGroup.h"

#include "lcd/Character.h"
#include "lcd/LcdController.h"

#include <QPainter>

namespace {
constexpr int InternalFont = 0;
constexpr int CustomFontItem = 1;
} // namespace

void TLcdPage::InitFontGrid(TImageView* Image, int Columns, int Rows)
{
    CellGapX = 1;
    CellGapY = 1;
    FontGridColumns = Columns;
    GridRows = Rows;
    GridCellWidth = Image->width() / Columns - CellGapX;
    GridCellHeight = Image->height() / Rows - CellGapY;
    Image->Canvas().fill(palette().color(QPalette::Window));
    for (int Column = 0; Column < Columns; ++Column)
        for (int Row = 0; Row < Rows; ++Row)
            DrawGridCell(Image, Column, Row, false);
    for (auto& Column : FontGrid)
        for (uint8_t& Cell : Column)
            Cell = 0;
    // The keyboard moves from cell to cell, starting in the top-left one.
    Image->SetKeyCursor(
        QPoint(GridCellWidth / 2, GridCellHeight / 2), QSize(GridCellWidth + CellGapX, GridCellHeight + CellGapY));
    Image->update();
}

void TLcdPage::DrawGridCell(TImageView* Image, int Column, int Row, bool Set)
{
    QPainter(&Image->Canvas())
        .fillRect(Column * (GridCellWidth + CellGapX), Row * (GridCellHeight + CellGapY), GridCellWidth, GridCellHeight,
            Set ? Qt::black : Qt::white);
    Image->update();
}

uint8_t TLcdPage::SelectedFontColumn(int Code, int Column) const
{
    if (ItemIndex(ui->radFontType) == CustomFontItem)
        return FontColumn(CustomFont.data(), CustomFont.size(), Code, FontGridColumns, Column);
    return FontColumn(Font6x8.data(), Font6x8.size(), Code, FontGridColumns, Column);
}

void TLcdPage::PressGridCell(Qt::MouseButton Button, int X, int Y)
{
    const int Column = X / (GridCellWidth + CellGapX);
    const int Row = Y / (GridCellHeight + CellGapY);
    // A press beside the grid names no cell: nothing changes.
    if (X < 0 || Y < 0 || Column >= FontGridColumns || Row >= GridRows)
        return;
    if (Button == Qt::LeftButton || Button == Qt::RightButton) {
        const bool Set = Button == Qt::LeftButton;
        DrawGridCell(ui->Image, Column, Row, Set);
        FontGrid[Column][Row] = Set ? 1 : 0;
    }
    ComputeGlyph();
}

void TLcdPage::ShowGridPosition(int X, int Y)
{
    ui->labX->setText(QStringLiteral("X : %1").arg(X / (GridCellWidth + CellGapX)));
    ui->labY->setText(QStringLiteral("Y : %1").arg(Y / (GridCellHeight + CellGapY)));
}

void TLcdPage::ComputeGlyph()
{
    ui->ListBox1->clear();
    const int Code = ui->scrCharacter->value();
    for (int Column = 0; Column < FontGridColumns; ++Column) {
        uint8_t Byte = 0;
        for (int Row = 0; Row < 8; ++Row)
            if (FontGrid[Column][Row])
                Byte |= static_cast<uint8_t>(1u << Row);
        ui->ListBox1->addItem(QStringLiteral("%1").arg(Byte, 2, 16, QLatin1Char('0')).toUpper());
        if (ItemIndex(ui->radFontType) == CustomFontItem)
            CustomFont[static_cast<size_t>(Code * FontGridColumns + Column)] = Byte;
    }
}

void TLcdPage::ShowCharacter()
{
    const int Code = ui->scrCharacter->value();
    const QString Hex = QStringLiteral("%1").arg(Code, 2, 16, QLatin1Char('0')).toUpper();
    ui->Label10->setText(
        QStringLiteral("Char : 0x%1 (%2) : %3").arg(Hex).arg(Code).arg(QChar::fromLatin1(static_cast<char>(Code))));
    for (int Column = 0; Column < FontGridColumns; ++Column) {
        const uint8_t Byte = SelectedFontColumn(Code, Column);
        for (int Row = 0; Row < 8; ++Row) {
            const bool Set = (Byte >> Row) & 1;
            DrawGridCell(ui->Image, Column, Row, Set);
            FontGrid[Column][Row] = Set ? 1 : 0;
        }
    }
}

void TLcdPage::ChangeFontWidth()
{
    InitFontGrid(ui->Image, ui->scrGraphicWidth->value(), 8);
    ui->Label11->setText(QStringLiteral("Font Width : %1").arg(ui->scrGraphicWidth->value()));
}

void TLcdPage::ChangeFontType()
{
    if (ItemIndex(ui->radFontType) == InternalFont)
        InitFontGrid(ui->Image, 6, 8);
}

void TLcdPage::LcdSendChar(uint8_t Code)
{
    uint8_t Glyph[8];
    for (int Column = 0; Column < FontGridColumns; ++Column)
        Glyph[Column] = SelectedFontColumn(Code, Column);
    LcdSendData(Session, Glyph, FontGridColumns);
}

void TLcdPage::LcdSendText(const std::string& Text)
{
    for (const char C : Text)
        LcdSendChar(static_cast<uint8_t>(C));
}

void TLcdPage::ShowFontOnLcd()
{
    for (int Code = 32; Code <= 96; ++Code)
        LcdSendChar(static_cast<uint8_t>(Code));
}

void TLcdPage::SendTextToLcd()
{
    LcdSendText(ui->Edit1->text().toLatin1().toStdString());
}

void TLcdPage::ExportFont()
{
    const QString Path = ChosenFile(Dialogs.SaveAs, QStringLiteral("Export Font As Text"),
        QStringLiteral("Text File (*.txt)"), QStringLiteral("txt"));
    if (Path.isEmpty())
        return;
    WriteWholeFile(Path, QByteArray::fromStdString(FontExportText(CustomFont, FontGridColumns)));
}
