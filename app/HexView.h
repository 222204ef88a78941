#pragma once

#include <QAbstractScrollArea>

#include <cstdint>
#include <vector>

// A read-only hex dump of a large byte array: 16 bytes a row with offsets and
// text, or 8 or 4 where the view is too narrow for 16, so it never needs
// scrolling sideways; only the rows in view are painted, so a megabyte costs
// nothing.
class THexView final : public QAbstractScrollArea {
public:
    THexView(const std::vector<uint8_t>& Bytes, QWidget* Parent = nullptr);
    // The text of one row, as painted: "000010  FF FF ...  ................".
    QString RowText(int Row) const;
    int BytesPerRow() const { return RowBytes; }
    void BytesChanged();
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    int RowCount() const;
    int RowHeight() const;
    void UpdateScrollRange();

    int RowWidth(int Count) const;

    const std::vector<uint8_t>& Bytes;
    int RowBytes = 16;
};
