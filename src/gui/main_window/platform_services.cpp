#include "gui/main_window/platform_services.h"

#include "core/config/folder_paths.h"
#include "platform/gst/audio_module.h"

PlatformServices::PlatformServices()
    : audio([this] { return LoadAudioModule(ProgramFolder("", paths)); }) {}
