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

int THexView::RowCount() const
{
    return static_cast<int>((Bytes.size() + BytesPerRow - 1) / BytesPerRow);
}

int THexView::RowHeight() const
{
    return fontMetrics().height();
}

QString THexView::RowText(int Row) const
{
    const size_t First = size_t(Row) * BytesPerRow;
    QString Hex;
    QString Text;
    for (size_t I = First; I < std::min(Bytes.size(), First + BytesPerRow); ++I) {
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
        Paint.drawText(4, Y + fontMetrics().ascent(), RowText(Row));
}
