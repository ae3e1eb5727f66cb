/*
 * Gives the tests a transaction header frame that runs without a user. SetUp installs the dialog
 * answerer before it creates the frame, and TearDown undoes both in reverse, so a question asked
 * at any point in the frame's life finds an answer. A test fills m_answers and m_verify before the
 * step that asks, then reads m_dialogs to see what was asked. PickCustomer and AddLine drive the
 * frame, and Stored reads back what a save kept.
 */
#pragma once

// The transaction header frame over the QuickBooks stand-in's demo company,
// offscreen, its questions answered from a list.

#include "QBDemoCompany.h"
#include "SchedulingFixture.h"
#include "fCustomerSelect.h"
#include "fScheduledTransaction.h"
#include "fTransactionItems.h"
#include "fWorkOrderLookup.h"
#include "ibqComponents.h"
#include "uDisabledBeep.h"
#include "uDropDownEdit.h"
#include "uQBCustomers.h"
#include "uQBInventoryItems.h"
#include "widgets/DataGrid.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace demo = korv::testsvc::qbdemo;

namespace {

// With -1 a save asks whether an edited billing address goes to the customer too; 0 updates the
// customer without asking, 1 leaves it alone.
const TSettingKey<int> UpdateAddressSetting{u"UpdateAddress", -1};

class ScheduledTransactionFrameTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        // Answers are used up in order, one per dialog; with none left the dialog is cancelled, so
        // an unexpected question shows up in m_dialogs instead of waiting for input.
        m_answerer = std::make_unique<ScopedTaskDialogAnswerer>([this](const TaskDialog &dialog) {
            m_dialogs << (dialog.Instruction().isEmpty() ? dialog.Content() : dialog.Instruction());
            TaskDialogResult result;
            result.modalResult = m_answers.isEmpty() ? mrCancel : m_answers.takeFirst();
            result.verificationChecked = m_verify;
            return std::optional<TaskDialogResult>(result);
        });
        m_frame = std::make_unique<TScheduledTransactionFrame>(nullptr);
        m_frame->resize(700, 600);
    }
    void TearDown() override
    {
        // The runner is static and may capture a test's locals by reference, so it must not
        // outlast the test.
        TScheduledTransactionFrame::SetLookupRunner({});
        m_frame.reset();
        m_answerer.reset();
        SchedulingDataTest::TearDown();
    }
    // The customer picked in the drop-down as a user does it.
    void PickCustomer(const QString &listId, const QString &name)
    {
        TCustomerSelectPage *select = m_frame->CustomerSelect();
        select->ShowNameLetter(name.left(1));
        select->SetSelectedCustomerId(listId);
        QTreeView *tree = select->CustomerTreeList();
        ASSERT_TRUE(tree->currentIndex().isValid());
        emit tree->clicked(tree->currentIndex());
    }
    // The first line not in use, one added at the end when every line is.
    static int FirstFreeRow(TTransactionLineModel &lines)
    {
        int row = 0;
        while (row < lines.Count() && lines.Line(row).IsUsed())
            ++row;
        // With two lines, both used, row ends at 2 and the count becomes 3.
        if (row >= lines.Count())
            lines.SetLineCount(row + 1);
        return row;
    }
    void AddLine(const char *itemListId, double quantity)
    {
        m_data->PopulateInventoryItems();
        TQBInventoryItemList *items = m_data->GetInventoryItems();
        const int index = items->IndexOfListID(QString::fromLatin1(itemListId));
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_GE(index, 0);
        TTransactionLineModel *lines = m_frame->TransactionItems()->Lines();
        const int row = FirstFreeRow(*lines);
        lines->AddItemToLine(row, *items->GetItem(index));
        lines->EditQuantity(row, quantity);
    }
    std::unique_ptr<TibqTransaction> Stored(TTransactionType type, const QString &txnId)
    {
        TScheduledTransaction reader(*m_data);
        return reader.Load(type, txnId);
    }

    std::unique_ptr<ScopedTaskDialogAnswerer> m_answerer;
    QStringList m_dialogs;
    QList<int> m_answers;
    bool m_verify = false;
    std::unique_ptr<TScheduledTransactionFrame> m_frame;
};

} // namespace
