/*
 * Keeps appointments in a map by id, with a separate list for the order they were stored in and a
 * lazily built index by start for range queries. Post and Delete ask the handlers first, while
 * Append and Change write directly; all of them mark the index stale and end in Notify, which
 * sends Changed or holds it back during an update. Custom field values are held by position, and
 * the storage and its events share one list of definitions that gives those positions their names
 * and types. The label list and the replaced texts at the end are program-wide and independent of
 * any storage.
 */
#include "SchedulerStorage.h"

#include "Exception.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace korv {

namespace {

// Stands in for an event made without definitions. It is static because CustomFields() returns a
// reference to it.
const TSchedulerCustomFields &NoFields()
{
    static const TSchedulerCustomFields none;
    return none;
}

QVariant Converted(const QVariant &value, TSchedulerFieldType type)
{
    // Null passes through for every type, so that writing null clears a field instead of storing
    // 0, false or an empty text.
    if (value.isNull() || !value.isValid())
        return QVariant();
    switch (type) {
    case TSchedulerFieldType::Integer: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        if (!ok)
            throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
        return QVariant(int(number));
    }
    case TSchedulerFieldType::Boolean:
        return QVariant(value.toBool());
    case TSchedulerFieldType::Text:
        break;
    }
    return QVariant(value.toString());
}

} // namespace

// Keeps the first of each duplicate: 3, 1, 3 is stored as 3, 1.
void TSchedulerEvent::SetResourceIds(const QList<int> &ids)
{
    m_resourceIds.clear();
    for (int id : ids)
        if (!m_resourceIds.contains(id))
            m_resourceIds << id;
}

const TSchedulerCustomFields &TSchedulerEvent::CustomFields() const
{
    return m_fields ? *m_fields : NoFields();
}

int TSchedulerEvent::FieldIndex(const QString &name) const
{
    const TSchedulerCustomFields &fields = CustomFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    throw Exception(QStringLiteral("Custom field not found: %1").arg(name));
}

QVariant TSchedulerEvent::CustomField(const QString &name) const
{
    const std::size_t index = std::size_t(FieldIndex(name));
    // The value list may be shorter than the definitions, since AddCustomField does not grow it. A
    // missing position reads as null.
    return index < m_values.size() ? m_values[index] : QVariant();
}

void TSchedulerEvent::SetCustomField(const QString &name, const QVariant &value)
{
    const std::size_t index = std::size_t(FieldIndex(name));
    // Converted before anything is touched, so a value that raises leaves the old one in place.
    QVariant converted = Converted(value, CustomFields()[index].Type);
    if (m_values.size() <= index)
        m_values.resize(CustomFields().size());
    m_values[index] = std::move(converted);
}

// ---------------------------------------------------------------------------

TSchedulerStorage::TSchedulerStorage() : m_fields(std::make_shared<const TSchedulerCustomFields>()) {}

TSchedulerStorage::~TSchedulerStorage() = default;

void TSchedulerStorage::ClearCustomFields()
{
    // The values must go along with the definitions: being positional, they would otherwise turn
    // up under whatever fields are added next.
    m_fields = std::make_shared<const TSchedulerCustomFields>();
    for (auto &[id, event] : m_events) {
        event.m_fields = m_fields;
        event.m_values.clear();
    }
}

