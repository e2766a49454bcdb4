#pragma once

#include <optional>
#include <string>
#include <string_view>

// The library's BMP reader knows the 40-byte Windows header and the OS/2 one
// only, and reads the pixels of a bit-field picture right after its masks,
// wherever the file says they start. A picture that passed BmpHeader in
// another layout is handed to it rewritten: the same file header, the first
// 40 bytes of its header (the fields the two layouts share), the masks of a
// bit-field picture, the palette, then the pixels. The later headers' other
// fields describe colour spaces only, so nothing the game shows is lost.
class BmpLayout {
public:
    // The picture's bytes in the layout the library reads right, or nothing
    // when it reads them as they are. `bytes` must pass BmpHeader::fits.
    static std::optional<std::string> forLibrary(std::string_view bytes);
};
