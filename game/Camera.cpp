#include "game/Camera.h"

#include "game/Coordinate.h"

#include <allegro.h>

Camera::Camera() = default;

void Camera::drawBackground(BITMAP* target) const
{
    clear_to_color(target, backgroundColor);
}

int Camera::getX() const
{
    return x;
}

int Camera::getY() const
{
    return y;
}

Camera& Camera::setViewWidth(int width)
{
    viewWidth = width;
    marginX = width / 2;
    return *this;
}

void Camera::setViewHeight(int height)
{
    viewHeight = height;
    marginY = height / 2;
}

int Camera::getViewWidth() const
{
    return viewWidth;
}

int Camera::getViewHeight() const
{
    return viewHeight;
}

void Camera::setWorldSize(int width, int height)
{
    // A map's header can name any int; the scroll is computed from these.
    worldWidth = Coordinate::clamp(width);
    worldHeight = Coordinate::clamp(height);
}

int Camera::getWorldWidth() const
{
    return worldWidth;
}

void Camera::setBackgroundColor(int red, int green, int blue)
{
    backgroundColor = makecol(red, green, blue);
}

void Camera::follow(int px, int py)
{
    int dx = px - x;
    if (dx > viewWidth - marginX)
        x = px - (viewWidth - marginX);
    else if (dx < marginX)
        x = px - marginX;

    int dy = py - y;
    if (dy > viewHeight - marginY)
        y = py - (viewHeight - marginY);
    else if (dy < marginY)
        y = py - marginY;

    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    // The far edges win over the near ones: a world smaller than the view
    // lines up with the screen's right and bottom edges.
    if (x + viewWidth > worldWidth)
        x = worldWidth - viewWidth;
    if (y + viewHeight > worldHeight)
        y = worldHeight - viewHeight;
}

bool Camera::isInView(int px, int py) const
{
    return x < px && px < x + viewWidth && y < py && py < y + viewHeight;
}
