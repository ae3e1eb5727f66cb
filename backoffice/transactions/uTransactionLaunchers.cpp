/*
 * Opens the transaction editor modally, over an event prepared beforehand, for a new transaction,
 * an existing appointment or a stored transaction. The public calls differ in caption, type and
 * page set-up, and all end in ShowEditor. The event is stored in m_editorEvent before the
 * registered factory runs, because the editor is built over a reference to it. Without a factory,
 * or when the factory gives no editor, a call prepares the event and returns without showing
 * anything.
 */
#include "uTransactionLaunchers.h"

#include "PrivateMessage.h"
#include "qelMiscFuncs.h"
#include "dmScheduling.h"
#include "kxScheduling_Intf.h"

namespace korv {

namespace {

TTransactionEditorFactory &EditorFactory()
{
    // A function-local static is built on first use, so a unit that registers its factory during
    // static initialization does not depend on the order in which units are initialized.
    static TTransactionEditorFactory factory;
    return factory;
}
// Not owned: it points at the editor held by the launcher's own unique_ptr and is set only while
// ShowEditor runs.
ITransactionEditor *g_openEditor = nullptr;

using Busy = BusyCursorScope;

} // namespace

void SetTransactionEditorFactory(TTransactionEditorFactory factory)
{
    EditorFactory() = std::move(factory);
}

bool HasTransactionEditorFactory()
{
    return bool(EditorFactory());
}

ITransactionEditor *OpenTransactionEditor()
{
    return g_openEditor;
}

TTransactionLaunchers::TTransactionLaunchers(TSchedulingData &data) : m_data(data) {}

TTransactionLaunchers::~TTransactionLaunchers() = default;

TSchedulerEvent TTransactionLaunchers::CreateNewEvent() const
{
    TSchedulerEvent event = m_data.SchedulerStorage().NewEvent();
    event.Start = Now();
    // Times count in days, so 1.0 / 24 is one hour.
    event.Finish = event.Start + 1.0 / 24;
    return event;
}

void TTransactionLaunchers::ShowEditor(ITransactionEditor &editor)
{
    g_openEditor = &editor;
    // The destructor resets the pointer on a normal return and on an exception alike, so
    // OpenTransactionEditor does not give out an editor that its launcher has already destroyed.
    struct TClear {
        ~TClear() { g_openEditor = nullptr; }
    } clear;
    editor.Initialize();
    editor.ShowModal();
}

void TTransactionLaunchers::NewTransaction(const QString &caption, const QString &type, bool pageTabs)
{
    const Busy busy;
    // The bays come before their resources, and both before the editor is made; a later call skips
    // the loading once bays are there.
    if (!m_data.HasInstallBays()) {
        m_data.LoadInstallBays();
        m_data.LoadBayResources(m_data.SchedulerStorage());
    }
    m_editorEvent = std::make_unique<TSchedulerEvent>(CreateNewEvent());
    if (!EditorFactory())
        return;
    std::unique_ptr<ITransactionEditor> editor = EditorFactory()(m_data, *m_editorEvent);
    // With QuickBooks configured, an editor without a transaction frame could not take the type
    // set below, so it is dropped unshown.
    if (!editor || (m_data.IsQuickBooksConfigured() && !editor->HasTransactionFrame()))
        return;
    editor->SetCaption(caption);
    editor->SetTransactionType(type);
    if (pageTabs)
        editor->ShowPageTabs();
    ShowEditor(*editor);
}

void TTransactionLaunchers::NewEstimate()
{
    NewTransaction(QStringLiteral("Create Estimate"), QStringLiteral("Estimate"), false);
}

void TTransactionLaunchers::NewWorkOrder()
{
    NewTransaction(QStringLiteral("Create Work Order"), QStringLiteral("Work Order"), true);
}

void TTransactionLaunchers::NewInvoice()
{
    NewTransaction(QStringLiteral("Create Invoice"), QStringLiteral("Invoice"), false);
}

void TTransactionLaunchers::EditAppointment(const TSchedulerEvent &event)
{
    // The editor works on a copy, so the caller's event is not changed by what is done in the
    // editor.
    m_editorEvent = std::make_unique<TSchedulerEvent>(event);
    if (!EditorFactory())
        return;
    std::unique_ptr<ITransactionEditor> editor = EditorFactory()(m_data, *m_editorEvent);
    if (!editor)
        return;
    editor->OpenOnAppointmentPage();
    // Without QuickBooks only the appointment page is prepared. With it, the type is set before it
    // is fixed and before the tabs are adapted to it.
    if (m_data.IsQuickBooksConfigured()) {
        editor->SetTransactionType(QStringLiteral("Work Order"));
        editor->FixTransactionType();
        editor->ShowWorkOrderSearch();
        editor->AdaptTabsToType();
    }
    ShowEditor(*editor);
}

void TTransactionLaunchers::OpenTransaction(const QString &txnId, const QString &type)
{
    const Busy busy;
    m_editorEvent = std::make_unique<TSchedulerEvent>(CreateNewEvent());
    const bool workOrder = type == QLatin1StringView("Work Order");
    // A work order's install is owned here through found, while the other types borrow a pointer
    // from the data module. Both are read through install, which stays null when the transaction
    // has no appointment.
    std::unique_ptr<kxScheduledInstall5> found;
    kxScheduledInstall5 *install = nullptr;
    {
        // Frozen only while the event and its installers are taken: the
        // main window paints while QuickBooks is waited for and while the
        // editor is open over it.
        const MainFormUpdateScope frozen;
        if (workOrder) {
            found = m_data.FindInstallForWorkOrder(txnId);
            install = found.get();
        } else {
            install = m_data.GetInstallForTransaction(txnId, false);
        }
        if (install) {
            m_data.InstallToEvent(*install, *m_editorEvent);
            m_data.GetCurrentInstallers()->Assign(install->GetInstallers());
        }
    }
    if (!EditorFactory())
        return;
    std::unique_ptr<ITransactionEditor> editor = EditorFactory()(m_data, *m_editorEvent);
    if (!editor)
        return;
    // A work order that has an appointment keeps the tie: the box is ticked, then disabled, and
    // the association panel goes. For other types the box stays open to change.
    if (install)
        editor->SetAppointmentChecked(true);
    if (workOrder && install) {
        editor->SetAppointmentEnabled(false);
        editor->HideAssociationPanel();
    }
    editor->SetTransactionType(type);
    if (workOrder) {
        editor->ShowPageTabs();
        // With an appointment the frame reads the work order of the event.
        if (!install)
            editor->PopulateFromWorkOrderId(txnId);
    } else if (type == QLatin1StringView("Estimate")) {
        editor->PopulateFromEstimateId(txnId);
    } else {
        editor->PopulateFromInvoiceId(txnId);
    }
    // The type is fixed only after the populate calls, which come after the type was set.
    editor->FixTransactionType();
    ShowEditor(*editor);
}

void TTransactionLaunchers::OpenEstimate(const QString &txnId)
{
    OpenTransaction(txnId, QStringLiteral("Estimate"));
}

void TTransactionLaunchers::OpenInvoice(const QString &txnId)
{
    OpenTransaction(txnId, QStringLiteral("Invoice"));
}

void TTransactionLaunchers::OpenWorkOrder(const QString &txnId)
{
    OpenTransaction(txnId, QStringLiteral("Work Order"));
}

} // namespace korv
