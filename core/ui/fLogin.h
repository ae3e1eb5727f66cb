#pragma once

#include <QDialog>
#include <QLabel>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class TLoginForm;
}

namespace korv {

class TkxServerManager;

// The login dialog: the server, the user and the password to log in with.
// OK logs in through the application context's session manager; a refused login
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

    // Why the dialog came up (the automatic login's failure), shown on one
    // line above the fields; empty hides it.
    void SetReason(const QString &reason);
    QString Reason() const { return m_reason; }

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
    void ShowReason();

    std::unique_ptr<Ui::TLoginForm> m_ui;
    std::unique_ptr<TkxServerManager> m_serverManager;
    QWidget *m_reasonRow = nullptr;
    QLabel *m_reasonLabel = nullptr;
    QString m_reason;
};

} // namespace korv
