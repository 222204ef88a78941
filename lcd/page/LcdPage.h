#pragma once

#include "lcd/FontGenerator.h"
#include "lcd/NokiaGraphicFunctions.h"
#include "widgets/FileChoice.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

namespace Ui {
class TLcdPage;
}
class TImageView;
class TSession;

// The "Nokia" page: the LCD controller and its settings with a preview of the
// frame buffer, the graphic converter and the font generator.
class TLcdPage final : public QWidget {
    Q_OBJECT

public:
    TLcdPage(TSession& Session, TFileDialogs Dialogs, QWidget* Parent = nullptr);
    ~TLcdPage() override;

    std::unique_ptr<Ui::TLcdPage> ui;

    const TLcdBuffer& FrameBuffer() const { return LcdBuffer; }
    // Where the preview's arrow cursor was last drawn into the frame buffer.
    uint8_t CursorX() const { return PreviewCursorX; }
    uint8_t CursorY() const { return PreviewCursorY; }
    const TCustomFont& Font() const { return CustomFont; }
    int GridColumns() const { return FontGridColumns; }
    bool GridCell(int Column, int Row) const { return FontGrid[Column][Row] != 0; }
    // A cell's size on the grid image, in pixels.
    int CellWidth() const { return GridCellWidth; }
    int CellHeight() const { return GridCellHeight; }

    // Mouse actions on the preview and on the font grid, in image coordinates.
    void MovePreviewCursor(int X, int Y);
    void PressGridCell(Qt::MouseButton Button, int X, int Y);
    void ShowGridPosition(int X, int Y);

private:
    void ConnectControls();

    // Controller, settings and preview.
    void InitLcd();
    void ClearDisplay();
    void SendContrast();
    void SendTemperatureCoefficient();
    void SendVop();
    void SendDisplayMode();
    void SendRaisedButton();
    void SendPressedButton();
    void SendInvertedBox();
    void PreviewNextButton();

    // Graphic converter.
    void LoadPicture();
    void ClearPicture();
    void TransferPicture();
    void ExportPicture();

    // Font generator.
    void InitFontGrid(TImageView* Image, int Columns, int Rows);
    void DrawGridCell(TImageView* Image, int Column, int Row, bool Set);
    uint8_t SelectedFontColumn(int Code, int Column) const;
    void LcdSendChar(uint8_t Code);
    void LcdSendText(const std::string& Text);
    void ShowFontOnLcd();
    void SendTextToLcd();
    void ExportFont();
    void ComputeGlyph();
    void ShowCharacter();
    void ChangeFontWidth();
    void ChangeFontType();

    TSession& Session;
    TFileDialogs Dialogs;
    TLcdBuffer LcdBuffer{};
    uint8_t PreviewCursorX = 0;
    uint8_t PreviewCursorY = 0;
    // The font editor's grid: cell geometry and state, [column][row].
    int32_t CellGapX = 1;
    int32_t CellGapY = 1;
    int32_t FontGridColumns = 6;
    int32_t GridRows = 8;
    int32_t GridCellWidth = 0;
    int32_t GridCellHeight = 0;
    uint8_t FontGrid[8][8] = {};
    TCustomFont CustomFont{};
};
