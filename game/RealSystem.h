#pragma once

// Whether the graphics library runs on a real system driver. The unit tests
// start it headless, without one: there the timer must not be installed (it
// crashes), and keyboard, mouse, sound and the quit signals have no use.
class RealSystem {
public:
    static bool present();
};
