#pragma once

struct BITMAP;

// Which part of the world the screen shows: the scroll (world coordinates of
// the view's top-left corner), the view's size and the world's size. A world
// point (wx, wy) is drawn at (wx - getX(), wy - getY()).
class Camera {
public:
    Camera();

    // Clears the target to the level's background colour.
    void drawBackground(BITMAP* target) const;

    int getX() const;
    int getY() const;

    Camera& setViewWidth(int width);
    void setViewHeight(int height);
    int getViewWidth() const;
    int getViewHeight() const;

    void setWorldSize(int width, int height);
    int getWorldWidth() const;

    // Each channel 0 to 255; packed with the library's makecol.
    void setBackgroundColor(int red, int green, int blue);

    // Keeps the world point at the middle of the view as far as the world's
    // edges allow.
    void follow(int x, int y);

    // Strictly inside the view: the view's own edges are outside.
    bool isInView(int x, int y) const;

private:
    int x = 0;
    int y = 0;
    int viewWidth = 0;
    int viewHeight = 0;
    int worldWidth = 640;
    int worldHeight = 480;
    int marginX = 0;
    int marginY = 0;
    int backgroundColor = 0;
};
