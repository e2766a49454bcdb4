#pragma once

#include <functional>
#include <string>

// The one modal message box of the game and its script. Under X11 the game
// library shows its message box by running xmessage and waiting for it where
// nobody can cut the wait short; here the box is run the same way, but as a
// child process that the game can end when it has to stop. Elsewhere the
// library's own message box is used.
class MessageBox {
public:
    // Shows the text and waits until the box is closed, or until `giveUp`
    // answers true (the box is then ended). When no box can be shown, or
    // `giveUp` answers true before it is, the text goes to the console
    // instead.
    static void show(const std::string& text, const std::function<bool()>& giveUp);

    // Shows a message of the game itself (a picture or sound that does not
    // load, a misuse of the collision grid) and waits for its OK. Such a box
    // is up while its thread holds the world's lock (or before the frame
    // loop starts): the frame loop, which reads Esc, and the script, which
    // may call endgame, both wait for it. So Esc does not end the game
    // meanwhile; a quit signal (Ctrl+C, SIGTERM, SIGHUP) does, and closes the
    // box at once. Once the game has been asked to end, the text goes to the
    // console instead.
    static void report(const std::string& text);

    // The text as the library hands it to the box: cut to the 4095 bytes its
    // buffer holds (whole characters), each character in Latin-1 ('^' for one
    // beyond it), and a line end.
    static std::string boxText(const std::string& text);
};
