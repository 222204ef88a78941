/*
 * Paints a byte array that its owner keeps and turns keys and mouse into cursor moves, selections
 * and edits. Bytes is held by reference, so the owner must call BytesChanged after altering it.
 * Moves go through MoveCursor, which settles selection, scrolling and the accessible description
 * together; typing and pasting write through Writable, mark the byte known in Edited and then move
 * on. resizeEvent picks RowBytes, on which the row count, the scroll range and the column
 * positions depend. Painting and ByteAt share HexX and TextX, so a click lands on the byte drawn
 * there.
 */
#include "HexView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>

#include <algorithm>

namespace {
constexpr int TextMargin = 4;
// Widest first, because resizeEvent takes the first that fits; the last is the fallback and sets
// the minimum width.
constexpr int RowChoices[] = {16, 8, 4};
// Two blanks after the offset, three characters a byte, one before the text.
constexpr int AfterOffset = 2;
constexpr int HexCell = 3;

int HexDigit(QChar Typed)
{
    // The position in the string is the digit's value: "b" is raised to "B" and gives 11, and a
    // character not in it gives -1.
    const int Value = QStringLiteral("0123456789ABCDEF").indexOf(Typed.toUpper());
    return Typed.isNull() ? -1 : Value;
}
} // namespace

THexView::THexView(const std::vector<uint8_t>& Bytes, QWidget* Parent)
    : QAbstractScrollArea(Parent)
    , Bytes(Bytes)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    UpdateScrollRange();
}

int THexView::RowCount() const
{
    // Rounds up, so a part-filled last row counts: 17 bytes at 16 a row give (17 + 15) / 16 = 2.
    // An empty array has no rows.
    return static_cast<int>((Bytes.size() + RowBytes - 1) / RowBytes);
}

