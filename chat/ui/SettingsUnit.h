#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TSettingsFrame;
}

namespace korv::chat {

class TClientForm;

// The "Settings" tab: nickname, log-out time, automatic response, the
// remote-control gateway and the tray box.
class TSettingsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TSettingsFrame(TClientForm *form);
    ~TSettingsFrame() override;

    void LoadSettings();
    // Checks, writes everything at once, closes the tab and logs in again.
    // Answers false (the tab stays) when a value is refused.
    bool SaveSettings();
    void cxButton1Click() { SaveSettings(); }
    void cxButton2Click();

    std::unique_ptr<Ui::TSettingsFrame> ui;

private:
    TClientForm *m_form;
};

} // namespace korv::chat
