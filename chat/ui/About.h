#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TAboutForm;
}

namespace korv::chat {

// The about box: product, version, notice and the support contacts.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);
    ~TAboutForm() override;

    void DrennikLinkLblClick();

    std::unique_ptr<Ui::TAboutForm> ui;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The program's version as "major.minor.release".
QString GetFileVersionText();

} // namespace korv::chat
