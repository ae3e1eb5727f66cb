/*
 * Tests the task dialog, and the message box built on it, in two ways: a scoped answerer replies
 * in place of a window, or a callback given to test::OnModalDialog works the real window. Either
 * has to be in place before Execute or ShowMessageBox, since those calls return only once the
 * dialog is answered. Callbacks find widgets by object name, type or property and copy what they
 * see into locals of the test, which are checked after the dialog has closed. A dialog opened with
 * Show instead is driven directly, with no callback.
 */
#include "DesktopHandlerProbe.h"
#include "WidgetTestSupport.h"
#include "widgets/DesktopOpen.h"
#include "widgets/MessageBox.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace korv;

namespace {

// The back office's kind of question: command links with notes, remembered answer.
void DescribeDeleteDialog(TaskDialog &dialog)
{
    dialog.setObjectName(QStringLiteral("DeleteDialog"));
    dialog.SetTitle(QStringLiteral("Delete Confirmation"));
    dialog.SetInstruction(QStringLiteral("Delete appointment"));
    dialog.SetMainIcon(TaskDialogIcon::Confirmation);
    dialog.SetContent(QStringLiteral("Are you sure you want to delete the selected appointment?"));
    dialog.SetExpandedText(QStringLiteral("Any associated transactions will NOT be deleted."));
    dialog.SetVerificationText(QStringLiteral("Do not show this prompt again."));
    dialog.AddCommandLink(QStringLiteral("Yes, delete"), QStringLiteral("Delete the selected appointment."), mrYes);
    // The value 42 differs from the link's index 1, so a test that gets both back can tell that
    // neither was taken for the other.
    dialog.AddCommandLink(QStringLiteral("No"), QStringLiteral("Do not delete the selected appointment."), mrNo, 42);
    // The default also decides which link has the focus on opening. The focus tests rely on it
    // being the second link, so that one Shift+Tab lands on the first.
    dialog.SetDefaultResult(mrNo);
    // Given when the window is closed with no link chosen.
    dialog.SetCancelResult(mrNo);
}

} // namespace

// With an answerer no window is made, yet Execute still has to do the rest of its work: return the
// answer, keep the ticked box on the dialog and emit ButtonClicked once.
TEST(TaskDialog, AnswererAnswersWithoutAWindow)
{
    TaskDialog dialog;
    DescribeDeleteDialog(dialog);
    QString seenInstruction;
    int seenLinks = 0;
    // Declared after the locals its lambda refers to, so it is destroyed before them.
    ScopedTaskDialogAnswerer answerer([&](const TaskDialog &asked) -> std::optional<TaskDialogResult> {
        seenInstruction = asked.Instruction();
        seenLinks = asked.CommandLinks().size();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        TaskDialogResult answer;
        answer.modalResult = mrYes;
        answer.commandLink = 0;
        answer.verificationChecked = true;
        return answer;
    });
    // Has to be connected before Execute, as the signal is emitted during that call.
    QSignalSpy clicked(&dialog, &TaskDialog::ButtonClicked);

    const TaskDialogResult result = dialog.Execute();

    EXPECT_EQ(seenInstruction, QStringLiteral("Delete appointment"));
    EXPECT_EQ(seenLinks, 2);
    EXPECT_EQ(result.modalResult, mrYes);
    EXPECT_EQ(result.commandLink, 0);
    EXPECT_TRUE(result.verificationChecked);
    // The tick came from the answer and not from a click; the dialog's own state must follow it as
    // well as the result.
    EXPECT_TRUE(dialog.VerificationChecked());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), mrYes);
    EXPECT_EQ(dialog.Window(), nullptr);
}

