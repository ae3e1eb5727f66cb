#pragma once

#include "uSystemInformation.h"

#include <QDialog>

#include <functional>

class QTreeWidget;

namespace korv {

// The "System Information" window of the about box: the facts of this
// machine, read only.
class TSystemInfoForm : public QDialog {
    Q_OBJECT

public:
    explicit TSystemInfoForm(const TSystemInformationSources &sources, QWidget *parent = nullptr);

    QTreeWidget *List() const { return m_list; }

    // The program's sources: the machine's, the primary screen and the
    // data folder.
    static TSystemInformationSources ProgramSources();
    // How the about box shows the window (modeless, deleting itself on
    // close); tests set their own.
    static std::function<void(QWidget *parent)> &Show();

private:
    QTreeWidget *m_list;
};

} // namespace korv
