#include "gui/main_window/platform_services.h"

#include <QCoreApplication>

#include "core/config/folder_paths.h"
#include "platform/gst/audio_module.h"

PlatformServices::PlatformServices()
    : audio([this] { return LoadAudioModule(ProgramFolder("", paths)); }),
      room([this] { return LoadRoomListener(ProgramFolder("", paths)); }) {}

NightServices PlatformServices::Services() {
    NightServices services{paths, audio, messages, autostart, clock, &sleep, &deferredJournal};
    services.nightJournal = &nightJournal;
    services.triggerTimer = &triggerTimer;
    services.room = &room;
    // Tasks posted from the journal's writer thread run on the window's thread; posted after the
    // application has gone, they are dropped.
    services.post = [](std::function<void()> task) {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
        }
    };
    return services;
}
