#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace Ui {
class TLoginForm;
}

namespace korv {

class TkxServer;
class TkxServerList;
class TkxServerManager;
class TqelSettings;

// Steps that the login dialog and the connection options frame share.
namespace ServerChoice {

// Appends the built-in server's entry (name, description, the built-in
// default location).
void AddBuiltInServer(TkxServerList &servers);
// The first server whose location, trimmed, equals the text, trimmed,
// without regard to case; else the first whose name does; else -1.
int IndexOfServer(const TkxServerList &servers, const QString &text);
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
// Adds or updates the server entry for a location typed by the user (not
// when the text is blank).
void StoreServer(TkxServerList &servers, const QString &text);
// Adds or updates the user (not when the name is blank or there is no server).
void StoreUser(TkxServer *server, const QString &userText, const QString &password, bool rememberPassword);
// A stored "ServiceLoc" equal to the built-in default location is removed
// and "DefaultService" set. Returns the stored location, trimmed.
QString NormalizeServiceLocation(TqelSettings &settings);

// Replaces the browse dialog (tests): answers the chosen file, or an empty
// text for none.
using TBrowseAnswerer = std::function<QString(const QString &startFolder)>;
TBrowseAnswerer SetBrowseAnswerer(TBrowseAnswerer answerer);

} // namespace ServerChoice

// The login dialog: the server, the user and the password to log in with.
// OK logs in through the data module's session manager; a refused login
// goes to the crash reporter and the dialog stays open. After a login the
// settings "DefaultService", "ServiceLoc", "LastUser" and "LastPassword" and
// the server list are stored.
class TLoginForm : public QDialog {
    Q_OBJECT

public:
    // popupParent: the main window; it parents the dialog only once it is
    // visible, before that the dialog stands on its own on the task bar.
    explicit TLoginForm(QWidget *popupParent = nullptr);
    ~TLoginForm() override;

    // Shows the dialog modally (or asks the answerer) and returns the result.
    int ShowModal();

    TkxServerManager *ServerManager() const { return m_serverManager.get(); }

    void OkButtonClick();
    void CancelButtonClick();
    void BrowseButtonClick();
    void ServerComboBoxPropertiesChange();
    void UserComboBoxPropertiesChange();

    // Stands in for the modal loop (tests): given the form as created, it
    // may drive the form's controls and answers the modal result.
    using Answerer = std::function<int(TLoginForm &form)>;
    static Answerer SetAnswerer(Answerer answerer);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormActivate();
    bool IsBuiltInText(const QString &text) const;

    std::unique_ptr<Ui::TLoginForm> m_ui;
    std::unique_ptr<TkxServerManager> m_serverManager;
};

} // namespace korv
