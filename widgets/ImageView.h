#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

// An image control: shows its canvas at one screen pixel per image pixel and
// reports mouse presses and moves in image coordinates.
class TImageView final : public QWidget {
    Q_OBJECT

public:
    explicit TImageView(QWidget* Parent = nullptr);

    // The picture, the control's size, white where nothing was painted yet.
    QImage& Canvas();
    std::function<void(Qt::MouseButtons Buttons, int X, int Y)> OnMouseMove;
    std::function<void(Qt::MouseButton Button, int X, int Y)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    QImage Picture;
};