int THexView::CharWidth() const
{
    return fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

// Six digits, more where the array reaches past 16 MiB.
int THexView::AddressDigits() const
{
    // Six digits reach offset FFFFFF, so an array of exactly 16 MiB still fits and one byte more
    // asks for a seventh. The bound of 16 keeps the shift below 64 bits.
    int Digits = 6;
    while (Digits < 16 && Bytes.size() > (size_t(1) << (4 * Digits)))
        ++Digits;
    return Digits;
}

int THexView::RowWidth(int Count) const
{
    // Each byte takes three characters in hex and one as text, and one blank parts the columns:
    // with six digits, 16 bytes need 6 + 2 + 64 + 1 = 73 characters plus both margins.
    return 2 * TextMargin + CharWidth() * (AddressDigits() + AfterOffset + (HexCell + 1) * Count + 1);
}

int THexView::HexX(int Column) const
{
    return TextMargin + CharWidth() * (AddressDigits() + AfterOffset + HexCell * Column);
}

int THexView::TextX(int Column) const
{
    // Depends on RowBytes, so the text column moves when the row length does: with six digits and
    // 16 bytes it starts at character 6 + 2 + 48 + 1 = 57.
    return TextMargin + CharWidth() * (AddressDigits() + AfterOffset + HexCell * RowBytes + 1 + Column);
}

QSize THexView::minimumSizeHint() const
{
    return {RowWidth(RowChoices[std::size(RowChoices) - 1]) + verticalScrollBar()->sizeHint().width(), 4 * RowHeight()};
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
    // A last row stops at the array's end; a row past the end gives its offset alone.
    for (size_t I = First; I < std::min(Bytes.size(), First + size_t(RowBytes)); ++I) {
        if (!Known(I)) {
            Hex += QStringLiteral("-- ");
            Text += QLatin1Char(' ');
            continue;
        }
        Hex += QStringLiteral("%1 ").arg(Bytes[I], 2, 16, QLatin1Char('0')).toUpper();
        Text += (Bytes[I] >= 0x20 && Bytes[I] < 0x7F) ? QChar(Bytes[I]) : QChar('.');
    }
    // The offset goes in first and is raised to upper case before the text joins, which keeps its
    // own case. Hex and Text go in by one call, so a "%2" among the shown bytes is not taken for a
    // place marker.
    return QStringLiteral("%1  %2 %3").arg(First, AddressDigits(), 16, QLatin1Char('0')).toUpper().arg(Hex, Text);
}

void THexView::BytesChanged()
{
    // Other methods index Bytes by CursorAt without a further check, so it must be pulled back
    // when the array shrinks. With an empty array it rests at 0 and those methods return early.
    CursorAt = std::min(CursorAt, Bytes.empty() ? 0 : Bytes.size() - 1);
    Anchor = std::min(Anchor, CursorAt);
    UpdateScrollRange();
    viewport()->update();
}

void THexView::SetWritable(std::vector<uint8_t>* NewWritable)
{
    // TypeOver and Paste take their bounds from Bytes but write through this pointer, so another,
    // shorter array would be overrun.
    Writable = NewWritable;
}

void THexView::SetKnown(std::vector<bool>* NewKnown)
{
    // The pointer is kept, not the contents: the vector must outlive its use here, and later edits
    // set flags in the owner's copy.
    KnownBytes = NewKnown;
    viewport()->update();
    SayWhereTheCursorIs();
}

void THexView::SetBaseline(const std::vector<uint8_t>* NewBaseline, const std::vector<bool>* NewWhere)
{
    // Both pointers are kept, and marking needs both; passing nullptr for either turns it off.
    Baseline = NewBaseline;
    BaselineWhere = NewWhere;
    viewport()->update();
}

bool THexView::Marked(size_t Index) const
{
    // The size checks come before the lookups, so an index beyond any of the arrays is simply not
    // marked. A byte not known is never marked, as it has no value to compare.
    return Baseline && BaselineWhere && Index < Baseline->size() && Index < Bytes.size() && Known(Index)
        && Index < BaselineWhere->size() && (*BaselineWhere)[Index] && (*Baseline)[Index] != Bytes[Index];
}

size_t THexView::SelectionStart() const
{
    return Selecting ? std::min(Anchor, CursorAt) : CursorAt;
}

size_t THexView::SelectionLength() const
{
    // Both ends belong to the selection, hence the 1: Anchor 5 and cursor 3 give start 3 and
    // length 3.
    return Selecting ? std::max(Anchor, CursorAt) - std::min(Anchor, CursorAt) + 1 : 0;
}

void THexView::Select(size_t From, size_t Count)
{
    if (Bytes.empty())
        return;
    From = std::min(From, Bytes.size() - 1);
    // Cut at the array's end: with 10 bytes, Select(8, 5) keeps two, leaving Anchor at 8 and the
    // cursor at 9.
    Count = std::min(Count, Bytes.size() - From);
    Anchor = From;
    // Set before the move, so that MoveCursor keeps this Anchor and does not put it at the old
    // cursor.
    Selecting = Count > 0;
    MoveCursor(Count > 0 ? From + Count - 1 : From, Selecting);
    // MoveCursor has brought the end into view; this comes second so that the start wins when the
    // selection is taller than the view.
    EnsureVisible(From);
}

void THexView::UpdateScrollRange()
{
    const int Visible = viewport()->height() / std::max(1, RowHeight());
    // The bar's value is the top row: 100 rows with 20 in view allow 0 to 80. The page step below
    // also serves EnsureVisible and the page keys.
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - Visible));
    verticalScrollBar()->setPageStep(Visible);
}

