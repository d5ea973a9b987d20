#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/night_engine.h"
#include "support/fake_audio.h"
#include "support/fake_clock.h"
#include "support/fake_system_paths.h"
#include "support/fake_timer.h"
#include "support/settings_fakes.h"
#include "support/temp_dir.h"

// What a window would show of the night.
struct RecordingNightView : NightView {
    void AddHistoryLine(const std::string& text) override { history.push_back(text); }
    void SetStatusText(const std::string& text, bool) override { status = text; }
    void ShowEngaged(bool on) override { engaged = on; }
    void ShowSoundsEnded() override { ++soundsEnded; }
    void Beep() override { ++beeps; }

    // How many history lines contain `part`.
    long Count(const std::string& part) const {
        return std::count_if(history.begin(), history.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    }

    std::vector<std::string> history;
    std::string status;  // the last one
    bool engaged = false;
    int beeps = 0;
    int soundsEnded = 0;
};

// A night engine over fakes, in a program folder of its own: one chime, one message and the test
// sound, a ConfigDir.ini that points the configuration at a folder beside it (made by set-up), a
// documents folder, and a clock standing at Saturday night. The test makes the engine when it is
// ready; the fixture ends it first and then returns to the working folder the test started in
// (set-up moves into the program folder).
class NightFixture {
public:
    NightFixture();
    ~NightFixture();
    NightFixture(const NightFixture&) = delete;
    NightFixture& operator=(const NightFixture&) = delete;

    // The services over the fakes below, the trigger timer included; a test adds the optional
    // ones (sleep, journal).
    NightServices Services();
    // Makes the engine over `services` (by default the fakes), showing the night in `view`.
    NightEngine& MakeEngine();
    NightEngine& MakeEngine(const NightServices& services);
    // Makes the engine and starts it as the program does: set-up, then the settings as `prepare`
    // leaves them, then start-up complete.
    void StartEngine(const std::function<void(Settings&)>& prepare = {});
    void StartEngine(const NightServices& services,
                     const std::function<void(Settings&)>& prepare = {});

    // A file of the program's Sounds folder ("Chimes/bell.mp3"), and the same written as a stand-in
    // for an MP3.
    std::string Sound(const std::string& name) const;
    std::string AddSound(const std::string& name);
    // The operations log, complete once the night has ended: ends the engine.
    std::string LogText();

    TempDir dir;
    const std::string program = dir.file("program/");
    const std::string config = dir.file("config/");
    const std::string chime = program + "Sounds/Chimes/bell.mp3";
    const std::string message = program + "Sounds/Messages/dream.mp3";
    FakeSystemPaths paths;
    FakeAudioBackend audio;
    FakeMessages messages;
    // Where the engine shows its messages: `messages` unless the test shows them its own way.
    UserMessages* shownMessages = &messages;
    FakeAutostart autostart;
    FakeClock clock{kSaturdayNight};
    // The engine's trigger check: ticks as the test advances it.
    FakeTimer timer{clock};
    RecordingNightView view;
    std::unique_ptr<NightEngine> engine;

private:
    std::string startFolder_;
};
