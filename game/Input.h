#pragma once

// Polls the mouse and the keyboard once per frame, outside the frame's lock,
// and turns every change into an Action handed to the game's dispatcher.
class Input {
public:
    // Number of key states kept; types 0 to 14 use them.
    static constexpr int stateCount = 30;

    Input();

    // Starts the keyboard and the mouse (only with a real system driver:
    // headless runs have neither) and clears the key states.
    void init();
    // One poll: a mouse move first, then the edges of the buttons and keys.
    void update();
    // Edge detection for one source: an Action only when its state changes.
    void press(int type);
    void release(int type);

    bool isDown(int type) const;

private:
    void dispatchNew(int type, bool pressed, int mousePosition);

    int lastMouseX = -1;
    int lastMouseY = -1;
    bool keyState[stateCount] = {};
};
