#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace korv {

// The pop-up panel in which the user picks the kind of appointment search.
// Options that cannot be used (QuickBooks not set up, no customer picker)
// are hidden and the others move up in their places.
class TScheduleSearchOptionsFrame : public QFrame {
    Q_OBJECT

public:
    explicit TScheduleSearchOptionsFrame(QWidget *owner = nullptr);

    enum TOption { CustomerOption, WorkOrderOption, VINNumberOption, TextOption, OptionCount };

    QRadioButton *OptionButton(int option) const { return m_buttons[option]; }
    QLabel *OptionLabel(int option) const { return m_labels[option]; }
    QPushButton *CloseButton() const { return m_close; }
    QToolButton *HelpButton() const { return m_help; }
    // Checks the option without telling anybody.
    void CheckOption(int option);
    bool IsOptionOffered(int option) const;


signals:
    void OptionClicked(int option);
    void CloseClicked();

private:
    void CloseButtonClick();
    void CustomerRadioButtonClick(int option);
    void HelpButtonClick();

    QRadioButton *m_buttons[OptionCount];
    QLabel *m_labels[OptionCount];
    QPushButton *m_close;
    QToolButton *m_help;
};

} // namespace korv
