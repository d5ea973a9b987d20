#pragma once

#include <functional>
#include <string>

class Clock;
class JournalStore;
class QWidget;
class Settings;

// The progress window and Qt Charts live in a module beside the executable, loaded when the window
// first opens. Qt Charts brings the OpenGL libraries with it, whose loading time and memory a
// program that starts at every log-in should not pay for a window that is seldom opened.
inline constexpr const char* kProgressModuleFile = "libsomnicue_progress.so";
inline constexpr const char* kProgressModuleEntry = "SomnicueProgressWindowModule";

// What the progress window is made of; see ProgressWindow.
struct ProgressWindowArguments {
    JournalStore& journal;
    const Clock& clock;
    Settings& settings;
    std::function<void()> saveSettings;
    QWidget* parent = nullptr;
};

// The module's functions: a new progress window (owned by its parent), and its reload, which
// reads the journal again and shows the window.
struct ProgressWindowModule {
    QWidget* (*create)(const ProgressWindowArguments& arguments) = nullptr;
    void (*reload)(QWidget* window) = nullptr;
};

// The module's entry point: its functions, which live as long as the module.
using ProgressWindowModuleFunction = const ProgressWindowModule*();

// Loads the module from folder (with or without a trailing "/"); null with the reason in error
// when it cannot be loaded. The module stays loaded to the end.
const ProgressWindowModule* LoadProgressModule(const std::string& folder, std::string& error);
