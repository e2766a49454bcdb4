#pragma once

#include <string_view>

// The one rule for which WAV files the game hands the library's sample
// reader. It needs no sound library: it walks the file's chunks.
//
// The reader trusts the file: it makes a new sample for every "data" chunk
// and drops the one before without freeing it (a 64 MB file of empty chunks
// held gigabytes), reads a "data" chunk with the defaults when no format came
// before it, and walks the chunks without the pad byte that follows one of
// odd length. So only files it reads soundly pass: one "fmt " chunk of a
// format it plays (PCM, 1 or 2 channels, 8 or 16 bits), then exactly one
// "data" chunk, every chunk within the file as the reader walks it.
class WavHeader {
public:
    // `bytes` is the whole file.
    static bool fits(std::string_view bytes);
};