// The same question through its real window: the values set by DescribeDeleteDialog must reach the
// widgets, and the clicks must come back as the result.
TEST(TaskDialog, RealWindowAnswersTheLinkClickedAndTheVerificationBox)
{
    TaskDialog dialog;
    DescribeDeleteDialog(dialog);
    QString shownInstruction;
    bool defaultIsNo = false;
    test::OnModalDialog([&](QWidget *window) {
        shownInstruction = window->findChild<QLabel *>(QStringLiteral("InstructionLabel"))->text();
        auto *no = window->findChild<QCommandLinkButton *>(QStringLiteral("CommandLink1"));
        defaultIsNo = no && no->isDefault() && no->description() == QStringLiteral("Do not delete the selected appointment.");
        // Ticked before the link is clicked, because that click ends the dialog and a later tick
        // would miss the result.
        window->findChild<QCheckBox *>(QStringLiteral("VerificationCheckBox"))->click();
        no->click();
    });

    const TaskDialogResult result = dialog.Execute();

    EXPECT_EQ(shownInstruction, QStringLiteral("Delete appointment"));
    EXPECT_TRUE(defaultIsNo);
    EXPECT_EQ(result.modalResult, mrNo);
    // Links are numbered from 0 in the order they were added: "Yes, delete" is 0 and "No" is 1,
    // matching the object name CommandLink1.
    EXPECT_EQ(result.commandLink, 1);
    EXPECT_EQ(result.value, 42);
    EXPECT_TRUE(result.verificationChecked);
    // The window is gone once Execute returns, so anything wanted from its widgets has to be
    // copied out inside the callback.
    EXPECT_EQ(dialog.Window(), nullptr);
}

