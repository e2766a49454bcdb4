#include "game/Vector.h"

#include <cmath>

namespace {

// Components that end up this close to zero after a sum become zero.
constexpr float snapLimit = 0.1f;

float snapped(float value)
{
    return std::fabs(value) < snapLimit ? 0.0f : value;
}

} // namespace

Vector::Vector() : x(0.0f), y(0.0f) {}

Vector::Vector(float x, float y) : x(x), y(y) {}

float Vector::length() const
{
    return std::sqrt(x * x + y * y);
}

void Vector::setZero()
{
    x = 0.0f;
    y = 0.0f;
}

void Vector::normalize()
{
    float len = length();
    // A direction from a point to itself has none; leave it zero rather than
    // spreading NaNs into positions.
    if (len == 0.0f)
        return;
    x /= len;
    y /= len;
}

Vector& Vector::operator*=(float factor)
{
    x *= factor;
    y *= factor;
    return *this;
}

Vector Vector::operator+(const Vector& other) const
{
    return Vector(snapped(x + other.x), snapped(y + other.y));
}

Vector& Vector::operator+=(const Vector& other)
{
    *this = *this + other;
    return *this;
}

Vector Vector::toward(int dx, int dy, float speed)
{
    if (dy == 0)
        return Vector(dx > 0 ? speed : -speed, 0.0f);
    if (dx == 0)
        return Vector(0.0f, dy > 0 ? speed : -speed);
    float k = static_cast<float>(dy) / static_cast<float>(dx);
    float vx = std::sqrt(speed * speed / (k * k + 1.0f));
    if (dx < 0)
        vx = -vx;
    return Vector(vx, vx * k);
}
