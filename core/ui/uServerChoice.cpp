/*
 * Fills the server and user boxes from the server list and shows the saved password of the chosen
 * user. The fill functions block the box's signals and keep its text where they can, so a caller
 * has to refresh dependent fields itself, from server to users to password. Browsing writes a
 * picked path into the server box, through a dialog or a replaceable answerer.
 */
#include "uServerChoice.h"

#include "kxServerManager.h"
#include "qelMiscFuncs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>

#include <utility>

namespace korv {
namespace {

ServerChoice::TBrowseAnswerer &BrowseAnswerer()
{
    static ServerChoice::TBrowseAnswerer answerer;
    return answerer;
}

// Selects the item equal to the text (without regard to case), else the
// first item.
void SelectItem(QComboBox *box, const QString &text)
{
    // Qt makes the first item added to an empty box current by itself, so that choice is dropped
    // first.
    box->setCurrentIndex(-1);
    int index = box->findText(text, Qt::MatchFixedString);
    if (index < 0 && box->count() > 0)
        index = 0;
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

namespace ServerChoice {

void FillServers(QComboBox *box, const TkxServerList &servers, bool includeBuiltIn)
{
    BusyCursorScope busy;
    const QSignalBlocker blocker(box);
    // Read before clear(), which also empties the edit of an editable box.
    const QString text = box->currentText();
    box->clear();
    for (int i = 0; i < servers.Count(); ++i) {
        const TkxServer *server = servers.Items(i);
        if (server->BuiltIn && !includeBuiltIn)
            continue;
        // The item carries the server's address as a number and owns nothing, so it is good only
        // while that server exists.
        box->addItem(server->BuiltIn ? server->Name() : server->Location, QVariant::fromValue(quintptr(server)));
    }
    SelectItem(box, text);
    if (box->count() == 0)
        box->setEditText(text);
}

void FillUsers(QComboBox *box, const TkxServer *server)
{
    BusyCursorScope busy;
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->clear();
    if (!server) {
        box->setEditText(text);
        return;
    }
    const TkxUserList *users = server->Users();
    for (int i = 0; i < users->Count(); ++i)
        box->addItem(users->Items(i)->Name());
    // The box lists its users sorted.
    box->model()->sort(0);
    // Selecting after the sort makes the fallback the alphabetically first user. Rows no longer
    // match the order of server->Users(), so users have to be looked up by name.
    SelectItem(box, text);
    if (box->count() == 0)
        box->setEditText(text);
}

void ShowUserPassword(const QComboBox *userBox, const TkxServer *server, QCheckBox *savePassword,
                      QLineEdit *password)
{
    const TkxUser *user = nullptr;
    if (server) {
        const int index = server->Users()->IndexOfName(userBox->currentText());
        // The name must be known to the server and also listed in the box.
        if (index >= 0 && userBox->findText(userBox->currentText(), Qt::MatchFixedString) >= 0)
            user = server->Users()->Items(index);
    }
    if (user) {
        savePassword->setChecked(user->RememberPassword);
        password->setText(user->Password);
    } else {
        savePassword->setChecked(false);
        password->clear();
    }
}

// Returns the previous answerer so that it can be put back; an empty one brings the dialog back.
TBrowseAnswerer SetBrowseAnswerer(TBrowseAnswerer answerer)
{
    return std::exchange(BrowseAnswerer(), std::move(answerer));
}

void BrowseForLibrary(QWidget *parent, QComboBox *serverBox)
{
    QString folder = QFileInfo(serverBox->currentText().trimmed()).absolutePath();
    // An empty text needs its own test, because its absolute path can still be an existing folder.
    // With "C:/apps/srv.dll" the start is "C:/apps" if that exists.
    if (serverBox->currentText().trimmed().isEmpty() || !QDir(folder).exists())
        folder = GetAppDir();
    QString fileName;
    if (const TBrowseAnswerer &answerer = BrowseAnswerer()) {
        fileName = answerer(folder);
    } else {
        QFileDialog dialog(parent, QStringLiteral("Open"), folder,
                           QStringLiteral("Application Extensions (*.dll)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setDefaultSuffix(QStringLiteral("dll"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            fileName = dialog.selectedFiles().first();
    }
    // An empty name means nothing was picked, and the box keeps its text.
    if (!fileName.isEmpty())
        serverBox->setEditText(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
}

} // namespace ServerChoice

} // namespace korv
