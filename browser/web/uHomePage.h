#pragma once

#include <QString>
#include <QStringList>

namespace korv {

// The home page's address: the local "Homepage" folder beside the program
// with "/LocalHomepage", otherwise the user's client home on the content
// server ("korv/" when the login result names none).
QString HomePageAddress(bool localHomepage, const QString &appDir, const QString &homepagePath,
                        const QString &contentHost);

// What a navigation of the home page's content asks for.
enum class TInternalLinkKind {
    None,             // an ordinary address: it loads
    VehicleSelection, // "VEHICLE_SELECTION.INTERNAL"
    AutoUpdate,       // "AUTO_UPDATE.INTERNAL"
    Execute,          // "<action>.Execute" of an allowed action
    NotImplemented,   // any other ".Internal" or ".Execute" name
};

struct TInternalLink {
    TInternalLinkKind Kind = TInternalLinkKind::None;
    // For Execute: the action's object name as the main window spells it.
    QString Action;
};

// The extension of the whole address: from its last "." on, or nothing
// when a "\" or ":" comes after that ".".
QString AddressExtension(const QString &address);

// The links of the home page that run commands of the program. The content
// comes over plain HTTP, so ".Execute" runs only the actions of
// ExecuteAllowList (compared without regard to case), never any action
// the content names.
TInternalLink ClassifyInternalLink(const QString &address);

// Pages and groups (vehicle selection and browsing, home page, documents,
// products, manufacturers, forums, installs, solvers), updates, help,
// about and live chat.
const QStringList &ExecuteAllowList();

// A style sheet for the home page that hides its links to these actions
// ("<action>.Execute" in any mix of case), so that the page offers no
// command the program does not; empty for none.
QString HiddenCommandLinksCss(const QStringList &actions);

} // namespace korv
