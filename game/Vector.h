#pragma once

// A pair of floats: positions, velocities, accelerations and impulses in
// world pixels. Every sum drops a component whose magnitude is below 0.1 to
// exactly 0, so that slow drifts and float dust settle instead of creeping.
class Vector {
public:
    Vector();
    Vector(float x, float y);

    float length() const;
    void setZero();
    // Scales to length 1; a zero vector stays (0, 0).
    void normalize();

    Vector& operator*=(float factor);
    Vector operator+(const Vector& other) const;
    Vector& operator+=(const Vector& other);

    // A velocity of the given speed toward a point (dx, dy) away, as a shot
    // or a throw leaves: along an axis when the other offset is 0 (left when
    // both are).
    static Vector toward(int dx, int dy, float speed);

    float x;
    float y;
};
