#include "scripthost/MessageBox.h"

#include "scripthost/ChildProcess.h"
#include "scripthost/Console.h"

#include "game/Game.h"
#include "game/SafeText.h"

#include <allegro.h>
#include <sys/wait.h>

namespace {

// The library formats a message into a buffer of this many bytes.
const std::size_t messageBufferBytes = 4096;
// The answer of the box's one button.
const int okStatus = 101;

// Length of the UTF-8 sequence that starts at `at` and its code point; a
// byte that starts no valid sequence counts as one character of its own,
// shown as '^'.
std::size_t decode(const std::string& text, std::size_t at, unsigned& codePoint)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    std::size_t length = 1;
    if (lead >= 0xF0 && lead < 0xF8)
        length = 4;
    else if (lead >= 0xE0)
        length = lead < 0xF0 ? 3 : 1;
    else if (lead >= 0xC0)
        length = 2;
    if (length == 1 || at + length > text.size()) {
        codePoint = lead < 0x80 ? lead : '^';
        return 1;
    }
    codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            codePoint = '^';
            return 1;
        }
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    return length;
}

} // namespace

std::string MessageBox::boxText(const std::string& text)
{
    std::string shown;
    std::size_t at = 0;
    while (at < text.size()) {
        unsigned codePoint = 0;
        const std::size_t length = decode(text, at, codePoint);
        if (at + length > messageBufferBytes - 1)
            break;
        shown += static_cast<char>(codePoint <= 0xFF ? codePoint : '^');
        at += length;
    }
    return shown + "\n";
}

void MessageBox::show(const std::string& text, const std::function<bool()>& giveUp)
{
    if (system_driver == nullptr || system_driver->id != SYSTEM_XWINDOWS) {
        // The text goes in as an argument, never as the format: a percent
        // sign in it is shown as it is.
        allegro_message("%s", SafeText::valid(text).c_str());
        return;
    }
    const std::string shown = boxText(text);
    if (giveUp()) {
        writeConsole(shown);
        return;
    }
    ChildProcess box;
    if (box.start({"xmessage", "-buttons", "OK:101", "-default", "OK", "-center", shown},
                  {.outputToStandardError = true})) {
        int status = 0;
        // Ended by the host: the game is stopping, nothing more to show.
        if (!box.wait(giveUp, status))
            return;
        if (WIFEXITED(status) && WEXITSTATUS(status) == okStatus)
            return;
    }
    // No box could be shown (no xmessage, no display): the console has it.
    writeConsole(shown);
}

void MessageBox::report(const std::string& text)
{
    show(text, [] {
        const Game* game = Game::getInstance();
        return game != nullptr && !game->isRunning();
    });
}
