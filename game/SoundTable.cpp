/*
 * Keeps a list of keyed sounds that is searched from the front on every play. Entries take the
 * table's pan and frequency when they are registered, while the volume is passed at each play.
 */
#include "game/SoundTable.h"

#include "game/RealSystem.h"
#include "game/Sound.h"
#include "scripthost/Console.h"

#include <allegro.h>

SoundTable::SoundTable() = default;

SoundTable::~SoundTable()
{
    // The table owns its entries, so pointers handed out by registerSound and find are invalid
    // from here on.
    for (Sound* sound : sounds)
        delete sound;
}

bool SoundTable::init()
{
    // Without a system driver (the headless unit tests) there is no sound
    // hardware to find, and the game runs silent.
    if (!RealSystem::present())
        return false;
    if (install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, "") != 0)
        return false;
    // Set before the registrations below, which copy pan and frequency into each entry.
    pan = 128;
    frequency = 1000;
    volume = 255;
    set_volume(64, 64);
    registerSound("gun", "sound/weapons/m4a1_unsil-1.wav");
    registerSound("pistol", "sound/weapons/p228-1.wav");
    registerSound("grenade_hitground", "sound/weapons/he_bounce-1.wav");
    registerSound("grenade_explode", "sound/weapons/explode3.wav");
    registerSound("pistol_reload", "sound/weapons/generic_reload.wav");
    registerSound("gun_reload", "sound/weapons/generic_reload.wav");
    return true;
}

Sound* SoundTable::registerSound(const std::string& key, const std::string& path)
{
    Sound* sound = new Sound;
    sound->setName(key);
    // The result is not needed: a failed load reports itself, and the entry then plays as silence.
    sound->load(path);
    sound->setPan(pan);
    sound->setFrequency(frequency);
    // A repeated key goes behind the earlier entry, and find keeps returning the earlier one.
    sounds.push_back(sound);
    return sound;
}

Sound* SoundTable::find(const std::string& key) const
{
    for (Sound* sound : sounds) {
        if (sound->getName() == key)
            return sound;
    }
    return nullptr;
}

void SoundTable::play(const std::string& key)
{
    if (Sound* sound = find(key))
        sound->play(volume);
    else
        // The script thread plays sounds and prints too: one piece per line.
        writeConsoleLine("sound not found: " + key);
}

int SoundTable::count() const
{
    return static_cast<int>(sounds.size());
}
