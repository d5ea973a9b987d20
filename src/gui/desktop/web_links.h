#pragma once

#include <functional>

#include <QUrl>

// The web addresses the program opens, built from the hosts set at build time (CMake cache
// variables SOMNICUE_WEB_HOST, SOMNICUE_FORUM_TOPIC and SOMNICUE_SEARCH_HOST).

// The program's page on its forum: host + "/forum/index.php?topic=" + topic.
QUrl ProgramPageAddress();
// A web search for "lucid dreaming": host + "/search?q=lucid+dreaming".
QUrl LucidDreamingSearchAddress();

// An address the program may hand to the browser: http or https with a host. Anything else
// (file:, javascript:, a program to run) is never opened, wherever it came from.
bool IsWebAddress(const QUrl& address);

using UrlOpener = std::function<bool(const QUrl&)>;
// Opens a web address with the desktop's browser (opener: QDesktopServices::openUrl when empty);
// false, and nothing opened, when it is not a web address.
bool OpenWebAddress(const QUrl& address, const UrlOpener& opener = {});
