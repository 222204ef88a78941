#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

// An image control: shows its canvas at one screen pixel per image pixel and
// reports mouse presses and moves in image coordinates. With the keyboard a
// cursor stands in for the pointer: the arrows move it by KeyStep and report
// a move, Space presses the left button there and Delete the right one.
class TImageView final : public QWidget {
    Q_OBJECT

public:
    explicit TImageView(QWidget* Parent = nullptr);

    // The picture, the control's size, white where nothing was painted yet.
    QImage& Canvas();
    std::function<void(Qt::MouseButtons Buttons, int X, int Y)> OnMouseMove;
    std::function<void(Qt::MouseButton Button, int X, int Y)> OnMouseDown;
    // How far one arrow key moves the cursor, and where it starts.
    void SetKeyCursor(QPoint Start, QSize Step);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    QImage Picture;
    QPoint KeyCursor;
    QSize KeyStep{1, 1};
};
