#include "game/Animation.h"

#include "game/Coordinate.h"
#include "game/DataFile.h"
#include "game/PictureCache.h"
#include "game/SafeText.h"
#include "scripthost/MessageBox.h"

#include <allegro.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

// A role description is a few lines of numbers and sheet names.
constexpr std::size_t maxDescriptionBytes = std::size_t{1} << 20;

} // namespace

namespace Brenmoor {

Animation::Animation() = default;

Animation::~Animation()
{
    for (AnimationSequence* sequence : sequences)
        delete sequence;
}

void Animation::load(const char* path)
{
    std::optional<std::string> bytes = DataFile::read(path, maxDescriptionBytes);
    if (!bytes)
        return;
    std::istringstream file(std::move(*bytes));
    if (!(file >> sequenceCount))
        return;
    for (int entry = 0; entry < sequenceCount; ++entry) {
        int id = 0;
        int sequenceDelay = 0;
        int loopValue = 0;
        std::string sheetPath;
        if (!(file >> id >> sequenceDelay >> loopValue >> sheetPath))
            return;
        // Through the cache: a sheet named by many entries, or by the
        // descriptions of many players, is decoded once.
        PictureCache::Picture sheet = PictureCache::shared().load(sheetPath);
        if (!sheet) {
            MessageBox::report("failed to load bitmap: " + SafeText::printable(sheetPath));
            return;
        }
        auto* sequence = new AnimationSequence;
        sequence->id = id;
        sequence->delay = sequenceDelay;
        sequence->loop = loopValue != 0;
        sequence->sheet = sheet;
        int frameCount = 0;
        if (!(file >> frameCount)) {
            delete sequence;
            return;
        }
        // The record holds at most maxFrames images; the rectangles of any
        // further ones are read past so that the next entry starts where it
        // should.
        sequence->frameCount = frameCount < 0 ? 0 : std::min(frameCount, AnimationSequence::maxFrames);
        for (int image = 0; image < frameCount; ++image) {
            int x1 = 0;
            int y1 = 0;
            int x2 = 0;
            int y2 = 0;
            if (!(file >> x1 >> y1 >> x2 >> y2)) {
                // A file that ends inside an entry: that entry is dropped.
                delete sequence;
                return;
            }
            if (image >= AnimationSequence::maxFrames)
                continue;
            // Corners far apart (-1 and 2^31 - 1) span more than an int.
            const long long w = static_cast<long long>(x2) - x1;
            const long long h = static_cast<long long>(y2) - y1;
            // The library clips a rectangle that sticks out of the sheet
            // instead of refusing it; an image must lie wholly on the sheet,
            // so its size then fits an int.
            BITMAP* cut = nullptr;
            if (w > 0 && h > 0 && x1 >= 0 && y1 >= 0 && x2 <= sheet->w && y2 <= sheet->h)
                cut = create_sub_bitmap(sheet.get(), x1, y1, static_cast<int>(w), static_cast<int>(h));
            if (!cut)
                MessageBox::report("failed to create sub bitmap for " + SafeText::printable(sheetPath));
            sequence->frames[image] = cut;
        }
        sequences.push_back(sequence);
    }
}

void Animation::setSequence(int id)
{
    for (AnimationSequence* sequence : sequences) {
        if (sequence->id == id) {
            current = sequence;
            frame = 0;
            delay = sequence->delay;
            loop = sequence->loop;
            countdown = 0;
            return;
        }
    }
}

void Animation::play(int id, bool shouldLoop)
{
    setSequence(id);
    loop = shouldLoop;
}

void Animation::advance()
{
    if (!current || current->frameCount == 0)
        return;
    if (countdown == 0) {
        if (frame < current->frameCount - 1)
            ++frame;
        else if (loop)
            frame = 0;
        countdown = delay;
    } else {
        --countdown;
    }
}

void Animation::setFlip(int f)
{
    flip = f;
}

int Animation::getFlip() const
{
    return flip;
}

BITMAP* Animation::currentImage() const
{
    if (!current || frame < 0 || frame >= current->frameCount)
        return nullptr;
    return current->frames[frame];
}

int Animation::frameWidth() const
{
    BITMAP* image = currentImage();
    return image ? image->w : 0;
}

int Animation::frameHeight() const
{
    BITMAP* image = currentImage();
    return image ? image->h : 0;
}

int Animation::getCurrentId() const
{
    return current ? current->id : -1;
}

void Animation::draw(BITMAP* target, int x, int y)
{
    BITMAP* image = currentImage();
    if (!image || !Coordinate::meets(x, y, image->w, image->h, target->w, target->h))
        return;
    if (flip == 1)
        draw_sprite_h_flip(target, image, x, y);
    else
        draw_sprite(target, image, x, y);
}

} // namespace Brenmoor
