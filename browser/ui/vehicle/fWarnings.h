#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace korv {

class GizmoHeader;

// "Warnings": the vehicle's warnings as a bulleted list. The form grows
// with the wrapped lines (8 + their heights + 154 pixels, never below 254).
class TWarningsForm : public QDialog {
    Q_OBJECT

public:
    explicit TWarningsForm(QWidget *owner = nullptr);
    ~TWarningsForm() override;

    // One line of the text per warning.
    void ShowWarnings(const QString &text);
    QString Text() const { return m_text; }
    QWidget *HolderPanel() const { return m_holderPanel; }
    QPushButton *CloseButton() const { return m_closeButton; }

    // The form while it is open (shown by the information page).
    static TWarningsForm *Current();

private:
    GizmoHeader *m_headerPanel;
    QWidget *m_holderPanel;
    QPushButton *m_closeButton;
    QString m_text;
};

} // namespace korv
