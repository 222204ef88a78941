#pragma once

#include <QAbstractScrollArea>

#include <cstdint>
#include <vector>

// A read-only hex dump of a large byte array: 16 bytes a row with offsets and
// text, painting only the rows in view, so a megabyte costs nothing.
class THexView final : public QAbstractScrollArea {
public:
    static constexpr int BytesPerRow = 16;

    THexView(const std::vector<uint8_t>& Bytes, QWidget* Parent = nullptr);
    // The text of one row, as painted: "000010  FF FF ...  ................".
    QString RowText(int Row) const;
    void BytesChanged();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    int RowCount() const;
    int RowHeight() const;
    void UpdateScrollRange();

    const std::vector<uint8_t>& Bytes;
};
