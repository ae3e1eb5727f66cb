/*
 * Builds back-office windows for tests and finds the parts of them that do not fit. SetUp loads
 * the bays and options and has task dialogs cancelled, so a window can open without waiting for a
 * user, and TearDown puts the former answerer back. The builders return windows that are not yet
 * shown. A test shows one, lets it lay itself out and passes it to CutParts, where an empty list
 * means that nothing measured is cut.
 */
#pragma once

// Every window of the back office, made over the scheduling data module
// with two bays, its questions declined.

#include "SchedulingFixture.h"

#include "FormFitter.h"
#include "fActivityControl.h"
#include "fBayOptions.h"
#include "fChargeCard.h"
#include "fCustomerSelect.h"
#include "fCheckSchedule.h"
#include "fCreateCustomer.h"
#include "fDefaultInstallers.h"
#include "fInstallerReportSettings.h"
#include "fListReportSettings.h"
#include "fNPDReport.h"
#include "fPrintOutOptions.h"
#include "fQBMerchantConnection.h"
#include "fQBMerchantSession.h"
#include "fQuickBooksAdvancedOptions.h"
#include "fQuickBooksGeneralOptions.h"
#include "fQuickBooksOptions.h"
#include "fQuickBooksTimeOutOptions.h"
#include "fQuickBooksWizard.h"
#include "fReceivePayments.h"
#include "fRemoteConnection.h"
#include "fSchedulerOptions.h"
#include "fSchedulingOptions.h"
#include "fTransactionEditor.h"
#include "fWorkDayOptions.h"
#include "fWorkOrderLookup.h"
#include "uDropDownEdit.h"
#include "widgets/Scheduler.h"
#include "widgets/TaskDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class WindowSizesTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        LoadTwoBays();
        m_data->LoadSchedulingOptions(true);
        // Questions (the wizard's about QuickBooks, say) are declined
        // instead of waiting.
        m_previous = TaskDialog::SetAnswerer([](const TaskDialog &) -> std::optional<TaskDialogResult> {
            return TaskDialogResult{mrCancel, -1, -1, false};
        });
    }
    void TearDown() override
    {
        TaskDialog::SetAnswerer(m_previous);
        // The events came from the module, so they go before the base class takes its turn.
        // Editors built over them should be gone by then.
        m_events.clear();
        SchedulingDataTest::TearDown();
    }
    // The editor as a launcher prepares it, over a new appointment.
    std::unique_ptr<QWidget> Editor(const QString &type, bool appointmentFirst = false)
    {
        // The vector holds pointers, so when it grows the events themselves stay where they are,
        // and editors made earlier keep a valid event.
        auto &event = *m_events.emplace_back(std::make_unique<TSchedulerEvent>(m_data->CreateNewEvent()));
        event.Start = At(2011, 3, 20);
        event.Finish = At(2011, 3, 20, 10);
        auto editor = std::make_unique<TTransactionEditorForm>(*m_data, event);
        // The type, the tabs and the appointment-first choice are all set before Initialize. Only
        // a work order shows its page tabs here.
        editor->SetTransactionType(type);
        if (type == u"Work Order"_s)
            editor->ShowPageTabs();
        if (appointmentFirst)
            editor->SetAppointmentFirst(true);
        editor->Initialize();
        return editor;
    }
    // The options dialog on one of its frames, or on a sub-frame of the
    // QuickBooks frame.
    template <class Frame> static std::unique_ptr<QWidget> Options()
    {
        auto form = std::make_unique<TSchedulingOptionsForm>();
        form->ShowOptionsFrame<Frame>();
        return form;
    }
    template <class SubFrame> static std::unique_ptr<QWidget> QuickBooksOptions()
    {
        auto form = std::make_unique<TSchedulingOptionsForm>();
        // ShowOptionsFrame returns the frame it brought up, so the sub-frame is chosen on the
        // QuickBooks frame and not on the dialog.
        form->ShowOptionsFrame<TQuickBooksOptions>()->template ShowOptionsFrame<SubFrame>();
        return form;
    }

    // What of `window` is cut: a control smaller than it needs, a wrapped
    // text shorter than its lines, a scroll area or grid that scrolls.
    static QStringList CutParts(QWidget *window)
    {
        QStringList cut;
        const auto name = [](const QWidget *w) {
            return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
        };
        // Only visible widgets are measured, so the window has to be shown first, and pages behind
        // another tab are left out until they are selected.
        for (QWidget *w : window->findChildren<QWidget *>()) {
            const QWidget *parent = w->parentWidget();
            // Hidden; an editor inside a grid; the inner parts of a control.
            if (!w->isVisible() || w->objectName().startsWith(u"qt_"_s) ||
                qobject_cast<const QAbstractItemView *>(parent ? parent->parentWidget() : nullptr) ||
                qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent) ||
                qobject_cast<const QLineEdit *>(parent))
                continue;
            const auto *label = qobject_cast<QLabel *>(w);
            // A wrapped label is judged by the height its text needs at the present width. If
            // three lines are needed and there is room for two, it is listed with the first 40
            // characters of its text. The general size test below is skipped for it.
            if (label && label->wordWrap()) {
                if (w->height() < label->heightForWidth(w->width()))
                    cut << name(w) + u": "_s + label->text().left(40);
                continue;
            }
            const bool control = label || qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) ||
                                 qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w);
            // The hint is invalid when a widget has no recommended minimum, and such a widget is
            // not judged. A button of 80x20 that needs 95x22 is listed as "80x20 < 95x22".
            const QSize needed = w->minimumSizeHint();
            if (control && needed.isValid() && (w->width() < needed.width() || w->height() < needed.height()))
                cut << u"%1 %2x%3 < %4x%5"_s.arg(name(w)).arg(w->width()).arg(w->height()).arg(needed.width()).arg(
                           needed.height());
            if (auto *tabs = qobject_cast<QTabBar *>(w); tabs && w->width() < tabs->sizeHint().width())
                cut << name(w) + u" elides its tabs"_s;
            // The maximum of a scroll bar stays at 0 while the contents fit the viewport, so
            // anything above 0 means that part of them is out of sight.
            if (auto *scroll = qobject_cast<QScrollArea *>(w);
                scroll && (scroll->verticalScrollBar()->maximum() > 0 || scroll->horizontalScrollBar()->maximum() > 0))
                cut << name(w) + u" scrolls"_s;
            // For grids and lists only the horizontal bar counts, as a long list may well scroll
            // downwards.
            if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->horizontalScrollBar()->maximum() > 0)
                cut << name(w) + u" hides columns"_s;
        }
        return cut;
    }

    // The windows with a customer drop-down: a transaction and Receive Payments.
    std::vector<std::pair<const char *, std::function<std::unique_ptr<QWidget>()>>> CustomerDropDownWindows()
    {
        // Each entry makes its window only when called, so a test can name the case first and have
        // a new window each time. The invoice entry captures the fixture, because Editor needs its
        // module and keeps the event in m_events.
        return {{"New Invoice", [this] { return Editor(u"Invoice"_s); }},
                {"Receive Payments", [] { return std::make_unique<TReceivePaymentsForm>(nullptr); }}};
    }

    std::vector<std::unique_ptr<TSchedulerEvent>> m_events;
    TaskDialog::Answerer m_previous;
};

} // namespace
