#pragma once

#include <QDialog>

namespace korv {

class TApplyPaymentsFrame;

// "Receive Payments": the apply-payments frame in a modal window of its
// own, which stays open while the frame says so.
class TReceivePaymentsForm : public QDialog {
    Q_OBJECT

public:
    explicit TReceivePaymentsForm(QWidget *owner);

    TApplyPaymentsFrame *ApplyPayments() const { return m_frame; }
    // "Done": closes through the frame's question.
    void CancelButtonClick();
    // Closing asks the frame; its "stay open" keeps the window.
    void done(int result) override;

private:
    TApplyPaymentsFrame *m_frame;
};

// The main window's "Receive Payments" action: the window shown modally.
void ShowReceivePayments(QWidget *owner);

} // namespace korv
