#pragma once

#include <string>
#include <vector>

class Sound;

// Starts the sound drivers and keeps the game's sounds under short keys;
// weapons and thrown grenades play them by key.
class SoundTable {
public:
    SoundTable();
    ~SoundTable();
    SoundTable(const SoundTable&) = delete;
    SoundTable& operator=(const SoundTable&) = delete;

    // Starts the drivers and registers the weapon sounds. False, with the
    // table left empty, when the drivers cannot be started (also when the
    // library runs without a system driver, as in the unit tests).
    bool init();
    // Adds an entry under the key; it stays even when its file did not load.
    Sound* registerSound(const std::string& key, const std::string& path);
    // The first entry whose key equals this one exactly, or null.
    Sound* find(const std::string& key) const;
    // Plays the entry, or prints "sound not found: <key>".
    void play(const std::string& key);
    int count() const;

private:
    int pan = 128;
    int frequency = 1000;
    int volume = 255;
    std::vector<Sound*> sounds;
};