void THexView::resizeEvent(QResizeEvent* Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    // The narrowest choice stands when none fits. RowBytes has to be settled before the scroll
    // range, which is counted in rows.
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
    const int Height = RowHeight();
    const int Char = CharWidth();
    const int Ascent = fontMetrics().ascent();
    const size_t SelFrom = SelectionStart();
    // Without a selection the length is 0, so the range is empty and no byte counts as selected.
    const size_t SelTo = SelFrom + SelectionLength();
    const QColor MarkColour(0xC0, 0x00, 0x00);
    const QColor UnknownColour = palette().color(QPalette::Disabled, QPalette::Text);
    const int First = verticalScrollBar()->value();
    for (int Y = 0, Row = First; Y < viewport()->height() && Row < RowCount(); Y += Height, ++Row) {
        const size_t RowStart = size_t(Row) * size_t(RowBytes);
        Paint.setPen(palette().text().color());
        Paint.drawText(TextMargin, Y + Ascent,
            QStringLiteral("%1").arg(RowStart, AddressDigits(), 16, QLatin1Char('0')).toUpper());
        for (int Column = 0; Column < RowBytes && RowStart + Column < Bytes.size(); ++Column) {
            const size_t Index = RowStart + size_t(Column);
            const uint8_t Byte = Bytes[Index];
            const QRect HexCellRect(HexX(Column), Y, 2 * Char, Height);
            const QRect TextCellRect(TextX(Column), Y, Char, Height);
            const bool Selected = Index >= SelFrom && Index < SelTo;
            if (Selected) {
                // The highlight covers the blank after the pair too, so neighbouring selected
                // bytes join; the last column has no neighbour to join.
                Paint.fillRect(HexCellRect.adjusted(0, 0, Column + 1 < RowBytes ? Char : 0, 0), palette().highlight());
                Paint.fillRect(TextCellRect, palette().highlight());
            }
            const bool Unknown = !Known(Index);
            // A selected byte takes the highlight's text colour even when unknown or marked, so it
            // stays readable on the highlight.
            Paint.setPen(Selected   ? palette().highlightedText().color()
                    : Unknown       ? UnknownColour
                    : Marked(Index) ? MarkColour
                                    : palette().text().color());
            Paint.drawText(HexCellRect.x(), Y + Ascent,
                Unknown ? QStringLiteral("--") : QStringLiteral("%1").arg(Byte, 2, 16, QLatin1Char('0')).toUpper());
            if (!Unknown)
                Paint.drawText(
                    TextCellRect.x(), Y + Ascent, QString((Byte >= 0x20 && Byte < 0x7F) ? QChar(Byte) : QChar('.')));
            if (Index == CursorAt && hasFocus()) {
                Paint.setPen(palette().text().color());
                // The frame shows where typing goes: the text character, or the one hex digit that
                // is next, left for the first and right for the second.
                const QRect Active = InText
                    ? TextCellRect
                    : HexCellRect.adjusted(SecondNibble ? Char : 0, 0, SecondNibble ? 0 : -Char, 0);
                Paint.drawRect(Active.adjusted(0, 0, -1, -1));
            }
        }
    }
}

bool THexView::ByteAt(const QPoint& Point, size_t& Index, bool& Text) const
{
    if (Bytes.empty())
        return false;
    // Point is in viewport coordinates, so the top row is added: with row 2 on top, the first line
    // and column 5 at 16 a row give byte 2 * 16 + 5 = 37.
    const int Row = verticalScrollBar()->value() + Point.y() / std::max(1, RowHeight());
    const int Char = CharWidth();
    int Column = -1;
    Text = Point.x() >= TextX(0);
    if (Text)
        Column = (Point.x() - TextX(0)) / Char;
    else if (Point.x() >= HexX(0))
        Column = (Point.x() - HexX(0)) / (HexCell * Char);
    // Column is still -1 over the offsets, which hold no byte; Row can fall below 0 when a drag
    // leaves the top.
    if (Column < 0 || Row < 0)
        return false;
    // Points to the right of a row, or in the blank before the text, count as its last column, and
    // points below the data as the last byte, so a drag outside still selects.
    Column = std::min(Column, RowBytes - 1);
    Index = std::min(size_t(Row) * size_t(RowBytes) + size_t(Column), Bytes.size() - 1);
    return true;
}

