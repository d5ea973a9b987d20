#pragma once

#include <memory>
#include <string>

#include "gui/desktop/desktop_services.h"

// The main window's one handle on the desktop integration: it forwards each request to the part
// attached for it; a part not attached answers with nothing. The update check is never attached
// here: the program hands the window its own (UpdateCheckService), and this one stands in only for
// a window made without it.
class DesktopServicesHub : public InstanceService, public HelpLinks, public UpdateChecker {
public:
    void AttachInstanceService(InstanceService* service) { instance_ = service; }
    void AttachHelpLinks(std::unique_ptr<HelpLinks> links) { links_ = std::move(links); }

    bool MustGiveWayToRunningInstance() override {
        return instance_ != nullptr && instance_->MustGiveWayToRunningInstance();
    }
    void ProcessOwnCommandLine() override { Instance().ProcessOwnCommandLine(); }
    void ProcessPendingInstanceArgs() override { Instance().ProcessPendingInstanceArgs(); }
    void ShowGreetingBalloon() override { Instance().ShowGreetingBalloon(); }

    void ShowHelpContents() override { Links().ShowHelpContents(); }
    void ShowHelpSection(const QString& section) override { Links().ShowHelpSection(section); }
    void LearnMoreAboutLucidDreaming() override { Links().LearnMoreAboutLucidDreaming(); }
    void VisitHomepage() override { Links().VisitHomepage(); }
    void VisitForum() override { Links().VisitForum(); }
    void ShowAbout() override { Links().ShowAbout(); }
    void OpenVolumeMixer() override { Links().OpenVolumeMixer(); }

    void CheckForUpdates(const std::string& switches) override {
        nothing_.CheckForUpdates(switches);
    }

private:
    InstanceService& Instance() {
        return instance_ != nullptr ? *instance_ : static_cast<InstanceService&>(nothing_);
    }
    HelpLinks& Links() { return links_ ? *links_ : static_cast<HelpLinks&>(nothing_); }

    // Owned by its Qt parent (the main window).
    InstanceService* instance_ = nullptr;
    std::unique_ptr<HelpLinks> links_;
    NullDesktopServices nothing_;
};
