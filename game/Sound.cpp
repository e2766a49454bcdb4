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
    std::optional<std::string> bytes = DataFile::read(path, maxSoundBytes);
    bool loaded = false;
    if (bytes) {
        if (path.find("wav") != std::string::npos) {
            const char* extension = get_extension(path.c_str());
            if (ustricmp(extension, "wav") == 0) {
                // The library's WAV reader is handed only what passes the
                // rule, rewritten in the form it reads right.
                const std::optional<std::string> wav = WavHeader::normalized(*bytes);
                // Two copies of a large sound at a time, not three.
                bytes.reset();
                if (wav) {
                    MemoryPackfile memory(*wav);
                    if (memory.get())
                        sample = load_wav_pf(memory.get());
                }
            } else if (ustricmp(extension, "voc") == 0) {
                MemoryPackfile memory(*bytes);
                if (memory.get())
                    sample = load_voc_pf(memory.get());
            }
            loaded = sample != nullptr;
        } else {
            MemoryPackfile memory(*bytes);
            if (memory.get())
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
