#pragma once

// The launchers of the transaction editor: a new estimate, work order or
// invoice, an appointment's editing and the opening of a stored
// transaction, each over the editor event they prepare. The editor's unit
// registers the factory that makes the editor.

#include "SchedulerStorage.h"

#include <QString>

#include <functional>
#include <memory>

namespace korv {

// The transaction editor as the launchers drive it; the editor's unit
// registers a factory.
class ITransactionEditor {
public:
    virtual ~ITransactionEditor() = default;
    virtual bool HasTransactionFrame() const = 0;
    virtual void SetCaption(const QString &caption) = 0;
    // "Estimate", "Work Order" or "Invoice" in the frame's type box.
    virtual void SetTransactionType(const QString &type) = 0;
    virtual void FixTransactionType() = 0;
    virtual void ShowPageTabs() = 0;
    virtual void AdaptTabsToType() = 0;
    // The "Appointment Details" sheet first and active, the association
    // panel hidden and its box ticked.
    virtual void OpenOnAppointmentPage() = 0;
    virtual void ShowWorkOrderSearch() = 0;
    virtual void SetAppointmentChecked(bool checked) = 0;
    virtual void SetAppointmentEnabled(bool enabled) = 0;
    virtual void HideAssociationPanel() = 0;
    virtual void PopulateFromEstimateId(const QString &txnId) = 0;
    virtual void PopulateFromInvoiceId(const QString &txnId) = 0;
    virtual void PopulateFromWorkOrderId(const QString &txnId) = 0;
    // The platform editor's preparation, then the modal showing.
    virtual void Initialize() = 0;
    virtual int ShowModal() = 0;
};

class TSchedulingData;
// Makes the editor over the module's editor event.
using TTransactionEditorFactory =
    std::function<std::unique_ptr<ITransactionEditor>(TSchedulingData &data, TSchedulerEvent &event)>;
void SetTransactionEditorFactory(TTransactionEditorFactory factory);
bool HasTransactionEditorFactory();
// The editor while a launcher shows it, else nullptr.
ITransactionEditor *OpenTransactionEditor();

class TTransactionLaunchers {
public:
    explicit TTransactionLaunchers(TSchedulingData &data);
    ~TTransactionLaunchers();
    TTransactionLaunchers(const TTransactionLaunchers &) = delete;
    TTransactionLaunchers &operator=(const TTransactionLaunchers &) = delete;

    TSchedulerEvent *EditorEvent() const { return m_editorEvent.get(); }
    // Now, for an hour.
    TSchedulerEvent CreateNewEvent() const;
    void NewEstimate();
    void NewWorkOrder();
    void NewInvoice();
    void EditAppointment(const TSchedulerEvent &event);
    void OpenEstimate(const QString &txnId);
    void OpenInvoice(const QString &txnId);
    void OpenWorkOrder(const QString &txnId);

private:
    void NewTransaction(const QString &caption, const QString &type, bool pageTabs);
    void OpenTransaction(const QString &txnId, const QString &type);
    void ShowEditor(ITransactionEditor &editor);

    // The bays, the appointments and the editor's factory argument.
    TSchedulingData &m_data;
    std::unique_ptr<TSchedulerEvent> m_editorEvent;
};

} // namespace korv
