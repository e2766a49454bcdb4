#pragma once

#include "game/AnimationSequence.h"

#include <vector>

struct BITMAP;

namespace Brenmoor {

// A role's look: the numbered sequences of a description file
// ("image/role/<role>/config.dat"), one of which is current and advances one
// step per call, drawn plain or mirrored left-right.
class Animation {
public:
    Animation();
    virtual ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Appends the sequences of the description file. A file that cannot be
    // opened is silently skipped; a sheet that cannot be loaded is reported
    // and ends the loading with what was read before.
    void load(const char* path);

    // Makes the first sequence with that id current from its first image;
    // an unknown id changes nothing.
    void setSequence(int id);
    // setSequence, then the loop behaviour becomes `loop` (also for an
    // unknown id, which keeps the running sequence).
    void play(int id, bool loop);
    // One step: the current image stays for delay + 1 steps.
    void advance();

    void setFlip(int flip);
    int getFlip() const;

    // Size of the current image; 0 without one.
    int frameWidth() const;
    int frameHeight() const;

    // Draws the current image masked with its top-left corner at (x, y),
    // mirrored when flip is 1.
    virtual void draw(BITMAP* target, int x, int y);

    int getFrame() const { return frame; }
    int getSequenceCount() const { return static_cast<int>(sequences.size()); }
    // The id of the current sequence, or -1 without one.
    int getCurrentId() const;
    bool isLooping() const { return loop; }

private:
    BITMAP* currentImage() const;

    std::vector<AnimationSequence*> sequences;
    int frame = 0;
    int flip = 0;
    int sequenceCount = 0;
    int delay = 0;
    int countdown = 0;
    AnimationSequence* current = nullptr;
    bool loop = true;
};

} // namespace Brenmoor
