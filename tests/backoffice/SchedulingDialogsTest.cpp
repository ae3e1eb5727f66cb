// The scheduling dialogs, answered through the task dialog's answerer, and
// the main window's side of the back office's messages.

#include "BackOfficeUi.h"
#include "SchedulingDialogs.h"
#include "kxApplicationContext.h"
#include "MainFormTables.h"
#include "qelMiscFuncs.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

using namespace korv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the real scheduling dialogs without a user by putting a function in the place where
// TaskDialog gets its answers. Answers installs that function for one scope. The first tests call
// the dialogs directly and check which texts they show and how a button's mr value comes back as
// the caller's sa value. The later ones build a scheduling data module on top and drive it through
// back office messages, free functions and the main window's handler tables, reading the recorded
// instructions to see which dialogs appeared.
class Answers {
public:
    explicit Answers(std::function<std::optional<TaskDialogResult>(const TaskDialog &)> answerer)
        : m_previous(TaskDialog::SetAnswerer(std::move(answerer)))
    {
    }
    // The answerer is one setting shared by the whole process, so the earlier one must come back
    // here, or a later test would call a lambda whose captured locals are gone.
    ~Answers() { TaskDialog::SetAnswerer(m_previous); }

private:
    TaskDialog::Answerer m_previous;
};

TEST(SchedulingDialogsTest, ChoicesCarryTheAnswerAndTheBox)
{
    QStringList shown;
    Answers answers([&](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
        shown << dialog.Title() + u" | "_s + dialog.Instruction();
        TaskDialogResult result;
        // The last link is picked because its result differs by dialog: saNo from a yes/no
        // question, saAbort from the update confirmation. The company file question has no links,
        // so it gets mrRetry and must return saRetry.
        result.modalResult = dialog.CommandLinks().isEmpty() ? mrRetry : dialog.CommandLinks().last().modalResult;
        // The box is ticked only where the dialog has a text for it, so Verified being true below
        // also proves that the delete question offers one.
        result.verificationChecked = !dialog.VerificationText().isEmpty();
        return result;
    });
    TSchedulingDialogs dialogs;
    const TSchedulingChoice remove = dialogs.DeleteAppointment();
    EXPECT_EQ(remove.Answer, saNo);
    EXPECT_TRUE(remove.Verified);
    EXPECT_EQ(dialogs.ChangeInstallers(u"technicians"_s, u"install bay"_s).Answer, saNo);
    EXPECT_EQ(dialogs.WorkOrderNotFound(), saNo);
    EXPECT_EQ(dialogs.NPDPrompt(), saNo);
    EXPECT_EQ(dialogs.DebugConfirm(TDebugDialog::Update, u"details"_s), saAbort);
    EXPECT_EQ(dialogs.CompanyFileAccess(u"First access"_s), saRetry);
    // One entry per call, in call order. The last is a bare separator because the company file
    // question has neither title nor instruction.
    EXPECT_EQ(shown, QStringList({u"Delete Confirmation | Delete appointment"_s,
                                  u"Adjust technicians | Adjust technicians for appointment"_s,
                                  u"Associated Work Order | Work Order not found."_s,
                                  u"NPD Group | NPD Group Participation"_s,
                                  u"Update Associated Work Order | Allow updating of an associated work order"_s,
                                  u" | "_s}));
}

// The NPD firm's page with no browser to take it (none offscreen) says so
// and shows the address to copy.
TEST(SchedulingDialogsTest, AWebPageWithoutABrowserShowsWhatToCopy)
{
    QStringList texts;
    Answers answers([&](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
        texts << dialog.Content();
        return TaskDialogResult{mrOk};
    });
    TSchedulingDialogs dialogs;
    dialogs.OpenWebPage(u"https://npd.example/participate"_s);
    EXPECT_EQ(texts, QStringList(u"No web browser could be started. Copy this address into one: "
                                 "https://npd.example/participate"_s));
}

TEST(SchedulingDialogsTest, TheNPDOfferReadsAsTheShopExpects)
{
    const auto dialog = MakeSchedulingDialog(TSchedulingDialogKind::NPDPrompt);
    EXPECT_TRUE(dialog->Content().endsWith(u"\n\nAre you ready to setup your NPD reports and submit your first report?"_s));
    // The trailing spaces are part of the expected footer; trimming them here or in the dialog
    // fails the test.
    EXPECT_TRUE(dialog->FooterText().endsWith(u"application.      "_s));
    // ASSERT rather than EXPECT, since the next check indexes the links and must not run on an
    // empty list.
    ASSERT_EQ(dialog->CommandLinks().size(), 2);
    EXPECT_EQ(dialog->CommandLinks()[0].caption, u"Yes, I am ready"_s);
    EXPECT_EQ(dialog->DefaultResult(), mrYes);
}

