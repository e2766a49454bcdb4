#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct BITMAP;

// The one speech bubble: white lines on a black box with a tail pointing at
// the speaker, drawn translucently above a world point. It closes by itself
// after its duration, or on a click once it has been up 30 frames; while it
// is up the player's actions are swallowed. Every operation runs with
// scriptMutex held.
class TextBox {
public:
    // The most a bubble shows: lines, and pixels of text in one line. A
    // longer text is cut, with "..." where it was cut.
    static constexpr std::size_t maxLines = 24;
    static constexpr int maxTextWidth = 560;

    TextBox() = default;
    ~TextBox();
    TextBox(const TextBox&) = delete;
    TextBox& operator=(const TextBox&) = delete;

    // The anchor, a world point: the tip of the bubble's tail.
    void setPosition(int x, int y);
    // Splits, measures and renders the bubble, then lifts it above the
    // anchor (no higher than the view's top edge). Past maxLines lines or
    // maxTextWidth pixels the text is cut; only the lines shown are kept.
    void setText(std::string text);
    // The bubble is always white on black; the colour is ignored.
    void setColor(int color);
    void show();
    // Once per frame: counts the bubble's time down.
    void update();
    // A click: closes the bubble once it has been up 30 frames.
    void dismiss();
    bool isActive() const;
    void draw(BITMAP* target, int cameraX, int cameraY);

    int getX() const { return x; }
    int getY() const { return y; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    const std::vector<std::string>& getLines() const { return lines; }
    // The rendered bubble, or null.
    BITMAP* getBitmap() const { return bitmap; }

private:
    void render();

    bool active = false;
    int duration = 300;
    int remaining = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int textColor = 0;
    int boxColor = 0;
    BITMAP* bitmap = nullptr;
    std::vector<std::string> lines;
    int spacing = 8;
    int margin = 10;
};
