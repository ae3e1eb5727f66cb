#pragma once

// The scheduler's event editor: subject, location, label, start and end,
// all-day, reminder, show time as, the bays and the message of one working
// copy of an event. Descendants (the transaction editor) override the load,
// store, post and clear-modified steps.

#include "SchedulerStorage.h"

#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QWidget;

namespace korv {

class TSchedulerEventEditor : public QDialog {
    Q_OBJECT

public:
    // Edits a working copy of an event of the storage; a copy with id 0 is new.
    TSchedulerEventEditor(TSchedulerStorage &storage, TSchedulerEvent &event, QWidget *parent = nullptr);
    ~TSchedulerEventEditor() override;

    TSchedulerStorage &Storage() const { return m_storage; }
    TSchedulerEvent &Event() const { return m_event; }
    // Whether the copy went into the storage.
    bool Posted() const { return m_posted; }
    bool Modified() const { return m_modified; }

    // Fills the controls from the copy; called once before the form is shown.
    void LoadValues();
    // OK: validates the dates, stores, posts, clears the modified flags and
    // closes. False when the dates were refused or the post was dropped.
    bool Apply();
    // Deletes the stored event and closes.
    void DeleteEvent();

    // The controls, for descendants and tests.
    QLineEdit *SubjectEdit() const { return m_subject; }
    QLineEdit *LocationEdit() const { return m_location; }
    QComboBox *LabelCombo() const { return m_label; }
    QDateEdit *StartDateEdit() const { return m_startDate; }
    QTimeEdit *StartTimeEdit() const { return m_startTime; }
    QDateEdit *EndDateEdit() const { return m_endDate; }
    QTimeEdit *EndTimeEdit() const { return m_endTime; }
    QCheckBox *AllDayCheck() const { return m_allDay; }
    QCheckBox *ReminderCheck() const { return m_reminder; }
    QComboBox *ReminderCombo() const { return m_reminderTime; }
    QComboBox *ShowTimeAsCombo() const { return m_state; }
    QListWidget *ResourceList() const { return m_resources; }
    QPlainTextEdit *MessageEdit() const { return m_message; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }
    QPushButton *DeleteButton() const { return m_delete; }
    // The panels a descendant may move into its own layout.
    QWidget *GeneralPanel() const { return m_general; }
    QWidget *TimePanel() const { return m_timePanel; }
    QWidget *ResourcePanel() const { return m_resourcePanel; }
    QWidget *MessagePanel() const { return m_messagePanel; }
    QWidget *ButtonPanel() const { return m_buttons; }

protected:
    // The roles a descendant overrides.
    virtual void LoadEventValuesIntoControls();
    virtual void StoreEventValuesFromControls();
    virtual bool IsResourcePanelVisible() const;
    // Writes the copy into the storage; true when it was stored.
    virtual bool PostEvent();
    virtual void ClearModifiedFlags();

    void SetModified() { m_modified = true; }

private:
    void UpdateTimeControls();
    // Moving the start moves the end with it: the appointment keeps its length.
    void StartMoved();
    void KeepLength();
    TDateTime StartFromControls() const;
    TDateTime FinishFromControls() const;

    TSchedulerStorage &m_storage;
    TSchedulerEvent &m_event;
    bool m_posted = false;
    bool m_modified = false;
    bool m_loading = false;
    qint64 m_length = 0;   // seconds from start to end, kept while the start moves
    bool m_followingStart = false;

    QWidget *m_general = nullptr;
    QWidget *m_timePanel = nullptr;
    QWidget *m_resourcePanel = nullptr;
    QWidget *m_messagePanel = nullptr;
    QWidget *m_buttons = nullptr;
    QLineEdit *m_subject = nullptr;
    QLineEdit *m_location = nullptr;
    QComboBox *m_label = nullptr;
    QDateEdit *m_startDate = nullptr;
    QTimeEdit *m_startTime = nullptr;
    QDateEdit *m_endDate = nullptr;
    QTimeEdit *m_endTime = nullptr;
    QCheckBox *m_allDay = nullptr;
    QCheckBox *m_reminder = nullptr;
    QComboBox *m_reminderTime = nullptr;
    QComboBox *m_state = nullptr;
    QLabel *m_resourceLabel = nullptr;
    QListWidget *m_resources = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_delete = nullptr;
};

// The plain editor, shown modally; true when the copy was posted.
bool ShowSchedulerEventEditor(TSchedulerStorage &storage, TSchedulerEvent &event, QWidget *parent);

} // namespace korv
