#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace korv {

class TMainForm;

// The about box: program title, version, physical memory, the support web
// site and help-desk address, and the system information window.
class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget *popupParent = nullptr);

    QLabel *ProductLabel() const { return m_productLabel; }
    QLabel *VersionLabel() const { return m_versionLabel; }
    QLabel *WebsiteLabel() const { return m_websiteLabel; }
    QLabel *EmailLabel() const { return m_emailLabel; }
    QLabel *MemoryLabel() const { return m_memoryLabel; }
    QPushButton *SystemInfoButton() const { return m_systemInfoButton; }
    QPushButton *TechSupportButton() const { return m_techSupportButton; }

    void FillTexts();
    // "&System Info...": the system information window, and the box closes.
    void cxButton2Click();
    // "&Tech Support..." and the e-mail address: the main window's support
    // action.
    void cxButton3Click();
    void WebsiteLabelClick();

private:
    QLabel *m_productLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_websiteLabel = nullptr;
    QLabel *m_emailLabel = nullptr;
    QLabel *m_memoryLabel = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_systemInfoButton = nullptr;
    QPushButton *m_techSupportButton = nullptr;
};

} // namespace korv
