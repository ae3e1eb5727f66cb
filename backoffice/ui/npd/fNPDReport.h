#pragma once

// The dialog "Submit NPD Report": the shop's NPD account and store
// information; Submit builds the previous week's sales report from
// QuickBooks, uploads it to the firm's server and records the submission.

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace korv {

class GizmoHeader;
class TaskDialog;
struct TNPDFtpAccount;

// Machine-wide values of the report: the firm's FTP server (host with an
// optional port) and its web site; "" when not configured.
QString NPDFtpHost();
QString NPDWebAddress();

class TNPDReportForm : public QDialog {
    Q_OBJECT

public:
    explicit TNPDReportForm(QWidget *parent = nullptr);
    ~TNPDReportForm() override;

    GizmoHeader *HeaderPanel() const { return m_header; }
    QSpinBox *StoreCountEdit() const { return m_storeCount; }
    QSpinBox *StoreNumberEdit() const { return m_storeNumber; }
    QLineEdit *NPDIdEdit() const { return m_npdId; }
    QLineEdit *UsernameEdit() const { return m_username; }
    QLineEdit *PasswordEdit() const { return m_password; }
    QCheckBox *PassiveCheckbox() const { return m_passive; }
    QPushButton *SubmitButton() const { return m_submit; }
    QPushButton *CancelButton() const { return m_cancel; }
    QLabel *LearnLabel() const { return m_learn; }
    TaskDialog *ReportDialog() const { return m_progress.get(); }

    void SubmitButtonClick();
    void CancelButtonClick();
    void LearnLabelClick();
    bool Uploading() const { return m_uploading; }

    // While the report is uploaded, Cancel, Escape and the close box break
    // the upload off and leave the dialog open.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    bool CheckValue(QLineEdit *edit, const QString &name);
    bool Upload(const QString &fileName, const QByteArray &bytes, const TNPDFtpAccount &account);

    GizmoHeader *m_header = nullptr;
    QSpinBox *m_storeCount = nullptr;
    QSpinBox *m_storeNumber = nullptr;
    QLineEdit *m_npdId = nullptr;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_passive = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_learn = nullptr;
    std::unique_ptr<TaskDialog> m_progress;
    bool m_uploading = false;
    bool m_uploadCancelled = false;
};

// The main window's "NPD Report": the dialog over the main window with the
// action's image and hint in its header, modally.
void RunNPDReport();
// Stands in for the modal showing (tests): given the dialog as created.
using TNPDReportAnswerer = std::function<int(TNPDReportForm &form)>;
TNPDReportAnswerer SetNPDReportAnswerer(TNPDReportAnswerer answerer);

} // namespace korv
