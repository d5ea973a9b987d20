#pragma once

#include "core/engine/lazy_audio_backend.h"
#include "core/engine/lazy_room_listener.h"
#include "core/engine/night_engine.h"
#include "gui/main_window/message_boxes.h"
#include "platform/clock/qt_repeating_timer.h"
#include "platform/clock/system_clock.h"
#include "platform/journal/deferred_journal_store.h"
#include "platform/journal/module_journal_store.h"
#include "platform/session/logind_sleep_inhibitor.h"
#include "platform/xdg/xdg_autostart_entry.h"
#include "platform/xdg/xdg_system_paths.h"

// The real services of the night engine on a Linux desktop: XDG folders, GStreamer (loaded at the
// first sound or output check, on a thread of its own), the XDG autostart entry, the wall clock,
// the trigger timer on Qt's event loop, message boxes, logind's sleep inhibitor and the SQLite
// journal (loaded from its module at the first open; the windows' connection opened at its first
// read or write; the night's written on a thread of its own). Made first and destroyed last, so
// it outlives the engine and the windows.
struct PlatformServices {
    PlatformServices();

    NightServices Services();

    XdgSystemPaths paths;
    LazyAudioBackend audio;
    LazyRoomListener room;  // the microphone's level, made at its first use on its own thread
    XdgAutostartEntry autostart;
    SystemClock clock;
    QtRepeatingTimer triggerTimer;
    MessageBoxes messages;
    LogindSleepInhibitor sleep;
    ModuleJournalStore journal;  // the windows' connection, with no wait for a lock
    DeferredJournalStore deferredJournal{journal};
    // The night's own connection, used on its writer thread only: there a lock may be waited for
    // a little, as it is nobody's wait.
    ModuleJournalStore nightJournal;
};