// Every kind has its dialog: a title and instruction (the technicians'
// question gets its texts from its caller) and a way to answer it, where the
// product synchronisation notice only waits.
TEST(SchedulingDialogsTest, EveryKindIsADialogThatCanBeAnswered)
{
    using K = TSchedulingDialogKind;
    // Expected command links and common buttons for each kind; empty braces mean no common
    // buttons. A new kind needs a row here and, unless it is skipped like ChangeInstallers, a
    // higher count at the end.
    const struct {
        K kind;
        int links;
        TaskDialogButtons buttons;
    } cases[] = {
        {K::Delete, 2, {}},
        {K::Reschedule, 2, {}},
        {K::ChangeInstallers, 0, {}},
        {K::Unfound, 2, {}},
        {K::UpcSynch, 0, {}},
        {K::NPDPrompt, 2, {}},
        {K::DebugDelete, 3, {}},
        {K::DebugDupe, 3, {}},
        {K::DebugUpdate, 3, {}},
        {K::WrongCompanyFile, 3, {}},
        {K::EnableUAC, 2, TaskDialogButton::Cancel},
        {K::AutoLogin, 0, TaskDialogButton::Ok},
        {K::ItemInUse, 0, TaskDialogButton::Ok},
    };
    QStringList instructions;
    for (const auto &c : cases) {
        const auto dialog = MakeSchedulingDialog(c.kind);
        const int kind = int(c.kind);
        EXPECT_EQ(dialog->CommandLinks().size(), c.links) << kind;
        EXPECT_EQ(dialog->CommonButtons(), c.buttons) << kind;
        EXPECT_EQ(dialog->HasProgressBar(), c.kind == K::UpcSynch) << kind;
        if (c.kind == K::ChangeInstallers)
            continue;
        EXPECT_FALSE(dialog->Title().isEmpty()) << kind;
        EXPECT_FALSE(dialog->Content().isEmpty()) << kind;
        instructions << dialog->Instruction();
    }
    instructions.removeDuplicates();
    // Thirteen rows less the skipped ChangeInstallers leave 12. Two kinds sharing an instruction
    // would collapse to one entry and give 11.
    EXPECT_EQ(instructions.size(), 12) << "each kind its own dialog";
}

// A scheduling data module whose dialogs all get one answer; the
// instructions shown are recorded.
struct AnsweredSchedulingData {
    // The lambda writes to shown through this, so the object has to stay where it was built for as
    // long as the answerer is installed.
    explicit AnsweredSchedulingData(int answer)
        : answers([this, answer](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
            shown << dialog.Instruction();
            TaskDialogResult result;
            result.modalResult = answer;
            return result;
        })
    {
        data->SetPrompts(&dialogs);
    }
    TkxApplicationContext context;
    // Built from context, which therefore has to be declared above it.
    std::unique_ptr<TSchedulingData> data = std::make_unique<TSchedulingData>(context, TSchedulingData::TOptions{});
    TSchedulingDialogs dialogs;
    QStringList shown;
    // Declared last so that it is destroyed first: the previous answerer is back before shown,
    // which the lambda appends to, goes away.
    Answers answers;
};

TEST(SchedulingDialogsTest, QuickBooksMessagesEnableTheWindowAndEndABusyLevel)
{
    AnsweredSchedulingData answered(mrOk);
    // A reference, so it sees the instructions added by the messages sent below; a copy would stay
    // empty.
    const QStringList &shown = answered.shown;
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    // The window starts disabled and one busy level is open, so the checks after 0x805 can only
    // pass if the handler undoes both.
    window.setEnabled(false);
    BeginBusyCursor();
    EXPECT_TRUE(HandleBackOfficeMessage(0x805, 0));
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(BusyCursorDepth(), 0);
    EXPECT_TRUE(HandleBackOfficeMessage(0x804, 0));
    // 0x805 was sent first, so its dialog comes before the one for 0x804.
    EXPECT_EQ(shown, QStringList({u"Unable to save changes"_s, u"Automatic login failed"_s}));
    EXPECT_TRUE(HandleBackOfficeMessage(0x801, 12345)) << "an event that is gone: nothing";
    EXPECT_TRUE(HandleBackOfficeMessage(0x806, 0));
    // False marks a message that is not handled, unlike 0x801 above, which returns true even when
    // it finds no event.
    EXPECT_FALSE(HandleBackOfficeMessage(0x807, 0));
    EXPECT_FALSE(CanCreateTransactions());
    EXPECT_FALSE(CanRecycleQuickBooksData());
}

TEST(SchedulingDialogsTest, RefreshingQuickBooksDataSaysWhenItWasDone)
{
    AnsweredSchedulingData answered(mrOk);
    QStringList texts;
    int busyDepth = 0;
    RecycleQuickBooksData([&](const QString &text) {
        texts << text;
        // The depth has to be read inside the callback, because it is back to 0 once the call
        // returns.
        busyDepth = BusyCursorDepth();
    });
    ASSERT_EQ(texts.size(), 1);
    // Only the fixed start is compared, as the time after it changes with each run.
    EXPECT_TRUE(texts.first().startsWith(u"QuickBooks data refreshed at "_s)) << texts.first().toStdString();
    EXPECT_GT(busyDepth, 0) << "told while the busy cursor shows";
    EXPECT_EQ(BusyCursorDepth(), 0);
}

TEST(SchedulingDialogsTest, TheMainWindowReachesTheBackOfficeThroughItsRegistrations)
{
    // Fills the handler tables, so it has to run before the lookups below.
    RegisterBackOfficeUi();
    for (int message : {0x800, 0x801, 0x802, 0x806})
        EXPECT_NE(FindMessageHandler(message), nullptr) << message;
    // The window shows its own dialogs for these.
    for (int message : {0x803, 0x804, 0x805})
        EXPECT_EQ(FindMessageHandler(message), nullptr) << message;
    EXPECT_NE(FindActionHandler(u"RecycleQBAction"_s), nullptr);
    EXPECT_NE(FindActionHandler(u"NewAppointmentAction"_s), nullptr);

    // Created after the registrations, so the handler has to find the module when it runs, not
    // when it is registered.
    AnsweredSchedulingData answered(mrCancel);
    const QStringList &shown = answered.shown;
    FindMessageHandler(0x802)->Execute(nullptr, 0, 0);
    EXPECT_EQ(shown.size(), 1) << "the wrong company file question";
}

} // namespace