// The command link with the focus has a dotted frame inside it, from the
// start and wherever Tab moves the focus, and no other one has.
TEST(TaskDialog, TheFocusedCommandLinkIsMarked)
{
    TaskDialog dialog;
    DescribeDeleteDialog(dialog);
    QList<bool> framedFirst;
    QList<bool> framedAfterBacktab;
    test::OnModalDialog([&](QWidget *window) {
        // A widget has the keyboard focus only in the active window; without this the link could
        // be painted as unfocused.
        QApplication::setActiveWindow(window);
        // Gives one mark per link, in the order of the names, so {false, true} means that only the
        // second is framed. It grabs the links anew on each call, to see them as they are after
        // the focus has moved.
        const auto framed = [window] {
            QList<bool> marks;
            for (const char *name : {"CommandLink0", "CommandLink1"}) {
                auto *link = window->findChild<QCommandLinkButton *>(QString::fromLatin1(name));
                // The frame is recognised by its colour: a pixel of exactly the link's text colour
                // where no text is expected.
                const QColor text = link->palette().color(QPalette::WindowText);
                const QImage image = link->grab().toImage();
                bool dotted = false;
                // Looks along the row at y = 3, leaving out eight pixels at each side: for a link
                // 200 wide, x runs from 8 to 191. One match is enough, since a dotted line has
                // gaps.
                for (int x = 8; x < link->width() - 8 && !dotted; ++x)
                    dotted = image.pixelColor(x, 3) == text;
                marks << dotted;
            }
            return marks;
        };
        framedFirst = framed();
        QTest::keyClick(window->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        framedAfterBacktab = framed();
        // Ends the dialog, without which Execute would not return.
        window->findChild<QCommandLinkButton *>(QStringLiteral("CommandLink0"))->click();
    });

    // Execute has to come before the two list checks, as the callback fills the lists while it
    // runs.
    EXPECT_EQ(dialog.Execute().modalResult, mrYes);
    EXPECT_EQ(framedFirst, QList<bool>({false, true})) << "the default link has the focus";
    EXPECT_EQ(framedAfterBacktab, QList<bool>({true, false}));
}

// Enter answers the link or button that has the focus, as Space does: moved
// off the default ("Don't Save" after "Save"), Enter must not answer the
// default.
TEST(TaskDialog, EnterAnswersTheFocusedCommandLink)
{
    TaskDialog dialog;
    DescribeDeleteDialog(dialog);
    test::OnModalDialog([&](QWidget *window) {
        QApplication::setActiveWindow(window);
        QTest::keyClick(window->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        // Shows that the focus did leave the default, so that the answer below is that of the
        // focused link.
        ASSERT_EQ(window->focusWidget()->objectName(), QStringLiteral("CommandLink0"));
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        // If Enter did not answer, the window is closed here, so that the test fails at its check
        // instead of waiting in Execute.
        if (window->isVisible())
            static_cast<QDialog *>(window)->done(0);
    });
    EXPECT_EQ(dialog.Execute().modalResult, mrYes);
}

TEST(TaskDialog, ExpandControlShowsAndHidesTheExpandedText)
{
    TaskDialog dialog;
    DescribeDeleteDialog(dialog);
    bool hiddenFirst = false;
    bool shownAfterClick = false;
    QString captionAfterClick;
    test::OnModalDialog([&](QWidget *window) {
        auto *expanded = window->findChild<QLabel *>(QStringLiteral("ExpandedLabel"));
        auto *toggle = window->findChild<QToolButton *>(QStringLiteral("ExpandButton"));
        // isHidden tells the label's own state, whether or not its parents are on screen, so it
        // does not depend on when the callback runs.
        hiddenFirst = expanded->isHidden() && toggle->text() == QStringLiteral("More information");
        toggle->click();
        shownAfterClick = !expanded->isHidden();
        captionAfterClick = toggle->text();
        window->close();
    });
    dialog.Execute();
    EXPECT_TRUE(hiddenFirst);
    EXPECT_TRUE(shownAfterClick);
    EXPECT_EQ(captionAfterClick, QStringLiteral("Less information"));
    // The click on the window's control must be kept by the dialog itself, where it can be read
    // after the window has closed.
    EXPECT_TRUE(dialog.Expanded());
}

// Rejecting the window answers the cancel result in the first block; in the second, with
// cancelling off, it must do nothing and leave the dialog waiting for a button.
TEST(TaskDialog, ClosingAnswersTheCancelResultUnlessCancellingIsOff)
{
    {
        TaskDialog dialog;
        DescribeDeleteDialog(dialog);
        test::OnModalDialog([](QWidget *window) { static_cast<QDialog *>(window)->reject(); });
        EXPECT_EQ(dialog.Execute().modalResult, mrNo);
    }
    {
        TaskDialog dialog;
        dialog.SetInstruction(QStringLiteral("Please wait"));
        dialog.SetCommonButtons(TaskDialogButton::Ok | TaskDialogButton::Retry);
        dialog.SetAllowCancel(false);
        bool stayedOpen = false;
        test::OnModalDialog([&](QWidget *window) {
            static_cast<QDialog *>(window)->reject();
            // Read straight after the refused reject and before the click below, which closes the
            // window.
            stayedOpen = window->isVisible();
            for (QPushButton *button : window->findChildren<QPushButton *>()) {
                // The button is picked by the result it carries, not by its caption. One without
                // the property would read as 0.
                if (button->property("modalResult").toInt() == mrRetry)
                    button->click();
            }
        });
        // Retry can only come from the click, which shows that the refused reject left no answer
        // behind.
        EXPECT_EQ(dialog.Execute().modalResult, mrRetry);
        EXPECT_TRUE(stayedOpen);
    }
}

// Show returns while the window is still open, so the test itself changes the dialog, looks at the
// widgets and clicks.
TEST(TaskDialog, ShownWithoutWaitingFollowsProgressAndReportsItsButton)
{
    TaskDialog dialog;
    dialog.SetTitle(QStringLiteral("Downloading"));
    dialog.SetInstruction(QStringLiteral("Downloading document"));
    dialog.SetProgressBar(true);
    dialog.SetExpandedText(QStringLiteral("Time remaining: Calculating..."));
    dialog.SetExpanded(true);
    dialog.AddCommandLink(QStringLiteral("Cancel"), QString(), mrCancel);
    QSignalSpy clicked(&dialog, &TaskDialog::ButtonClicked);

    dialog.Show();
    ASSERT_TRUE(dialog.IsShowing());
    // Set after Show on purpose: both changes must reach the widgets of the open window, as
    // checked below.
    dialog.SetProgress(40);
    dialog.SetExpandedText(QStringLiteral("Time remaining: 3 seconds"));
    QDialog *window = dialog.Window();
    EXPECT_EQ(window->findChild<QProgressBar *>(QStringLiteral("ProgressBar"))->value(), 40);
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("ExpandedLabel"))->text(),
              QStringLiteral("Time remaining: 3 seconds"));

    window->findChild<QCommandLinkButton *>(QStringLiteral("CommandLink0"))->click();
    EXPECT_FALSE(dialog.IsShowing());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), mrCancel);
    // There is no Execute to return the answer here, so it is read from the dialog.
    EXPECT_EQ(dialog.Result().modalResult, mrCancel);
}

