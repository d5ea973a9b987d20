// The loadable progress module: the progress window and its charts behind one C entry point.
#include "gui/journal/progress_module.h"
#include "gui/journal/progress_window.h"

namespace {

QWidget* CreateProgressWindow(const ProgressWindowArguments& arguments) {
    return new ProgressWindow(arguments.journal, arguments.clock, arguments.settings,
                              arguments.saveSettings, arguments.parent);
}

void ReloadProgressWindow(QWidget* window) {
    static_cast<ProgressWindow*>(window)->Reload();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const ProgressWindowModule*
SomnicueProgressWindowModule() {
    static const ProgressWindowModule module{CreateProgressWindow, ReloadProgressWindow};
    return &module;
}
