#pragma once

#include <string>

// The switches of an update check: one text of blank-separated switches, each tested by substring
// search, handed unchanged to the external updater when one is installed.
inline constexpr const char* kSwitchShow = "-show";
// An up-to-date result shows nothing (both are given by the start-up check).
inline constexpr const char* kSwitchShowNew = "-shownew";
inline constexpr const char* kSwitchNothingExit = "-nothingexit";
// Never offer the updater's own page (the built-in check never offers it anyway).
inline constexpr const char* kSwitchDontOfferUpdaterPage = "-dontoffervekupdaterpage";
// A failed check, or an installed version newer than the published one, shows nothing.
inline constexpr const char* kSwitchSilentError = "-silenterror";
// Skip the web check and show the manual-check dialog.
inline constexpr const char* kSwitchNoHelperWeb = "-nohelperweb";

// The menu command's switches, and the start-up check's.
inline constexpr const char* kMenuUpdateSwitches = "-show";
inline constexpr const char* kStartupUpdateSwitches =
    "-shownew -nothingexit -dontoffervekupdaterpage -silenterror";

// Substring test, as the updater itself reads them.
bool HasSwitch(const std::string& switches, const char* name);

// True for a check that says nothing when the program is up to date (the start-up check). Such a
// check also shows no progress window while it runs.
bool IsQuietCheck(const std::string& switches);

// "Update Check for: " + name ("Update Check" alone for an empty name).
std::string UpdateCheckTitle(const std::string& name);
