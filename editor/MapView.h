#pragma once

#include <QImage>
#include <QWidget>

// The map view's drawing surface: an 800 by 600 picture that the window draws
// into and that reports mouse button down, move and up with the button as 1
// (left), 2 (right) or 4 (middle) and the pointer's position in pixels.
class MapView : public QWidget {
    Q_OBJECT
public:
    static constexpr int ViewWidth = 800;
    static constexpr int ViewHeight = 600;

    explicit MapView(QWidget* parent = nullptr);

    // What the view shows; draw into it, then call update().
    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

signals:
    void mouseDown(int button, int shift, double x, double y);
    void mouseMove(int button, int shift, double x, double y);
    void mouseUp(int button, int shift, double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image_;
};
