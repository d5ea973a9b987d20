/*
 * Builds the program's forum page and a lucid-dreaming search from hosts fixed at build time, and
 * opens an address only when it is http or https with a host.
 */
#include "gui/desktop/web_links.h"

#include <QDesktopServices>
#include <QUrlQuery>

#include "version.h"

QUrl ProgramPageAddress() {
    QUrl address(QStringLiteral(SOMNICUE_WEB_HOST));
    address.setPath("/forum/index.php");
    // The topic is percent-encoded so that its characters cannot break the query.
    address.setQuery("topic=" + QUrl::toPercentEncoding(QStringLiteral(SOMNICUE_FORUM_TOPIC)));
    return address;
}

QUrl LucidDreamingSearchAddress() {
    QUrl address(QStringLiteral(SOMNICUE_SEARCH_HOST));
    address.setPath("/search");
    address.setQuery("q=lucid+dreaming");
    return address;
}

bool IsWebAddress(const QUrl& address) {
    // Lowered so that "HTTP" or "Https" pass the same check.
    const QString scheme = address.scheme().toLower();
    return address.isValid() && (scheme == "http" || scheme == "https") &&
           !address.host().isEmpty();
}

bool OpenWebAddress(const QUrl& address, const UrlOpener& opener) {
    if (!IsWebAddress(address)) {
        return false;
    }
    // A given opener replaces the call to the desktop's browser.
    return opener ? opener(address) : QDesktopServices::openUrl(address);
}