// With opening turned off, following a footer link must still emit LinkActivated, once and with
// the link's address.
TEST(TaskDialog, FooterLinksAreReportedAndOnlyOpenedWhenAsked)
{
    TaskDialog dialog;
    dialog.SetFooter(QStringLiteral("Click <a href=\"https://example.invalid/offline\">here</a> for more."),
                     TaskDialogIcon::Information);
    dialog.SetOpenLinks(false);
    dialog.SetCommonButtons(TaskDialogButton::Ok);
    QSignalSpy links(&dialog, &TaskDialog::LinkActivated);
    test::OnModalDialog([](QWidget *window) {
        auto *footer = window->findChild<QLabel *>(QStringLiteral("FooterLabel"));
        // Emits the label's own signal in place of a mouse click, so the test need not know where
        // the link's text is drawn.
        emit footer->linkActivated(QStringLiteral("https://example.invalid/offline"));
        window->close();
    });
    dialog.Execute();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.at(0).at(0).toString(), QStringLiteral("https://example.invalid/offline"));
}

// A link the dialog opens goes to the desktop as every other hand-over
// does: what the desktop starts gets none of the program's descriptors.
TEST(TaskDialog, OpenedLinksTakeNoDescriptorsToTheDesktop)
{
    test::DesktopHandlerProbe desktop({QStringLiteral("https")});
    // Must be false before the dialog runs; otherwise the true expected at the end would prove
    // nothing about the hand-over.
    ASSERT_FALSE(desktop.DescriptorKeptFromChildren());
    TaskDialog dialog;
    dialog.SetFooter(QStringLiteral("Click <a href=\"https://example.invalid/offline\">here</a> for more."),
                     TaskDialogIcon::Information);
    dialog.SetCommonButtons(TaskDialogButton::Ok);
    test::OnModalDialog([](QWidget *window) {
        auto *footer = window->findChild<QLabel *>(QStringLiteral("FooterLabel"));
        emit footer->linkActivated(QStringLiteral("https://example.invalid/offline"));
        window->close();
    });
    dialog.Execute();
    EXPECT_EQ(desktop.Opened, QList<QUrl>({QUrl(QStringLiteral("https://example.invalid/offline"))}));
    EXPECT_TRUE(desktop.DescriptorKeptFromChildren());
}

