#pragma once

#include "fOptionsBase.h"

#include <QStringList>

#include <memory>

namespace Ui {
class TConnectionOptionsFrame;
}

namespace korv {

class TkxServer;
class TkxServerManager;

// The connection page of the options dialog: the built-in server or another
// location, and the account to log in with. Applying it stores the program
// settings, lets the data module reconnect and stores the server list.
class TConnectionOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT

public:
    explicit TConnectionOptionsFrame(QWidget *parent = nullptr);
    ~TConnectionOptionsFrame() override;

    // The page's part of the options dialog: stores the choice and
    // reconnects; true when the page may close.
    bool ApplyChanges() override;
    // Whether a control differs from what was loaded or last applied.
    bool IsModified() const override;
    int GetHelpContext() const override { return 4; }

    TkxServerManager *ServerManager() const { return m_serverManager.get(); }

    void DefaultRadioButtonClick();
    void BrowseButtonClick();
    void ServerComboBoxPropertiesChange();
    void UserComboBoxPropertiesChange();

private:
    // The server whose users the user box offers.
    TkxServer *UserServer() const;
    void EnableServerBox();
    // The choice and the account as the controls show them.
    QStringList ControlValues() const;

    std::unique_ptr<Ui::TConnectionOptionsFrame> m_ui;
    std::unique_ptr<TkxServerManager> m_serverManager;
    QStringList m_appliedValues;
};

} // namespace korv
