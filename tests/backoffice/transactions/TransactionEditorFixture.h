#pragma once

// The transaction editor offscreen over the scheduling data module, its task
// dialogs answered from a list.

#include "SchedulingFixture.h"

#include "QBDemoCompany.h"
#include "ibqComponents.h"
#include "fApplyPayments.h"
#include "fCheckSchedule.h"
#include "fInstallerSelect.h"
#include "fScheduledJob.h"
#include "fScheduledTransaction.h"
#include "fTransactionSelect.h"
#include "fCustomerSelect.h"
#include "fTransactionItems.h"
#include "ibqComponents.h"
#include "uTransactionLines.h"
#include "uScheduledTransaction.h"
#include "fTransactionEditor.h"
#include "fWorkOrderLookup.h"
#include "fInventorySelect.h"
#include "uDropDownEdit.h"
#include "widgets/DataGrid.h"
#include "uApplicationWindow.h"
#include "kxScheduling_Intf.h"
#include "uDisabledBeep.h"
#include "widgets/PrintingSystem.h"
#include "widgets/ReportLink.h"
#include "widgets/Scheduler.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QTimeEdit>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace qbdemo = korv::testsvc::qbdemo;

namespace {

// One answer of a task dialog: the link with that result, the box as given.
struct TAnswer {
    int Result;
    bool Verified = false;
};

class TransactionEditorTest : public SchedulingDataTest {
protected:
    // The company file's invoices of one number.
    void FindInvoicesNumbered(TibqObjSearch &search, const QString &number)
    {
        search.QBConnectionString = m_data->GetConnectionString();
        search.QueryType = TibqObjSearch::qtInvoices;
        search.RefNumber = number;
        search.Search();
    }
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        LoadTwoBays();
        m_data->LoadSchedule(false, At(2011, 3, 15));
        m_sink.Take();
        // A dialog nobody expected fails the test instead of waiting.
        m_unexpected = std::make_unique<ScopedTaskDialogAnswerer>([](const TaskDialog &dialog) {
            ADD_FAILURE() << "unexpected dialog: " << dialog.Title().toStdString() << ": "
                          << dialog.Content().toStdString();
            return std::optional<TaskDialogResult>(TaskDialogResult{mrCancel, -1, -1, false});
        });
    }
    void TearDown() override
    {
        m_unexpected.reset();
        SchedulingDataTest::TearDown();
    }
    TSchedulerStorage &Storage() { return m_data->SchedulerStorage(); }
    // A new invoice of Pat Payne's, shown, whose add QuickBooks held past the
    // user's Cancel of its OK and then made.
    std::unique_ptr<TTransactionEditorForm> InvoiceCancelledThenMade()
    {
        auto editor = NewEditor(QStringLiteral("Invoice"));
        editor->show();
        PickCustomer(*editor->TransactionFrame(), qbdemo::CustomerPayne, QStringLiteral("P"));
        AddLines(*editor->TransactionFrame(), {qbdemo::ItemInstallLabor});
        CancelledThenMade(QStringLiteral("<InvoiceAddRq>"),
                          [&] { EXPECT_THROW(editor->OkActionExecute(), EBlockingCallAbandoned); });
        return editor;
    }
    // A saved invoice opened in the editor, shown.
    std::unique_ptr<TTransactionEditorForm> OpenInvoice(const QString &id)
    {
        auto editor = NewEditor(u"Invoice"_s, [&id](TTransactionEditorForm &e) {
            e.PopulateFromInvoiceId(id);
            e.FixTransactionType();
        });
        editor->show();
        return editor;
    }
    // The editor over a new appointment on 20 March 2011, 9 to 10, set up
    // as the launchers do before its preparation.
    std::unique_ptr<TTransactionEditorForm> NewEditor(const QString &type = QString(),
                                                      const std::function<void(TTransactionEditorForm &)> &setUp = {})
    {
        m_event = std::make_unique<TSchedulerEvent>(m_data->CreateNewEvent());
        m_event->Start = At(2011, 3, 20);
        m_event->Finish = At(2011, 3, 20, 10);
        auto editor = std::make_unique<TTransactionEditorForm>(*m_data, *m_event);
        if (!type.isEmpty()) {
            editor->SetTransactionType(type);
            if (type == u"Work Order"_s)
                editor->ShowPageTabs();
        }
        if (setUp)
            setUp(*editor);
        editor->Initialize();
        return editor;
    }
    // The customer picked in the frame's drop-down, as a click does.
    void PickCustomer(TScheduledTransactionFrame &frame, const char *listId, const QString &letter)
    {
        frame.CustomerSelect()->ShowNameLetter(letter);
        frame.CustomerSelect()->SetSelectedCustomerId(QString::fromLatin1(listId));
        QTreeView *tree = frame.CustomerSelect()->CustomerTreeList();
        emit tree->clicked(tree->currentIndex());
    }
    void AddLines(TScheduledTransactionFrame &frame, std::initializer_list<const char *> items)
    {
        TTransactionLineModel &lines = *frame.TransactionItems()->Lines();
        int row = lines.Count();
        lines.SetLineCount(row + int(items.size()));
        for (const char *item : items) {
            const TQBInventoryItem *cached = lines.CachedItem(QString::fromLatin1(item));
            ASSERT_NE(cached, nullptr) << item;
            lines.FillLine(row++, *cached);
        }
    }
    // A typed name, or the first employee where the list is fixed; the name added.
    QString AddTechnician(TTransactionEditorForm &editor, const QString &name)
    {
        TInstallerSelectFrame &installers = *editor.JobFrame()->InstallerSelect();
        QComboBox *combo = installers.InstallerComboBox();
        if (combo->isEditable())
            combo->setEditText(name);
        else
            combo->setCurrentIndex(0);
        installers.AddActionExecute();
        return installers.Names().value(0);
    }
    // The transaction of that type and id as QuickBooks holds it.
    template <class T> std::unique_ptr<T> Load(const QString &txnId)
    {
        auto transaction = std::make_unique<T>();
        transaction->QBConnectionString = m_data->GetConnectionString();
        transaction->Get(txnId);
        return transaction;
    }
    QStringList LinkCalls() const { return m_calls.filter(u"AddLinkedTransaction"_s); }
    // Answers the task dialogs in turn and records their titles.
    ScopedTaskDialogAnswerer Answer(std::deque<TAnswer> answers)
    {
        m_answers = std::move(answers);
        return ScopedTaskDialogAnswerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
            m_dialogs << dialog.Title();
            m_contents << dialog.Content();
            if (m_answers.empty())
                return TaskDialogResult{mrCancel, -1, -1, false};
            const TAnswer answer = m_answers.front();
            m_answers.pop_front();
            return TaskDialogResult{answer.Result, 0, -1, answer.Verified};
        });
    }
    int InstallCount()
    {
        int count = 0;
        m_content->Content().Select("SELECT COUNT(*) FROM scheduled_installs", {}, [&](const testsvc::TSampleRow &row) { count = row.Int(0); });
        return count;
    }

    std::unique_ptr<ScopedTaskDialogAnswerer> m_unexpected;
    std::unique_ptr<TSchedulerEvent> m_event;
    std::deque<TAnswer> m_answers;
    QStringList m_dialogs;
    QStringList m_contents;
};

} // namespace
