#pragma once

// One command for a player, made by Input from a change of a key, a mouse
// button or the mouse position, and executed by the ActionQueue. Created on
// the heap with every field zero, then filled in.
struct Action {
    // The 16 types: what each one does is in ActionQueue::process.
    enum Type {
        LeftButton = 0,
        RightButton = 1,
        Jump = 2,      // W
        Left = 3,      // A
        Right = 4,     // D
        Reload = 5,    // R
        Down = 6,      // S
        Shift = 7,     // left Shift
        Key1 = 8,
        Key2 = 9,
        Key3 = 10,
        Key4 = 11,
        KeyQ = 12,
        KeyB = 13,
        KeyM = 14,
        MouseMove = 15,
    };

    // Routing id of the player it is for (Player::getPlayerId).
    int playerId = 0;
    int type = 0;
    // True for a press, false for a release and for a mouse move.
    bool pressed = false;
    // Mouse moves only: x in the upper 16 bits, y in the lower 16.
    int mousePosition = 0;

    static int packMouse(int x, int y);
    // x keeps its sign; y reads back as 0 to 65535.
    int mouseX() const;
    int mouseY() const;
};