void THexView::MoveCursor(size_t Index, bool Extend)
{
    if (Bytes.empty())
        return;
    // A plain move drops the selection. The first extending move fixes Anchor at the old cursor
    // and later ones leave it: from byte 4, Shift+Right twice selects bytes 4 to 6.
    if (!Extend) {
        Anchor = std::min(Index, Bytes.size() - 1);
        Selecting = false;
    } else if (!Selecting) {
        Anchor = CursorAt;
        Selecting = true;
    }
    CursorAt = std::min(Index, Bytes.size() - 1);
    // After a move, typing starts again with the high digit.
    SecondNibble = false;
    EnsureVisible(CursorAt);
    viewport()->update();
    SayWhereTheCursorIs();
}

void THexView::EnsureVisible(size_t Index)
{
    const int Row = static_cast<int>(Index / size_t(RowBytes));
    QScrollBar* Bar = verticalScrollBar();
    // Scrolls no further than needed: with top row 10 and 20 rows in view, row 30 makes the top 30
    // - 20 + 1 = 11.
    if (Row < Bar->value())
        Bar->setValue(Row);
    else if (Row >= Bar->value() + std::max(1, Bar->pageStep()))
        Bar->setValue(Row - std::max(1, Bar->pageStep()) + 1);
}

void THexView::SayWhereTheCursorIs()
{
    if (Bytes.empty())
        return;
    const QString Address = QStringLiteral("%1").arg(CursorAt, AddressDigits(), 16, QLatin1Char('0')).toUpper();
    const QString Value = Known(CursorAt) ? QStringLiteral("%1").arg(Bytes[CursorAt], 2, 16, QLatin1Char('0')).toUpper()
                                          : QStringLiteral("not known");
    setAccessibleDescription(
        QStringLiteral("0x%1: %2%3")
            .arg(Address, Value,
                SelectionLength() > 1 ? QStringLiteral(", %1 bytes selected").arg(SelectionLength()) : QString()));
}

void THexView::TypeOver(const QString& Typed)
{
    if (!Writable || Bytes.empty() || Typed.isEmpty())
        return;
    uint8_t& Byte = (*Writable)[CursorAt];
    if (InText) {
        const QChar Char = Typed.front();
        if (Char.unicode() < 0x20 || Char.unicode() > 0x7E)
            return;
        Byte = static_cast<uint8_t>(Char.unicode());
    } else {
        const int Digit = HexDigit(Typed.front());
        if (Digit < 0)
            return;
        // A byte not known before starts from nothing.
        const uint8_t Before = Known(CursorAt) ? Byte : 0x00;
        // The first digit replaces the high half and the second the low half: over 3C, "A" gives
        // AC and then "5" gives A5. On an unknown byte "A" gives A0.
        Byte = static_cast<uint8_t>(SecondNibble ? (Before & 0xF0) | Digit : (Before & 0x0F) | Digit << 4);
    }
    const size_t At = CursorAt;
    // Must follow the reading of Before, because from here on the byte counts as known.
    Edited(At);
    if (!InText && !SecondNibble) {
        SecondNibble = true;
        viewport()->update();
        SayWhereTheCursorIs();
    } else {
        // On the last byte the cursor stays put, but the move still resets SecondNibble, so the
        // next digit is a high one again.
        MoveCursor(std::min(At + 1, Bytes.size() - 1), false);
    }
}

void THexView::Edited(size_t Index)
{
    if (KnownBytes && Index < KnownBytes->size())
        (*KnownBytes)[Index] = true;
}

