/*
 * Paints a picture that other code draws into, and turns Qt mouse events into signals carrying bit
 * codes and widget-relative positions.
 */
#include "editor/MapView.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

int buttonCode(Qt::MouseButtons buttons)
{
    // The bits add up: left and right held together give 3, and a button other than these three
    // gives 0.
    int code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

int shiftCode(Qt::KeyboardModifiers modifiers)
{
    int code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

} // namespace

MapView::MapView(QWidget* parent)
    : QWidget(parent), image_(ViewWidth, ViewHeight, QImage::Format_RGB32)
{
    // A new QImage holds uninitialised pixels until it is filled.
    image_.fill(Qt::black);
    setFixedSize(ViewWidth, ViewHeight);
    // Moves are reported with no button held too: the draw-mode preview and a
    // picked tile follow the pointer.
    setMouseTracking(true);
    // Qt then skips erasing the background, so paintEvent must cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void MapView::mousePressEvent(QMouseEvent* event)
{
    emit mouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), event->position().x(),
                   event->position().y());
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    // A move passes buttons(), all those held, while press and release pass button(), the one that
    // changed.
    emit mouseMove(buttonCode(event->buttons()), shiftCode(event->modifiers()), event->position().x(),
                   event->position().y());
}

void MapView::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseUp(buttonCode(event->button()), shiftCode(event->modifiers()), event->position().x(),
                 event->position().y());
}
