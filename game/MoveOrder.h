#pragma once

// A player's walk order, copied by value. Mode 1 walks the body's left edge
// horizontally to targetX; no other mode moves the player. targetY is
// carried along for the scripts but not used.
struct MoveOrder {
    int mode = 0;
    int targetX = 0;
    int targetY = 0;
};
