#pragma once

#include <QAbstractScrollArea>

#include <cstdint>
#include <vector>

// A hex dump of a large byte array: 16 bytes a row with offsets and text, or
// 8 or 4 where the view is too narrow for 16, so it never needs scrolling
// sideways; only the rows in view are painted, so megabytes cost nothing.
// A cursor and a selection move over it by mouse and keys (Shift extends);
// made editable, typing goes over the byte at the cursor, in hex or as text
// (the column clicked, or Ctrl+T), and Ctrl+V pastes hex bytes or text there.
// Bytes whose value is not known are shown as such ("--"), until typed or
// pasted; bytes that differ from a baseline are marked.
class THexView final : public QAbstractScrollArea {
public:
    explicit THexView(const std::vector<uint8_t>& Bytes, QWidget* Parent = nullptr);
    // The text of one row, as painted: "000010  FF FF ...  ................".
    QString RowText(int Row) const;
    int BytesPerRow() const { return RowBytes; }
    // The array was changed or resized by its owner.
    void BytesChanged();
    QSize minimumSizeHint() const override;

    // Typing writes into Writable, which must be the array shown; nullptr
    // makes the view read-only again.
    void SetWritable(std::vector<uint8_t>* Writable);
    // Which bytes are known (of the array's size); typing and pasting make
    // them known. nullptr: every byte is.
    void SetKnown(std::vector<bool>* NewKnown);
    bool Known(size_t Index) const { return !KnownBytes || (Index < KnownBytes->size() && (*KnownBytes)[Index]); }
    // Pastes Text at the cursor as the column takes it: hex bytes ("DE AD
    // BE EF") or the text's Latin-1 bytes; false, nothing changed, for text
    // that is no hex bytes, in the hex column.
    bool Paste(const QString& Text);
    // Bytes that differ from Baseline (of the same size) are marked, where
    // Where says the baseline is known.
    void SetBaseline(const std::vector<uint8_t>* NewBaseline, const std::vector<bool>* NewWhere);
    bool Marked(size_t Index) const;

    size_t Cursor() const { return CursorAt; }
    bool InTextColumn() const { return InText; }
    // The selected bytes; none without a selection.
    size_t SelectionStart() const;
    size_t SelectionLength() const;
    // Selects Count bytes from From (none: the cursor alone) and brings them
    // into view.
    void Select(size_t From, size_t Count);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;

private:
    int RowCount() const;
    int RowHeight() const;
    int CharWidth() const;
    int AddressDigits() const;
    void UpdateScrollRange();
    int RowWidth(int Count) const;
    // Where the byte's hex pair, or its text character, starts.
    int HexX(int Column) const;
    int TextX(int Column) const;
    // The byte under a point, and whether it lies in the text column.
    bool ByteAt(const QPoint& Point, size_t& Index, bool& Text) const;
    void MoveCursor(size_t Index, bool Extend);
    void TypeOver(const QString& Typed);
    void Edited(size_t Index);
    void EnsureVisible(size_t Index);
    void SayWhereTheCursorIs();

    const std::vector<uint8_t>& Bytes;
    std::vector<uint8_t>* Writable = nullptr;
    std::vector<bool>* KnownBytes = nullptr;
    const std::vector<uint8_t>* Baseline = nullptr;
    const std::vector<bool>* BaselineWhere = nullptr;
    int RowBytes = 16;
    size_t CursorAt = 0;
    size_t Anchor = 0;
    bool Selecting = false;
    bool InText = false;
    bool SecondNibble = false;
};