// A link no program takes (none offscreen) is not dropped in silence: it
// goes to the program's notice, over the dialog.
TEST(TaskDialog, ALinkNoProgramTakesGoesToTheNotice)
{
    QList<QUrl> unopened;
    QWidget *over = nullptr;
    // The earlier notice is kept so that it can be put back after the dialog has run.
    const UnopenedAddressNotice previous = SetUnopenedAddressNotice([&](const QUrl &url, QWidget *parent) {
        unopened << url;
        over = parent;
    });
    TaskDialog dialog;
    dialog.SetFooter(QStringLiteral("Click <a href=\"https://example.invalid/offline\">here</a> for more."),
                     TaskDialogIcon::Information);
    dialog.SetCommonButtons(TaskDialogButton::Ok);
    QWidget *window = nullptr;
    test::OnModalDialog([&window](QWidget *shown) {
        // Kept only to compare addresses with the notice's parent; it is not dereferenced after
        // the dialog has closed.
        window = shown;
        auto *footer = shown->findChild<QLabel *>(QStringLiteral("FooterLabel"));
        emit footer->linkActivated(QStringLiteral("https://example.invalid/offline"));
        shown->close();
    });
    dialog.Execute();
    // The notice installed above refers to locals of this test, so it must not stay in place after
    // they are gone.
    SetUnopenedAddressNotice(previous);
    EXPECT_EQ(unopened, QList<QUrl>({QUrl(QStringLiteral("https://example.invalid/offline"))}));
    EXPECT_EQ(over, window);
}

// The answerer checks what a message box asks for each kind; a real window then checks how the
// text is shown.
TEST(MessageBox, IsAnOkTaskDialogShowingTheTextAsItStands)
{
    struct Case {
        MessageKind kind;
        TaskDialogIcon icon;
    };
    const Case cases[] = {{MessageKind::Warning, TaskDialogIcon::Warning},
                          {MessageKind::Error, TaskDialogIcon::Error},
                          {MessageKind::Information, TaskDialogIcon::Information}};
    for (const Case &c : cases) {
        QString content;
        TaskDialogIcon icon = TaskDialogIcon::None;
        TaskDialogButtons buttons;
        // Made anew in each round, since it writes to that round's locals.
        ScopedTaskDialogAnswerer answerer([&](const TaskDialog &asked) -> std::optional<TaskDialogResult> {
            content = asked.Content();
            icon = asked.MainIcon();
            buttons = asked.CommonButtons();
            return TaskDialogResult{mrOk, -1, -1, false};
        });
        ShowMessageBox(c.kind, QStringLiteral("The specified <vehicle> was not found."));
        EXPECT_EQ(content, QStringLiteral("The specified <vehicle> was not found."));
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(buttons, TaskDialogButtons(TaskDialogButton::Ok));
    }

    // The real window shows markup-like text literally.
    QString shown;
    test::OnModalDialog([&](QWidget *window) {
        auto *label = window->findChild<QLabel *>(QStringLiteral("ContentLabel"));
        // text() returns the source string whatever the format, so it alone could not tell literal
        // text from rendered markup. For any format but plain text the string stays empty and the
        // check below fails.
        shown = label->textFormat() == Qt::PlainText ? label->text() : QString();
        window->findChild<QPushButton *>()->click();
    });
    ShowMessageBox(MessageKind::Error, QStringLiteral("<b>not bold</b>"));
    EXPECT_EQ(shown, QStringLiteral("<b>not bold</b>"));
}