void TSchedulerStorage::AddCustomField(const QString &name, TSchedulerFieldType type)
{
    for (const TSchedulerCustomField &field : *m_fields)
        if (field.Name.compare(name, Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("Duplicate custom field name: %1").arg(name));
    // The current list is shared as const with events, including working copies outside the
    // storage, so an extended copy replaces it. The new field goes at the end, which keeps the
    // positions of existing values right.
    auto fields = std::make_shared<TSchedulerCustomFields>(*m_fields);
    fields->push_back({name, type});
    m_fields = fields;
    // Stored events keep their values; the new field is null.
    for (auto &[id, event] : m_events)
        event.m_fields = m_fields;
}

const TSchedulerEvent &TSchedulerStorage::Event(int index) const
{
    // An index out of range throws std::out_of_range; a negative one does too, as it becomes a
    // huge unsigned number.
    return m_events.at(m_order.at(std::size_t(index)));
}

const TSchedulerEvent *TSchedulerStorage::FindEvent(qint64 id) const
{
    const auto found = m_events.find(id);
    return found == m_events.end() ? nullptr : &found->second;
}

TSchedulerEvent *TSchedulerStorage::Stored(qint64 id)
{
    const auto found = m_events.find(id);
    return found == m_events.end() ? nullptr : &found->second;
}

// Rebuilds the (start, id) pairs and the longest duration, which tells EventsInRange how far back
// to look. The duration starts at 0, so an event that finishes before its start cannot make it
// negative.
void TSchedulerStorage::SortIndex()
{
    m_byStart.clear();
    m_longest = 0;
    m_byStart.reserve(m_events.size());
    for (const auto &[id, event] : m_events) {
        m_byStart.emplace_back(event.Start, id);
        m_longest = std::max(m_longest, event.Finish - event.Start);
    }
    std::sort(m_byStart.begin(), m_byStart.end());
    m_byStartValid = true;
}

QList<const TSchedulerEvent *> TSchedulerStorage::EventsInRange(TDateTime start, TDateTime finish) const
{
    // Sorting waits for the first query after a change, so loading many events costs one sort
    // instead of one per Append.
    if (!m_byStartValid)
        const_cast<TSchedulerStorage *>(this)->SortIndex();
    // No event that starts before start - longest can reach into the range.
    const auto first = std::lower_bound(m_byStart.begin(), m_byStart.end(),
                                        std::make_pair(start - m_longest, std::numeric_limits<qint64>::min()));
    QList<const TSchedulerEvent *> result;
    // With a longest event of 2 and the range [10, 12), the scan begins at events starting at 8
    // and stops at the first one starting at 12 or later.
    for (auto it = first; it != m_byStart.end() && it->first < finish; ++it) {
        const TSchedulerEvent &event = m_events.at(it->second);
        // The scan also meets events that ended too early. For a range from 10, an event from 8 to
        // 10 is left out, while one from 10 to 10 is kept by the second test.
        if (event.Finish > start || (event.Finish <= event.Start && event.Start >= start))
            result << &event;
    }
    // Equal starts fall back to the order of storing, so that simultaneous events keep a steady
    // order. The linear search in m_order runs only for such ties.
    std::sort(result.begin(), result.end(), [this](const TSchedulerEvent *a, const TSchedulerEvent *b) {
        if (a->Start != b->Start)
            return a->Start < b->Start;
        return std::find(m_order.begin(), m_order.end(), a->Id()) < std::find(m_order.begin(), m_order.end(), b->Id());
    });
    return result;
}

qint64 TSchedulerStorage::Append(const TSchedulerEvent &event)
{
    TSchedulerEvent stored = event;
    // The id that came with the event is ignored: appending a copy of a stored event makes a
    // second event. The counter only rises, so ids of deleted events do not come back.
    stored.m_id = m_nextId++;
    stored.m_fields = m_fields;
    m_events.emplace(stored.m_id, std::move(stored));
    m_order.push_back(m_nextId - 1);
    m_byStartValid = false;
    Notify();
    return m_nextId - 1;
}

void TSchedulerStorage::Change(qint64 id, const std::function<void(TSchedulerEvent &)> &edit)
{
    // For an unknown id the edit is not called and no notice goes out.
    TSchedulerEvent *event = Stored(id);
    if (!event)
        return;
    edit(*event);
    // The edit may have assigned a whole other event, id included. The id must stay equal to the
    // map key.
    event->m_id = id;
    m_byStartValid = false;
    Notify();
}

bool TSchedulerStorage::Post(TSchedulerEvent &copy)
{
    copy.m_fields = m_fields;
    // A copy whose event was deleted in the meantime counts as new. Its old id is cleared, so the
    // insertion handler sees 0 and Append gives a fresh one.
    if (copy.m_id == 0 || !Stored(copy.m_id)) {
        copy.m_id = 0;
        bool handled = false;
        if (OnEventInserted)
            OnEventInserted(*this, copy, handled);
        if (handled)
            return false;
        // The event is stored and announced here, before the modification handler is asked; a
        // refusal there leaves it stored as appended.
        copy.m_id = Append(copy);
    }
    // The handler works on the copy; what it changed is stored with the rest
    // once it returns.
    bool handled = false;
    if (OnEventModified)
        OnEventModified(*this, copy, handled);
    if (handled)
        return false;
    // Looked up again because the handler has the storage in hand and may have deleted the event.
    if (TSchedulerEvent *stored = Stored(copy.m_id)) {
        *stored = copy;
        m_byStartValid = false;
        Notify();
    }
    return true;
}

bool TSchedulerStorage::Delete(qint64 id)
{
    TSchedulerEvent *stored = Stored(id);
    if (!stored)
        return false;
    // The handler sees a copy: what it might change does not outlive the
    // event.
    TSchedulerEvent copy = *stored;
    bool handled = false;
    if (OnEventDeleted)
        OnEventDeleted(*this, copy, handled);
    if (handled)
        return false;
    // Erased by id, not through the pointer from above: the handler may have removed the event
    // already, and erasing an absent id does nothing.
    m_events.erase(id);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), id), m_order.end());
    m_byStartValid = false;
    Notify();
    return true;
}

