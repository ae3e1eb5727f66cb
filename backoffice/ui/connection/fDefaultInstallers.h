#pragma once

// The default technicians of one install bay, edited from the bay options.

#include <QDialog>

class QDialogButtonBox;
class QLabel;

namespace korv {

class TInstallerSelectFrame;
class kxBayInstallers;

class TDefaultInstallersForm : public QDialog {
    Q_OBJECT

public:
    explicit TDefaultInstallersForm(QWidget *parent = nullptr);
    TInstallerSelectFrame *InstallerSelect() const { return m_installers; }
    QLabel *HeaderTitle() const { return m_title; }
    QLabel *HeaderCaption() const { return m_caption; }
    QDialogButtonBox *Buttons() const { return m_buttons; }

private:
    QLabel *m_title;
    QLabel *m_caption;
    TInstallerSelectFrame *m_installers;
    QDialogButtonBox *m_buttons;
};

// The bay options' editor of one bay's default technicians: loads the entry,
// shows the form modally and, after OK, puts the chosen technicians into it.
bool EditDefaultInstallers(QWidget *parent, kxBayInstallers &entry);

} // namespace korv