// Enter and Space, pressed where the focus is when a dialog opens, answer
// its default button or link; without a default given, its first one.
TEST(TaskDialog, EnterAndSpaceAnswerTheDefault)
{
    struct Case {
        const char *name;
        std::function<void(TaskDialog &)> describe;
        int answer;
    };
    // The last case has no default and expects mrRetry, the first of its two buttons; the one
    // before it does the same with a single link.
    const Case cases[] = {
        {"message box", [](TaskDialog &d) { d.SetCommonButtons(TaskDialogButton::Ok); d.SetDefaultResult(mrOk); }, mrOk},
        {"question defaulting to No",
         [](TaskDialog &d) {
             d.SetCommonButtons(TaskDialogButton::Yes | TaskDialogButton::No);
             d.SetDefaultResult(mrNo);
         },
         mrNo},
        {"command links with a default", DescribeDeleteDialog, mrNo},
        {"one command link, no default",
         [](TaskDialog &d) {
             d.SetInstruction(QStringLiteral("Required information is missing"));
             d.SetContent(QStringLiteral("It is still missing a line item."));
             d.AddCommandLink(QStringLiteral("OK"), QStringLiteral("I will enter the missing information."), mrOk);
         },
         mrOk},
        {"buttons, no default",
         [](TaskDialog &d) { d.SetCommonButtons(TaskDialogButton::Retry | TaskDialogButton::Cancel); }, mrRetry},
    };
    for (const Case &c : cases) {
        // Five cases with two keys give ten dialogs, each built from new so that no answer carries
        // over.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            SCOPED_TRACE(std::string(c.name) + (key == Qt::Key_Space ? ", Space" : ", Enter"));
            TaskDialog dialog;
            c.describe(dialog);
            bool answered = false;
            test::OnModalDialog([&](QWidget *window) {
                // Until the window is active there may be no focus widget, and the key would not
                // go where a user's would.
                ASSERT_TRUE(QTest::qWaitForWindowActive(window));
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, key);
                answered = !window->isVisible();
                if (!answered)
                    static_cast<QDialog *>(window)->done(0);
            });
            const TaskDialogResult result = dialog.Execute();
            EXPECT_TRUE(answered);
            // When the key did not answer, the result comes from done(0) above, and comparing it
            // would only add a misleading second failure.
            if (answered) {
                EXPECT_EQ(result.modalResult, c.answer);
            }
        }
    }
}

// A message box with a remembered answer, as the line grid's notice of
// changed tax codes: Tab from its one button reaches its texts, and Enter or
// Space there answers the button, the box left as it was; on the check box
// Space ticks it and Enter still answers.
TEST(TaskDialog, EnterAndSpaceWhereTabLeftTheFocusAnswerTheDefault)
{
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        // The test does not fix where each Tab lands: it reads the focused widget's name and
        // chooses what to expect from that.
        for (const int tabs : {1, 2, 3}) {
            SCOPED_TRACE(std::to_string(tabs) + (key == Qt::Key_Space ? " Tab, Space" : " Tab, Enter"));
            TaskDialog dialog;
            dialog.SetTitle(QStringLiteral("Sales Tax Codes"));
            dialog.SetInstruction(QStringLiteral("Changing Customer Tax Codes"));
            dialog.SetMainIcon(TaskDialogIcon::Information);
            dialog.SetCommonButtons(TaskDialogButton::Ok);
            dialog.SetContent(QStringLiteral("Switching between customers may alter assigned tax codes."),
                              Qt::PlainText);
            dialog.SetVerificationText(QStringLiteral("Do not display this message in the future"));
            QString focused;
            bool answered = false;
            test::OnModalDialog([&](QWidget *window) {
                ASSERT_TRUE(QTest::qWaitForWindowActive(window));
                // Looked up on each call, because every Tab may move the focus.
                const auto target = [window] {
                    return QApplication::focusWidget() ? QApplication::focusWidget() : window;
                };
                for (int i = 0; i < tabs; ++i)
                    QTest::keyClick(target(), Qt::Key_Tab);
                // Read before the key is pressed, since an answered dialog closes and loses the
                // focus.
                focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
                QTest::keyClick(target(), key);
                answered = !window->isVisible();
                if (!answered)
                    static_cast<QDialog *>(window)->done(0);
            });
            const TaskDialogResult result = dialog.Execute();
            // The one combination that must not answer: Space ticks the box and the window stays
            // open until done(0) closes it, so the tick is read from the dialog.
            if (focused == QStringLiteral("VerificationCheckBox") && key == Qt::Key_Space) {
                EXPECT_FALSE(answered);
                EXPECT_TRUE(dialog.VerificationChecked());
            } else {
                EXPECT_TRUE(answered) << focused.toStdString();
                EXPECT_EQ(result.modalResult, mrOk);
                // Holds for Enter on the check box too: it answers OK and leaves the box unticked.
                EXPECT_FALSE(result.verificationChecked);
            }
        }
    }
}
