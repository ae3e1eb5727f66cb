#pragma once

// The server and user boxes that the login dialog and the connection
// options page share; the rules behind them are in uServiceLocation.h.

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace korv {

class TkxServer;
class TkxServerList;

namespace ServerChoice {

// Refills the server box: the built-in entry by its name (when asked for)
// and the others by their location. The text stays selected when it is an
// item, else the first item is.
void FillServers(QComboBox *box, const TkxServerList &servers, bool includeBuiltIn);
// Refills the user box with the users of the server (none when null). The
// text stays selected when it is an item, else the first item is; without a
// server the box keeps its text.
void FillUsers(QComboBox *box, const TkxServer *server);
// Shows the saved password and "Save Password" of the user named in the box
// (nothing, unticked, when the name is not one of the server's users).
void ShowUserPassword(const QComboBox *userBox, const TkxServer *server, QCheckBox *savePassword,
                      QLineEdit *password);
// Lets the user pick a server library; its path replaces the box's text.
void BrowseForLibrary(QWidget *parent, QComboBox *serverBox);

// Replaces the browse dialog (tests): answers the chosen file, or an empty
// text for none.
using TBrowseAnswerer = std::function<QString(const QString &startFolder)>;
TBrowseAnswerer SetBrowseAnswerer(TBrowseAnswerer answerer);

} // namespace ServerChoice

} // namespace korv
