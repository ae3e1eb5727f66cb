#pragma once

// The appointment in the memo of its QuickBooks work order: written when
// the appointment is stored, cleared when it is deleted, when the company
// file accepts qbXML 3.0 and the setting or the user agrees.

#include <QString>

#include <functional>

namespace korv {

class ISchedulingPrompts;
class TkxApplicationContext;
class TQuickBooksConnection;
class TSchedulerEvent;
class kxEmployeeArray;

class TWorkOrderMemo {
public:
    // prompts is the owner's, which may change it later; installers gives
    // the appointment's current installers.
    TWorkOrderMemo(TkxApplicationContext &context, TQuickBooksConnection &connection, ISchedulingPrompts *const &prompts,
                   std::function<kxEmployeeArray &()> installers);

    QString BuildScheduleMemo(const TSchedulerEvent &event);
    void UpdateWorkOrderSchedule(const QString &txnId, TSchedulerEvent &event);
    void ClearWorkOrderSchedule(const QString &txnId);

private:
    bool MayUpdateMemo(const QString &question);
    void UpdateWorkOrderMemo(const QString &txnId, const QString &memo);
    void HandleWorkOrderNotFound(TSchedulerEvent &event);

    TkxApplicationContext &m_context;
    TQuickBooksConnection &m_connection;
    ISchedulingPrompts *const &m_prompts;
    std::function<kxEmployeeArray &()> m_installers;
};

} // namespace korv
