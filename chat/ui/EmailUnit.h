#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TEmailForm;
}

namespace korv::chat {

// "Send Email": the user's address and question, mailed to support.
class TEmailForm : public QDialog {
    Q_OBJECT
public:
    explicit TEmailForm(QWidget *parent = nullptr);
    ~TEmailForm() override;

    // Answers whether the mail went out (the form then closes with OK).
    bool SendButtonClick();

    std::unique_ptr<Ui::TEmailForm> ui;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace korv::chat
