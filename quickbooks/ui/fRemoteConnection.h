#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TRemoteConnectionForm;
}

namespace korv {

// "Connect to QuickBooks": where the QuickBooks Remote Connector runs, its
// user, password and certificate. "OK" stores them (the password encrypted)
// once the remote computer is a host name or IP address and the certificate,
// when named, exists; otherwise it says what is wrong and stays open.
class TRemoteConnectionForm : public QDialog {
    Q_OBJECT

public:
    explicit TRemoteConnectionForm(QWidget *parent = nullptr);
    ~TRemoteConnectionForm() override;

    void LoadSettings();
    void SaveSettings();

    QString Host() const;
    int Port() const;
    QString Username() const;
    QString Certificate() const;

public slots:
    void accept() override;

private:
    void BrowseCertificate();

    std::unique_ptr<Ui::TRemoteConnectionForm> m_ui;
};

} // namespace korv
