#include "gui/desktop/single_instance.h"

#include <cstdio>

#include "gui/desktop/instance_args.h"
#include "gui/desktop/instance_channel.h"

SingleInstance::SingleInstance(WindowStates& windowStates, Hooks hooks, QStringList ownArgs,
                               QString folder, QObject* parent)
    : QObject(parent),
      windowStates_(windowStates),
      hooks_(std::move(hooks)),
      ownArgs_(std::move(ownArgs)),
      folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::MustGiveWayToRunningInstance() {
    // With the option off no copy meets another: each runs on its own.
    if (!hooks_.onlyOneInstance()) {
        return false;
    }
    channel_ = new InstanceChannel(folder_, this);
    switch (channel_->Join(ownArgs_)) {
        case InstanceChannel::Role::First:
            connect(channel_, &InstanceChannel::ArgumentsReceived, this,
                    &SingleInstance::InstanceStarted);
            break;
        case InstanceChannel::Role::HandedOver:
        case InstanceChannel::Role::Stopped:
            return true;
        case InstanceChannel::Role::NoAnswer:
            // Another copy holds the lock but does not answer: leaving is better than a second
            // copy playing the night's sounds twice.
            return Leave("Somnicue: another copy runs but did not answer; leaving.");
        case InstanceChannel::Role::Unavailable:
            // No private folder for the lock (one taken by another user, a read-only temporary
            // folder): this copy runs on its own rather than not at all.
            (void)std::fputs("Somnicue: cannot check for a running copy; running on its own.\n",
                             stderr);
            break;
    }
    // A copy met through another runtime folder (another log-in, or XDG_RUNTIME_DIR unset in
    // one) would share the settings and the journal with this one: one copy per configuration.
    const QString configuration =
        hooks_.configurationFolder ? hooks_.configurationFolder() : QString();
    if (configuration.isEmpty()) {
        return false;
    }
    switch (channel_->GuardConfigurationFolder(configuration, ownArgs_)) {
        case InstanceChannel::Role::First:
        case InstanceChannel::Role::Unavailable:
            return false;
        case InstanceChannel::Role::HandedOver:
        case InstanceChannel::Role::Stopped:
            return true;
        case InstanceChannel::Role::NoAnswer:
            break;
    }
    return Leave("Somnicue: another copy runs with the same configuration folder (" +
                 configuration + ") in another session; leaving.");
}

bool SingleInstance::Leave(const QString& text) {
    (void)std::fputs(qPrintable(text + "\n"), stderr);
    if (hooks_.tellUser) {
        hooks_.tellUser(text);
    }
    return true;
}

void SingleInstance::InstanceStarted(const QStringList& args) {
    pendingInstanceArgs_ = args;
    handOverPending_ = true;
    hooks_.startDeferredTimer();
}

void SingleInstance::ProcessOwnCommandLine() {
    // The program's own switches change nothing at start ("-folder" and its value included);
    // "-show" and "-minimize" act only when a later copy hands them over.
    // A copy that arrived while this one was still starting shares the timer run that processes
    // the own command line: one more run serves it, after start-up.
    if (handOverPending_) {
        hooks_.startDeferredTimer();
    }
}

void SingleInstance::ProcessPendingInstanceArgs() {
    handOverPending_ = false;
    if (!pendingInstanceArgs_.isEmpty()) {
        const InstanceArgsAction action = ActionForHandedOverArgs(pendingInstanceArgs_);
        pendingInstanceArgs_.clear();
        if (action == InstanceArgsAction::Restore) {
            windowStates_.RestoreFromTray();
        } else if (action == InstanceArgsAction::Hide) {
            windowStates_.HideToTray();
        }
        return;
    }
    // Started again with nothing to say: the user is looking for the window.
    hooks_.beep();
    windowStates_.RestoreFromTray();
    if (windowStates_.IsTrayIconVisible()) {
        hooks_.showBalloon("Somnicue Message",
                           "Hi there -- It's me, Somnicue.\n\nI was already running down here in "
                           "your system tray.\nNext time, just double or right click this icon to "
                           "restore me.",
                           25);
    }
}

void SingleInstance::ShowGreetingBalloon() {
    if (windowStates_.IsWindowHidden() && windowStates_.IsTrayIconVisible()) {
        hooks_.showBalloon("Somnicue",
                           "Greetings -- It's me, Somnicue.\n\nI am running down here in your "
                           "system tray.",
                           20);
    }
}