bool THexView::Paste(const QString& Text)
{
    if (!Writable || Bytes.empty() || Text.isEmpty())
        return false;
    QByteArray Pasted;
    if (InText) {
        Pasted = Text.toLatin1();
    } else {
        // Checked first because fromHex skips characters that are not hex instead of failing.
        // Pairs may be run together or parted by blanks and commas: "DEAD BE,EF" passes, "DEA"
        // does not.
        static const QRegularExpression HexBytes(QStringLiteral("^\\s*([0-9A-Fa-f]{2}[\\s,]*)+$"));
        if (!HexBytes.match(Text).hasMatch())
            return false;
        Pasted = QByteArray::fromHex(Text.toLatin1());
    }
    const size_t From = CursorAt;
    // Pasting goes over bytes and never lengthens the array: with 10 bytes and the cursor at 8,
    // four pasted bytes write two, and the cursor ends at 9.
    const size_t Count = std::min(size_t(Pasted.size()), Bytes.size() - From);
    for (size_t I = 0; I < Count; ++I) {
        (*Writable)[From + I] = static_cast<uint8_t>(Pasted[qsizetype(I)]);
        Edited(From + I);
    }
    MoveCursor(std::min(From + Count, Bytes.size() - 1), false);
    return true;
}

void THexView::keyPressEvent(QKeyEvent* Event)
{
    if (Bytes.empty()) {
        QAbstractScrollArea::keyPressEvent(Event);
        return;
    }
    const bool Extend = Event->modifiers() & Qt::ShiftModifier;
    const bool Control = Event->modifiers() & Qt::ControlModifier;
    const size_t Row = size_t(RowBytes);
    const size_t Page = Row * size_t(std::max(1, verticalScrollBar()->pageStep()));
    const size_t Last = Bytes.size() - 1;
    const size_t At = CursorAt;
    switch (Event->key()) {
    case Qt::Key_Left:
        return MoveCursor(At > 0 ? At - 1 : 0, Extend);
    case Qt::Key_Right:
        return MoveCursor(std::min(At + 1, Last), Extend);
    case Qt::Key_Up:
        // Up and Down stay put when there is no byte straight above or below, which keeps the
        // column.
        return MoveCursor(At >= Row ? At - Row : At, Extend);
    case Qt::Key_Down:
        return MoveCursor(At + Row <= Last ? At + Row : At, Extend);
    case Qt::Key_PageUp:
        // Less than a page from the top, goes to the first row in the same column: 37 at 16 a row
        // becomes 5.
        return MoveCursor(At >= Page ? At - Page : At % Row, Extend);
    case Qt::Key_PageDown:
        return MoveCursor(std::min(At + Page, Last), Extend);
    case Qt::Key_Home:
        return MoveCursor(Control ? 0 : At - At % Row, Extend);
    case Qt::Key_End:
        // The row's last byte, or the array's where the row is short: from 37 at 16 a row, End
        // gives 47.
        return MoveCursor(Control ? Last : std::min(At - At % Row + Row - 1, Last), Extend);
    case Qt::Key_T:
        if (Control) {
            InText = !InText;
            SecondNibble = false;
            viewport()->update();
            return;
        }
        // A plain T is no command and goes on to be typed as text.
        break;
    default:
        break;
    }
    if (Event->matches(QKeySequence::Paste) && Writable) {
        if (!Paste(QApplication::clipboard()->text()))
            QApplication::beep();
        return;
    }
    // Control combinations are left to the base class, so a shortcut does not overwrite a byte.
    if (!Control && Writable && !Event->text().isEmpty()) {
        TypeOver(Event->text());
        return;
    }
    QAbstractScrollArea::keyPressEvent(Event);
}

void THexView::mousePressEvent(QMouseEvent* Event)
{
    size_t Index = 0;
    bool Text = false;
    if (Event->button() != Qt::LeftButton || !ByteAt(Event->position().toPoint(), Index, Text))
        return;
    // Only a press chooses the column; a drag that strays into the other one keeps it.
    InText = Text;
    MoveCursor(Index, Event->modifiers() & Qt::ShiftModifier);
}

void THexView::mouseMoveEvent(QMouseEvent* Event)
{
    size_t Index = 0;
    bool Text = false;
    // Skipping the byte already under the cursor keeps a slight shake during a click from starting
    // a selection.
    if ((Event->buttons() & Qt::LeftButton) && ByteAt(Event->position().toPoint(), Index, Text) && Index != CursorAt)
        MoveCursor(Index, true);
}
