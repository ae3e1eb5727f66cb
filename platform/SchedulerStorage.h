#pragma once

// The appointment storage of the scheduler: events on resources, with
// custom fields, the notices a view redraws on and the storage events a
// data module turns into service calls. No window is involved; the
// scheduler widget is a view over it.

#include "DateTime.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace korv {

// How an event shows its time ("State").
enum TSchedulerEventState { esFree = 0, esTentative = 1, esBusy = 2, esOutOfOffice = 3 };

// Value types of custom fields; text is the default.
enum class TSchedulerFieldType { Text, Integer, Boolean };

struct TSchedulerCustomField {
    QString Name;
    TSchedulerFieldType Type = TSchedulerFieldType::Text;
};
using TSchedulerCustomFields = std::vector<TSchedulerCustomField>;

// One appointment. A storage's events carry its custom field definitions;
// a field that was never written is null (unlike an empty text).
class TSchedulerEvent {
public:
    TSchedulerEvent() = default;
    explicit TSchedulerEvent(std::shared_ptr<const TSchedulerCustomFields> fields) : m_fields(std::move(fields)) {}

    // Stable for the life of the stored event; 0 before it is stored.
    qint64 Id() const { return m_id; }

    QString Caption;
    QString Location;
    QString Message;
    int LabelColor = 0;   // 0x00BBGGRR
    TDateTime Start = 0;
    TDateTime Finish = 0;
    bool AllDayEvent = false;
    bool Reminder = false;
    int ReminderMinutesBeforeStart = 15;
    int State = esBusy;

    // The ids of the resources the event is shared with, in the order given.
    const QList<int> &ResourceIds() const { return m_resourceIds; }
    void SetResourceIds(const QList<int> &ids);
    bool IsSharedWith(int resourceId) const { return m_resourceIds.contains(resourceId); }

    // By name without regard to case; an unknown name raises.
    QVariant CustomField(const QString &name) const;
    bool IsNull(const QString &name) const { return CustomField(name).isNull(); }
    // Converted to the field's type; a null value makes the field null.
    void SetCustomField(const QString &name, const QVariant &value);
    const TSchedulerCustomFields &CustomFields() const;

private:
    friend class TSchedulerStorage;
    int FieldIndex(const QString &name) const;

    qint64 m_id = 0;
    QList<int> m_resourceIds;
    std::shared_ptr<const TSchedulerCustomFields> m_fields;
    std::vector<QVariant> m_values;
};

struct TSchedulerResource {
    int ResourceID = 0;
    QString Name;
    int ImageIndex = -1;
    QTime WorkStart = QTime(8, 0);
    QTime WorkFinish = QTime(17, 0);
    std::array<bool, 7> WorkDays{false, true, true, true, true, true, false};   // Sunday first
};

// The storage. Changes made through a control event (the editor's working
// copy) or a deletion go through the storage events first; a handler that
// sets handled drops the change. Loads append and clear without asking
// anybody but still tell the views.
class TSchedulerStorage : public QObject {
    Q_OBJECT

public:
    // (storage, the event as it will be stored, handled).
    using THandler = std::function<void(TSchedulerStorage &, TSchedulerEvent &, bool &)>;

    TSchedulerStorage();
    ~TSchedulerStorage() override;

    THandler OnEventInserted;
    THandler OnEventModified;
    THandler OnEventDeleted;

    // Custom fields, in definition order; events made afterwards carry them,
    // stored events keep their values by name.
    void ClearCustomFields();
    void AddCustomField(const QString &name, TSchedulerFieldType type = TSchedulerFieldType::Text);
    const TSchedulerCustomFields &CustomFields() const { return *m_fields; }

    // An unstored event with this storage's fields.
    TSchedulerEvent NewEvent() const { return TSchedulerEvent(m_fields); }

    // Events in the order they were stored.
    int EventCount() const { return int(m_order.size()); }
    const TSchedulerEvent &Event(int index) const;
    const TSchedulerEvent *FindEvent(qint64 id) const;
    // Events overlapping [start, finish): starts before finish and ends after
    // start (an event of no length counts at its start).
    QList<const TSchedulerEvent *> EventsInRange(TDateTime start, TDateTime finish) const;

    // Stores a copy at once, without the storage events (loads). The id.
    qint64 Append(const TSchedulerEvent &event);
    // The change of a stored event's fields without the storage events.
    void Change(qint64 id, const std::function<void(TSchedulerEvent &)> &edit);
    // Writes a working copy back: a new one (id 0 or no longer stored) is
    // inserted, then modified; an existing one modified. False when a
    // handler dropped the insertion or the modification. The copy takes the
    // stored id.
    bool Post(TSchedulerEvent &copy);
    // Removes the event unless the deletion handler drops it; false then,
    // and for an unknown id.
    bool Delete(qint64 id);
    // Removes every event; each goes through the deletion handler.
    void DeleteAll();

    // Resources in order.
    int ResourceCount() const { return int(m_resources.size()); }
    const TSchedulerResource &Resource(int index) const { return m_resources.at(std::size_t(index)); }
    const TSchedulerResource *FindResource(int resourceId) const;
    void ClearResources();
    void AddResource(const TSchedulerResource &resource);

    // Nested updates: one Changed at the end of the outermost.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_updateDepth > 0; }
    // Every view reloads everything (message 0x806).
    void FullRefresh();

signals:
    void Changed();
    void ResourcesChanged();
    void Refreshed();

private:
    TSchedulerEvent *Stored(qint64 id);
    void Notify();
    void SortIndex();

    std::shared_ptr<const TSchedulerCustomFields> m_fields;
    std::map<qint64, TSchedulerEvent> m_events;
    std::vector<qint64> m_order;
    // Ids by start, rebuilt lazily for range queries.
    mutable std::vector<std::pair<TDateTime, qint64>> m_byStart;
    mutable bool m_byStartValid = false;
    mutable TDateTime m_longest = 0;
    std::vector<TSchedulerResource> m_resources;
    qint64 m_nextId = 1;
    int m_updateDepth = 0;
    bool m_pending = false;
};

// Labels of events: caption and colour (0x00BBGGRR), one program-wide list
// that the options rename.
struct TSchedulerLabel {
    QString Caption;
    int Color = 0;
};
QList<TSchedulerLabel> &SchedulerLabels();
// Puts the ten standard labels back.
void ResetSchedulerLabels();

// The scheduler's own texts ("Free", "&Busy", "Resource", ...), replaced by
// the program's words where it has set one.
QString SchedulerText(const QString &text);
void SetSchedulerText(const QString &text, const QString &replacement);
void ResetSchedulerTexts();
// The show-time-as texts in state order, after replacement.
QStringList SchedulerShowTimeAsTexts();

// How a scheduler view lays out weeks and days.
// In the scheduling options' order.
enum class TSchedulerStartOfWeek { System = 0, Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };
struct TSchedulerViewSettings {
    TSchedulerStartOfWeek StartOfWeek = TSchedulerStartOfWeek::System;
    std::array<bool, 7> WorkDays{false, true, true, true, true, true, false};   // Sunday first
    QTime WorkStart = QTime(8, 0);
    QTime WorkFinish = QTime(17, 0);
    // The first day of the week as Qt numbers it (1 Monday .. 7 Sunday);
    // System takes the locale's.
    int FirstDayOfWeek() const;
};

} // namespace korv
