#pragma once

#include <sys/types.h>

// A private X server (Xvfb on a display number it picks itself) with trayer, an XEmbed system
// tray, for tests that need a real tray. Start() sets DISPLAY and the xcb platform for this
// process; Stop() ends both programs. Nothing is shared with other test runs.
class PrivateXDesktop {
public:
    ~PrivateXDesktop() { Stop(); }
    // False when either program could not be started or the tray did not appear in time.
    bool Start();
    void Stop();

private:
    pid_t xvfb_ = -1;
    pid_t trayer_ = -1;
};
