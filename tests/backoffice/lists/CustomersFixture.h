/*
 * Runs each customer test with its task dialogs answered from a script and its remote calls
 * logged. SetUp installs an answerer that notes each dialog's words in m_dialogs and takes replies
 * from m_answers in order, so a test queues a reply before the step that asks; TearDown puts the
 * former answerer back. Static helpers flatten a picker's tree, read one cell by list id, or
 * gather a widget's texts to search them for card digits. Stored and BalanceInQuickBooks read the
 * customer anew, which gives the tests something to hold the widgets' contents against.
 */
#pragma once

// The customer lists against the QuickBooks stand-in's demo company,
// offscreen.

#include "widgets/MessageBox.h"
#include "QBDemoCompany.h"
#include "SchedulingFixture.h"
#include "widgets/TaskDialog.h"
#include "fCreateCustomer.h"
#include "fCustomerSelect.h"
#include "fCustomers.h"
#include "fTaxCodeSelect.h"
#include "widgets/DataGrid.h"
#include "fTransactionSelect.h"
#include "uDropDownEdit.h"
#include "uQBConnection.h"
#include "uQBCustomers.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QHeaderView>
#include <QTreeView>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace demo = korv::testsvc::qbdemo;

namespace {

// Fifteen digits, so the masked form the tests expect is eleven "x" and then 0005.
const QString BaxterCard = u"378282246310005"_s;

class CustomersTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        // Comes first because the connection below needs m_context to exist.
        SchedulingDataTest::SetUp();
        m_previousAnswerer = TaskDialog::SetAnswerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
            m_dialogs << (dialog.Instruction().isEmpty() ? dialog.Content() : dialog.Instruction() + u": "_s + dialog.Content());
            TaskDialogResult result;
            // A queued reply is used once. With the queue empty the dialog is answered mrOk, so a
            // test that expects a question must check m_dialogs to know it was asked.
            if (!m_answers.empty()) {
                result = m_answers.front();
                m_answers.pop_front();
            } else {
                result.modalResult = mrOk;
            }
            return result;
        });
        QObject::connect(m_context.get(), &TkxApplicationContext::RemoteCallLogged, m_context.get(),
                         [this](const QString &method, qint64, qint64) { m_log << method; });
    }
    void TearDown() override
    {
        // The form runner is static and may hold references to a finished test's locals, so it is
        // emptied before the next test.
        TCustomerSelectPage::SetFormRunner({});
        TaskDialog::SetAnswerer(m_previousAnswerer);
        SchedulingDataTest::TearDown();
    }
    // The names of the tree, each indented by its depth.
    static QStringList Tree(const TCustomerSelectPage &picker)
    {
        QStringList lines;
        std::function<void(const QStandardItem *, int)> walk = [&](const QStandardItem *parent, int depth) {
            for (int r = 0; r < parent->rowCount(); ++r) {
                lines << QString(depth * 2, u' ') + parent->child(r, TCustomerSelectPage::CustomerNameColumn)->text();
                // Child rows hang on the item in column 0, so the walk goes down there whatever
                // column the name is in.
                walk(parent->child(r, 0), depth + 1);
            }
        };
        walk(picker.Model()->invisibleRootItem(), 0);
        return lines;
    }
    static QString Cell(const TCustomerSelectPage &picker, const QString &listId, int column)
    {
        const QStandardItem *node = picker.FindNode(listId);
        if (!node)
            return u"(none)"_s;
        // QStandardItem::parent() is null for a top-level node, whose cells belong to the
        // invisible root.
        const QStandardItem *parent = node->parent() ? node->parent() : picker.Model()->invisibleRootItem();
        // An empty cell has no item.
        const QStandardItem *cell = parent->child(node->row(), column);
        return cell ? cell->text() : QString();
    }
    // Every text a widget of `root` shows or tells: texts, hints, tooltips,
    // accessible texts, combo items, tree and grid cells.
    static QStringList Texts(QWidget *root)
    {
        QStringList texts;
        // findChildren leaves out `root` itself, hence the extra append.
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets << root;
        for (QWidget *w : widgets) {
            texts << w->toolTip() << w->accessibleName() << w->accessibleDescription() << w->windowTitle();
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                texts << edit->text() << edit->placeholderText() << edit->displayText();
            if (auto *label = qobject_cast<QLabel *>(w))
                texts << label->text();
            if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
                texts << memo->toPlainText();
            if (auto *combo = qobject_cast<QComboBox *>(w))
                for (int i = 0; i < combo->count(); ++i)
                    texts << combo->itemText(i) << combo->itemData(i).toString();
            if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
                // Reads the model and not the painted view, so cells in hidden columns or
                // collapsed branches count too. Children are walked from column 0 alone, or a
                // subtree would be listed once per column.
                std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
                    for (int r = 0; r < view->model()->rowCount(parent); ++r)
                        for (int c = 0; c < view->model()->columnCount(parent); ++c) {
                            const QModelIndex index = view->model()->index(r, c, parent);
                            texts << index.data(Qt::DisplayRole).toString() << index.data(Qt::ToolTipRole).toString()
                                  << index.data(Qt::AccessibleTextRole).toString();
                            if (c == 0)
                                walk(index);
                        }
                };
                walk(QModelIndex());
            }
        }
        return texts;
    }
    // True when some text holds five or more digits of the card in a row.
    static bool ShowsMoreThanLastFour(const QStringList &texts, const QString &card)
    {
        // Slides a window of five digits over the card: a 15-digit number gives 11 windows. The
        // four digits a mask leaves readable are too short to match.
        for (const QString &text : texts)
            for (qsizetype k = 0; k + 5 <= card.size(); ++k)
                if (text.contains(card.mid(k, 5)))
                    return true;
        return false;
    }
    static void Focus(QWidget *widget, bool in)
    {
        // Sends the event straight to the widget, so its focus handling runs without an active
        // window.
        QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(widget, &event);
    }
    static void Type(QLineEdit *edit, const QString &text)
    {
        edit->clear();
        // Key clicks raise textEdited, which setText does not, so the field sees the input as a
        // user's.
        QTest::keyClicks(edit, text);
    }
    std::unique_ptr<TibqCustomer> Stored(const QString &listId)
    {
        // A fresh request object on the same connection, so the answer does not come from the
        // pickers' customer cache.
        auto customer = std::make_unique<TibqCustomer>();
        customer->QBConnectionString = m_data->GetQBConnection()->ConnectionString();
        customer->QBXMLVersion = u"6.0"_s;
        customer->GetCustomer(listId);
        return customer;
    }

    // The customer's balance in the company file, as the picker shows it.
    QString BalanceInQuickBooks(const QString &listId)
    {
        TibqCustomer customer;
        customer.QBConnectionString = m_data->GetConnectionString();
        customer.GetCustomer(listId);
        TQBCustomer read;
        read.LoadFromXML(customer.QBResponseAggregate());
        // Balance is in cents: 25000 reads "250.00" in a US locale.
        return QLocale().toString(read.Balance / 100.0, 'f', 2);
    }

    // What SetAnswerer returned in SetUp, kept to be restored in TearDown.
    TaskDialog::Answerer m_previousAnswerer;
    QStringList m_dialogs;
    std::deque<TaskDialogResult> m_answers;
    // Method names of the remote calls in the order they were logged.
    QStringList m_log;
};

} // namespace
