#include "night_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

NightFixture::NightFixture() : startFolder_(std::filesystem::current_path().string()) {
    AddSound("Chimes/bell.mp3");
    AddSound("Messages/dream.mp3");
    AddSound("test.mp3");
    WriteFile(program + "ConfigDir.ini", "CONFIGDIR=" + config + "\n");
    paths.executable = program + "somnicue";
    paths.folders[ShellFolder::Personal] = dir.file("Documents");
}

NightFixture::~NightFixture() {
    // The engine is ended explicitly so that it ends before the working folder is changed back
    // below.
    engine.reset();
    std::error_code error;
    std::filesystem::current_path(startFolder_, error);
    if (error) {
        ADD_FAILURE() << "cannot return to " << startFolder_ << ": " << error.message();
    }
}

NightServices NightFixture::Services() {
    NightServices services{paths, audio, *shownMessages, autostart, clock};
    services.triggerTimer = &timer;
    return services;
}

NightEngine& NightFixture::MakeEngine() {
    return MakeEngine(Services());
}

NightEngine& NightFixture::MakeEngine(const NightServices& services) {
    engine = std::make_unique<NightEngine>(services);
    engine->SetView(&view);
    return *engine;
}

void NightFixture::StartEngine(const std::function<void(Settings&)>& prepare) {
    StartEngine(Services(), prepare);
}

void NightFixture::StartEngine(const NightServices& services,
                               const std::function<void(Settings&)>& prepare) {
    MakeEngine(services);
    engine->SetUp();
    if (prepare) {
        prepare(engine->CurrentSettings());
    }
    engine->CompleteStartup();
}

std::string NightFixture::Sound(const std::string& name) const {
    return program + "Sounds/" + name;
}

std::string NightFixture::AddSound(const std::string& name) {
    std::string path = Sound(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, "not really an mp3");
    return path;
}

std::string NightFixture::LogText() {
    // Ending the engine first lets the night finish its log before the file is read; the test
    // cannot use the engine afterwards.
    engine.reset();
    return ReadFile(config + "OperationsLog.txt");
}
