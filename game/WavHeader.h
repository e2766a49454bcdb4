#pragma once

#include <optional>
#include <string>
#include <string_view>

// The one rule for which WAV files the game plays, and the form in which it
// hands them to the library's sample reader. It needs no sound library: it
// walks the file's chunks as the common readers and writers do.
//
// The library's reader trusts the file: it makes a new sample for every
// "data" chunk and drops the one before without freeing it (a 64 MB file of
// empty chunks held gigabytes), reads a "data" chunk with the defaults when
// no format came before it, walks the chunks without the pad byte that
// follows one of odd length, and refuses a "data" chunk that claims more
// than the file holds. So the rule takes files as the common tools write
// them: one "fmt " chunk of a format the library plays (PCM, 1 or 2
// channels, 8 or 16 bits) before exactly one "data" chunk, a chunk of odd
// length with or without its pad byte, tags or a few stray bytes after the
// data; a "data" chunk whose size was never filled in (a WAV written to a
// pipe) holds the samples up to the file's end. What passes is handed on
// rewritten as the reader reads it right: the format chunk, then a data
// chunk of exactly the whole frames the file holds.
class WavHeader {
public:
    // `bytes` is the whole file. The same sound as a WAV of one 16-byte
    // "fmt " chunk and one "data" chunk of whole frames, or nothing when the
    // file fails the rule.
    static std::optional<std::string> normalized(std::string_view bytes);
};
