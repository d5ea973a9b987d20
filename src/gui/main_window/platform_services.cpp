#include "gui/main_window/platform_services.h"

#include <QCoreApplication>

#include "core/config/folder_paths.h"
#include "platform/gst/audio_module.h"

namespace {

// Runs a task on the window's thread, from any thread; posted after the application has gone, it
// is dropped.
void PostToWindowThread(std::function<void()> task) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
    }
}

}  // namespace

PlatformServices::PlatformServices()
    : audio([this] { return LoadAudioModule(ProgramFolder("", paths)); }, PostToWindowThread),
      room([this] { return LoadRoomListener(ProgramFolder("", paths)); }, PostToWindowThread),
      journal([this] { return ProgramFolder("", paths); }, std::chrono::milliseconds(0)),
      nightJournal([this] { return ProgramFolder("", paths); }, std::chrono::milliseconds(250)) {}

NightServices PlatformServices::Services() {
    NightServices services{paths, audio, messages, autostart, clock, &sleep, &deferredJournal};
    services.nightJournal = &nightJournal;
    services.triggerTimer = &triggerTimer;
    services.walkSoundsAside = true;
    services.room = &room;
    // Tasks posted from the journal's writer thread run on the window's thread.
    services.post = PostToWindowThread;
    return services;
}
