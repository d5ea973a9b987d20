#pragma once

#include <cstdint>
#include <string>

// The seams between the episode engine and the rest of the program. The night engine implements
// them over its sound queue and view; tests implement them with fakes. The engine's parts read
// the options from the current settings, each at the moment of use.

// What the user sees of the night: the event history, the status line and the beep.
class NightOutput {
public:
    virtual ~NightOutput() = default;
    // One line of the event history, without a date of its own.
    virtual void AddHistoryLine(const std::string& text) = 0;
    // The status line and its tool tip; paintNow shows it before a longer step goes on.
    virtual void SetStatusText(const std::string& text, bool paintNow) = 0;
    virtual void Beep() = 0;
};

// Where the engine's words go: what the user sees, and the operations log.
class EngineOutput : public NightOutput {
public:
    // One stamped line of the operations log.
    virtual void LogOperation(const std::string& text) = 0;

    // A line the user must see now and find again later: history and log.
    void ReportError(const std::string& text) {
        AddHistoryLine(text);
        LogOperation(text);
    }
};

// Told whenever the night engages or disengages (the "Engage Somnicue" box, its tray twin, the
// reset, start-up, the end of the episodes, "I'm awake"), once the schedule holds the new state.
class EngagedFollower {
public:
    virtual ~EngagedFollower() = default;
    virtual void EngagedChanged(bool engaged) = 0;
};

// The sound side of an episode: the random choice among the enabled files and the sound queue.
class EpisodeSounds {
public:
    virtual ~EpisodeSounds() = default;
    // Full path of a random enabled chime (message) file, or empty text when none is enabled.
    virtual std::string ChooseChimeFile() = 0;
    virtual std::string ChooseMessageFile() = 0;
    // Volume on the 0..1000 scale. May throw std::exception when the player fails.
    virtual void QueueSoundFile(const std::string& path, int volume) = 0;
    virtual void StopAllSounds() = 0;
};

// Starts one episode; the scheduler calls it when a target is reached.
class EpisodeTrigger {
public:
    virtual ~EpisodeTrigger() = default;
    virtual void TriggerEpisode(const std::string& label) = 0;
};

// What the night shows: the main window (or a test) implements it over its controls.
class NightView : public NightOutput {
public:
    // The "Engage Somnicue" box and its tray-menu twin show the engine's engaged state.
    virtual void ShowEngaged(bool engaged) = 0;
    // The queued sounds have played out by themselves: what shows sounds as playing (the tray
    // icon) shows the night's state again.
    virtual void ShowSoundsEnded() = 0;
};