void TSchedulerStorage::DeleteAll()
{
    // Bundles the notices of all deletions into one Changed. The catch block closes the update
    // when a handler throws; otherwise the depth would stay raised and Changed would remain held
    // back.
    BeginUpdate();
    try {
        // A copy, since Delete takes ids out of m_order while the loop runs. Events whose deletion
        // the handler drops stay.
        const std::vector<qint64> ids = m_order;
        for (qint64 id : ids)
            Delete(id);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

const TSchedulerResource *TSchedulerStorage::FindResource(int resourceId) const
{
    for (const TSchedulerResource &resource : m_resources)
        if (resource.ResourceID == resourceId)
            return &resource;
    return nullptr;
}

void TSchedulerStorage::ClearResources()
{
    m_resources.clear();
    // Resource notices go out at once, even between BeginUpdate and EndUpdate.
    emit ResourcesChanged();
}

void TSchedulerStorage::AddResource(const TSchedulerResource &resource)
{
    m_resources.push_back(resource);
    emit ResourcesChanged();
}

void TSchedulerStorage::BeginUpdate()
{
    ++m_updateDepth;
}

void TSchedulerStorage::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the depth cannot go below 0.
    if (m_updateDepth == 0)
        return;
    // Two nested BeginUpdate calls, three appends and two EndUpdate calls give one Changed, at the
    // second EndUpdate. The flag is cleared before the signal, so a slot that opens its own update
    // starts without a leftover notice.
    if (--m_updateDepth == 0 && m_pending) {
        m_pending = false;
        emit Changed();
    }
}

void TSchedulerStorage::Notify()
{
    if (m_updateDepth > 0)
        m_pending = true;
    else
        emit Changed();
}

void TSchedulerStorage::FullRefresh()
{
    emit Refreshed();
}

// ---------------------------------------------------------------------------

namespace {

// Caption and colour (0x00BBGGRR) of the standard labels.
const TSchedulerLabel StandardLabels[] = {
    {QStringLiteral("None"), 0xFFFFFF},
    {QStringLiteral("Important"), 0x8496FF},
    {QStringLiteral("Business"), 0xF0AA7A},
    {QStringLiteral("Personal"), 0x7AE1A3},
    {QStringLiteral("Vacation"), 0xC1C1C1},
    {QStringLiteral("Must Attend"), 0x50ACFF},
    {QStringLiteral("Travel Required"), 0xDDF4FF},
    {QStringLiteral("Needs Preparation"), 0x9EDFCD},
    {QStringLiteral("Birthday"), 0xE5C4C6},
    {QStringLiteral("Anniversary"), 0xB0D4CF},
};

QList<TSchedulerLabel> StandardLabelList()
{
    return QList<TSchedulerLabel>(std::begin(StandardLabels), std::end(StandardLabels));
}

QHash<QString, QString> &TextReplacements()
{
    static QHash<QString, QString> replacements;
    return replacements;
}

} // namespace

// Hands out the live list: what a caller changes in it holds for the whole program until
// ResetSchedulerLabels.
QList<TSchedulerLabel> &SchedulerLabels()
{
    static QList<TSchedulerLabel> labels = StandardLabelList();
    return labels;
}

void ResetSchedulerLabels()
{
    SchedulerLabels() = StandardLabelList();
}

QString SchedulerText(const QString &text)
{
    // The original text is the key and also the default. Keys match exactly, so "Busy" and "&Busy"
    // are replaced separately.
    return TextReplacements().value(text, text);
}

void SetSchedulerText(const QString &text, const QString &replacement)
{
    TextReplacements().insert(text, replacement);
}

void ResetSchedulerTexts()
{
    TextReplacements().clear();
}

// The positions must match the values of TSchedulerEventState: Busy is at 2, as esBusy is.
QStringList SchedulerShowTimeAsTexts()
{
    return {SchedulerText(QStringLiteral("Free")), SchedulerText(QStringLiteral("Tentative")),
            SchedulerText(QStringLiteral("Busy")), SchedulerText(QStringLiteral("Out of office"))};
}

int TSchedulerViewSettings::FirstDayOfWeek() const
{
    if (StartOfWeek == TSchedulerStartOfWeek::System)
        return int(QLocale().firstDayOfWeek());
    // Sunday .. Saturday: Sunday is 7 in Qt's numbering.
    const int day = int(StartOfWeek) - 1;   // 0 Sunday
    return day == 0 ? 7 : day;
}

} // namespace korv
