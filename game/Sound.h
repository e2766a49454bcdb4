#pragma once

#include <string>

struct SAMPLE;
struct MIDI;

// One entry of the sound table: a digital sample or a MIDI piece loaded
// from a file, played under its key.
class Sound {
public:
    Sound();
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    void setName(const std::string& name);
    std::string getName() const;

    // A path with "wav" in it is a sample, anything else a MIDI piece. On
    // failure shows "failed to load sample file <path>." and returns false.
    bool load(const std::string& path);
    // Plays the sample (or the piece) once; without either it does nothing.
    void play(int volume);

    void setPan(int pan);
    void setFrequency(int frequency);
    int getPan() const;
    int getFrequency() const;
    bool hasSample() const;
    bool hasMidi() const;

private:
    std::string name;
    SAMPLE* sample = nullptr;
    MIDI* midi = nullptr;
    int pan = 128;
    int frequency = 1000;
};
