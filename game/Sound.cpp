#include "game/Sound.h"

#include "game/SafeText.h"
#include "scripthost/MessageBox.h"

#include <allegro.h>

Sound::Sound() = default;

Sound::~Sound()
{
    if (sample)
        destroy_sample(sample);
    if (midi)
        destroy_midi(midi);
}

void Sound::setName(const std::string& n)
{
    name = n;
}

std::string Sound::getName() const
{
    return name;
}

bool Sound::load(const std::string& path)
{
    bool loaded;
    if (path.find("wav") != std::string::npos) {
        sample = load_sample(path.c_str());
        loaded = sample != nullptr;
    } else {
        midi = load_midi(path.c_str());
        loaded = midi != nullptr;
    }
    if (!loaded) {
        MessageBox::report("failed to load sample file " + SafeText::valid(path) + ".");
        return false;
    }
    return true;
}

void Sound::play(int volume)
{
    // play_sample with no sample would crash the library: an entry whose
    // file did not load stays silent.
    if (sample)
        play_sample(sample, volume, pan, frequency, 0);
    if (midi)
        play_midi(midi, 0);
}

void Sound::setPan(int p)
{
    pan = p;
}

void Sound::setFrequency(int f)
{
    frequency = f;
}

int Sound::getPan() const
{
    return pan;
}

int Sound::getFrequency() const
{
    return frequency;
}

bool Sound::hasSample() const
{
    return sample != nullptr;
}

bool Sound::hasMidi() const
{
    return midi != nullptr;
}
