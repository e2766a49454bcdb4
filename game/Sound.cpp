#include "game/Sound.h"

#include "game/DataFile.h"
#include "game/MemoryPackfile.h"
#include "game/SafeText.h"
#include "game/WavHeader.h"
#include "scripthost/MessageBox.h"

#include <allegro.h>

namespace {

// Minutes of CD-quality sound; the game's effects are a few kilobytes.
constexpr std::size_t maxSoundBytes = std::size_t{64} << 20;

} // namespace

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
    // Read once, without blocking, and decoded from memory by the decoder
    // the library would pick by the name's extension.
    const std::optional<std::string> bytes = DataFile::read(path, maxSoundBytes);
    MemoryPackfile memory(bytes ? std::string_view(*bytes) : std::string_view());
    bool loaded = false;
    if (bytes && memory.get()) {
        if (path.find("wav") != std::string::npos) {
            const char* extension = get_extension(path.c_str());
            // The library's WAV reader is handed only what it reads soundly.
            if (ustricmp(extension, "wav") == 0 && WavHeader::fits(*bytes))
                sample = load_wav_pf(memory.get());
            else if (ustricmp(extension, "voc") == 0)
                sample = load_voc_pf(memory.get());
            loaded = sample != nullptr;
        } else {
            midi = load_midi_pf(memory.get());
            loaded = midi != nullptr;
        }
    }
    if (!loaded) {
        MessageBox::report("failed to load sample file " + SafeText::printable(path) + ".");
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
