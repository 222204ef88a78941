#include "HexView.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>

THexView::THexView(const std::vector<uint8_t>& Bytes, QWidget* Parent)
    : QAbstractScrollArea(Parent)
    , Bytes(Bytes)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    UpdateScrollRange();
}

namespace {
constexpr int TextMargin = 4;
constexpr int RowChoices[] = {16, 8, 4};
} // namespace

int THexView::RowCount() const
{
    return static_cast<int>((Bytes.size() + RowBytes - 1) / RowBytes);
}

// Offset, two blanks, three characters a byte, a blank and one a byte.
int THexView::RowWidth(int Count) const
{
    return 2 * TextMargin + fontMetrics().horizontalAdvance(QLatin1Char('0')) * (6 + 2 + 4 * Count + 1);
}

QSize THexView::minimumSizeHint() const
{
    return {RowWidth(RowChoices[std::size(RowChoices) - 1]) + verticalScrollBar()->sizeHint().width(),
        4 * RowHeight()};
}

int THexView::RowHeight() const
{
    return fontMetrics().height();
}

QString THexView::RowText(int Row) const
{
    const size_t First = size_t(Row) * size_t(RowBytes);
    QString Hex;
    QString Text;
    for (size_t I = First; I < std::min(Bytes.size(), First + size_t(RowBytes)); ++I) {
        Hex += QStringLiteral("%1 ").arg(Bytes[I], 2, 16, QLatin1Char('0')).toUpper();
        Text += (Bytes[I] >= 0x20 && Bytes[I] < 0x7F) ? QChar(Bytes[I]) : QChar('.');
    }
    return QStringLiteral("%1  %2 %3").arg(First, 6, 16, QLatin1Char('0')).toUpper().arg(Hex, Text);
}

void THexView::BytesChanged()
{
    UpdateScrollRange();
    viewport()->update();
}

void THexView::UpdateScrollRange()
{
    const int Visible = viewport()->height() / std::max(1, RowHeight());
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - Visible));
    verticalScrollBar()->setPageStep(Visible);
}

void THexView::resizeEvent(QResizeEvent* Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    RowBytes = RowChoices[std::size(RowChoices) - 1];
    for (const int Count : RowChoices)
        if (RowWidth(Count) <= viewport()->width()) {
            RowBytes = Count;
            break;
        }
    UpdateScrollRange();
}

void THexView::paintEvent(QPaintEvent*)
{
    QPainter Paint(viewport());
    Paint.fillRect(viewport()->rect(), palette().base());
    Paint.setPen(palette().text().color());
    const int Height = RowHeight();
    const int First = verticalScrollBar()->value();
    for (int Y = 0, Row = First; Y < viewport()->height() && Row < RowCount(); Y += Height, ++Row)
        Paint.drawText(TextMargin, Y + fontMetrics().ascent(), RowText(Row));
}
