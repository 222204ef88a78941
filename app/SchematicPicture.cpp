/*
 * Paints the wiring diagram into an image with fixed pixel coordinates. Every vertical position
 * comes from RowY, so the chip outline, pin labels, wires and side brackets move together when the
 * row constants change. Rows supplies the eight signal rows; the two control pins are drawn
 * separately below them. Text is drawn, so a QGuiApplication must exist before the call.
 */
#include "SchematicPicture.h"

#include <QFont>
#include <QPainter>

namespace {

constexpr int Width = 400;
constexpr int Height = 213;
constexpr int RowHeight = 17;
constexpr int FirstRow = 30;
constexpr int ChipLeft = 160;
constexpr int ChipRight = 240;
constexpr int LeftWireEnd = 110;
constexpr int RightWireEnd = 290;

struct TRow {
    const char* Left;
    const char* PinA;
    const char* PinB;
    const char* Right;
};

// The order matters: the captions at the end group these rows by index, 0 to 4 and 5 to 7. An
// empty Left marks an input with no wire.
const TRow Rows[] = {
    {"D0 (pin 2)", "A1, 2", "B1, 18", "SCL (Clock)"},
    {"D1 (pin 3)", "A2, 3", "B2, 17", "SI (Serial In)"},
    {"D2 (pin 4)", "A3, 4", "B3, 16", "RES (Reset)"},
    {"D3 (pin 5)", "A4, 5", "B4, 15", "CE (Chip Enable)"},
    {"D4 (pin 6)", "A5, 6", "B5, 14", "D/C, BSynch"},
    {"SO (Serial Out)", "A6, 7", "B6, 13", "ACK (10)"},
    {"DREQ", "A7, 8", "B7, 12", "Paper Out (12)"},
    {"", "A8, 9", "B8, 11", "Select (13)"},
};

// Gives the middle line of a row, not its top: row 0 is at 30 and row 9 at 30 + 9 * 17 = 183.
int RowY(int Row)
{
    return FirstRow + Row * RowHeight;
}

// A group caption written upwards, with a bracket line on the side of the rows.
void SideCaption(QPainter& Paint, int X, int LineX, int FromRow, int ToRow, const char* Text)
{
    // Rows 0 to 4 give 24 to 104 and rows 5 to 7 start at 109, so neighbouring brackets stay 5
    // pixels apart.
    const int Top = RowY(FromRow) - RowHeight / 2 + 2;
    const int Bottom = RowY(ToRow) + RowHeight / 2 - 2;
    Paint.drawLine(LineX, Top, LineX, Bottom);
    // Save and restore keep the small font and the rotation from leaking into later drawing.
    Paint.save();
    QFont Small = Paint.font();
    Small.setPixelSize(9);
    Paint.setFont(Small);
    // The origin moves to the bracket's middle before the turn, so a rectangle centred on 0, 0
    // centres the text there and its 120 pixels run vertically.
    Paint.translate(X, (Top + Bottom) / 2);
    Paint.rotate(-90);
    Paint.drawText(QRect(-60, -7, 120, 14), Qt::AlignCenter, QString::fromLatin1(Text));
    Paint.restore();
}

} // namespace

QImage SchematicPicture()
{
    QImage Picture(Width, Height, QImage::Format_RGB32);
    Picture.fill(Qt::black);
    QPainter Paint(&Picture);
    Paint.setPen(Qt::white);
    QFont Face;
    Face.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    // A size in pixels, not points, keeps the text fitting its boxes whatever the screen's
    // resolution.
    Face.setPixelSize(10);
    Paint.setFont(Face);

    // Comes to 17, just below the chip's name, which takes up 2 to 14.
    const int ChipTop = RowY(0) - RowHeight + 4;
    const int ChipBottom = RowY(9) + 8;
    Paint.drawRect(ChipLeft, ChipTop, ChipRight - ChipLeft, ChipBottom - ChipTop);
    Paint.drawText(QRect(ChipLeft, 2, ChipRight - ChipLeft, 12), Qt::AlignCenter, QStringLiteral("IC1 74LVC245"));

    const int Count = static_cast<int>(std::size(Rows));
    for (int Row = 0; Row < Count; ++Row) {
        const int Y = RowY(Row);
        const TRow& R = Rows[Row];
        Paint.drawText(QRect(ChipLeft + 3, Y - 6, 40, 12), Qt::AlignLeft | Qt::AlignVCenter, R.PinA);
        Paint.drawText(QRect(ChipRight - 43, Y - 6, 40, 12), Qt::AlignRight | Qt::AlignVCenter, R.PinB);
        Paint.drawLine(ChipRight, Y, RightWireEnd, Y);
        Paint.drawText(QRect(RightWireEnd + 4, Y - 6, 85, 12), Qt::AlignLeft | Qt::AlignVCenter, R.Right);
        if (*R.Left) {
            Paint.drawLine(LeftWireEnd, Y, ChipLeft, Y);
            Paint.drawText(QRect(20, Y - 6, LeftWireEnd - 24, 12), Qt::AlignRight | Qt::AlignVCenter, R.Left);
        } else {
            // The spare input carries no signal: a short stub with a cross.
            Paint.drawLine(ChipLeft - 20, Y, ChipLeft, Y);
            Paint.drawLine(ChipLeft - 24, Y - 4, ChipLeft - 16, Y + 4);
            Paint.drawLine(ChipLeft - 24, Y + 4, ChipLeft - 16, Y - 4);
        }
    }

    // Direction pin to VCC, enable pin (active low, with its circle) to GND.
    const int Vcc = RowY(8);
    const int Gnd = RowY(9);
    Paint.drawText(QRect(ChipLeft + 3, Vcc - 6, 40, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("DIR, 1"));
    Paint.drawLine(LeftWireEnd, Vcc, ChipLeft, Vcc);
    Paint.drawText(QRect(20, Vcc - 6, LeftWireEnd - 24, 12), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("VCC"));
    Paint.drawText(QRect(ChipLeft + 3, Gnd - 6, 40, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("G, 19"));
    // The circle spans 153 to 159, so the wire below stops at ChipLeft - 7 = 153 and does not
    // cross it.
    Paint.drawEllipse(QPoint(ChipLeft - 4, Gnd), 3, 3);
    Paint.drawLine(LeftWireEnd, Gnd, ChipLeft - 7, Gnd);
    Paint.drawText(QRect(20, Gnd - 6, LeftWireEnd - 24, 12), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("GND"));

    SideCaption(Paint, 8, 17, 0, 4, "Parallel Port");
    SideCaption(Paint, 8, 17, 5, 7, "Inputs");
    // Mirrors the left side; the line at 383 clears the right-hand labels, which end at 379.
    SideCaption(Paint, Width - 8, Width - 17, 0, 4, "Outputs");
    SideCaption(Paint, Width - 8, Width - 17, 5, 7, "Parallel Port");
    return Picture;
}
