#pragma once

#include "fOptionsBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace korv {

// The scheduler's look: the appointment labels' and the show-time-as
// states' texts (stored with the shop's scheduling options), all-day events
// above the schedule and the next and previous appointment buttons.
class TSchedulerOptions : public TOptionsBaseFrame {
    Q_OBJECT

public:
    explicit TSchedulerOptions(QWidget *parent = nullptr);

    bool ApplyChanges() override;
    // A box differs from its setting, or a label's or state's text from
    // what was loaded or last applied.
    bool IsModified() const override;

    QComboBox *LabelComboBox() const { return m_labels; }
    QLineEdit *LabelEdit() const { return m_labelEdit; }
    QPushButton *DefaultLabelsButton() const { return m_defaultLabels; }
    QComboBox *ShowTimeAsComboBox() const { return m_states; }
    QLineEdit *ShowTimeAsEdit() const { return m_stateEdit; }
    QPushButton *DefaultShowTimeAsButton() const { return m_defaultStates; }
    QCheckBox *AllDayAboveCheckBox() const { return m_allDayAbove; }
    QCheckBox *ButtonsCheckBox() const { return m_buttons; }

    void DefaultLabelsButtonClick();
    void DefaultShowTimeAsButtonClick();

private:
    void FillLabels();
    void FillStates();
    QStringList Texts() const;

    QComboBox *m_labels = nullptr;
    QLineEdit *m_labelEdit = nullptr;
    QPushButton *m_defaultLabels = nullptr;
    QComboBox *m_states = nullptr;
    QLineEdit *m_stateEdit = nullptr;
    QPushButton *m_defaultStates = nullptr;
    QCheckBox *m_allDayAbove = nullptr;
    QCheckBox *m_buttons = nullptr;
    QStringList m_appliedTexts;
};

} // namespace korv
