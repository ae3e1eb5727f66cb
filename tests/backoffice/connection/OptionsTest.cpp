// The sales and scheduling options dialog and its frames, offscreen, against
// the scheduling test service.

#include "SchedulingFixture.h"
#include "ClickCharacter.h"

#include "LookController.h"
#include "SchedulingDialogs.h"
#include "fActivityControl.h"
#include "fBayOptions.h"
#include "fPrintOutOptions.h"
#include "fQuickBooksOptions.h"
#include "fQuickBooksTimeOutOptions.h"
#include "fSchedulerOptions.h"
#include "fSchedulingOptions.h"
#include "fWorkDayOptions.h"
#include "widgets/FlowPanel.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ReadableColor.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <functional>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// A plain copy of a bay's stored values, so that a test can compare whole lists of bays, order
// included, with one EXPECT_EQ.
struct TBay {
    int Id;
    QString Caption;
    int Image;
    bool operator==(const TBay &) const = default;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as TBay. A
// failed comparison then prints a bay as 7:Lift:2 instead of raw bytes.
void PrintTo(const TBay &bay, std::ostream *os)
{
    *os << bay.Id << ":" << bay.Caption.toStdString() << ":" << bay.Image;
}

// Starts each test with three bays whose ids, 3, 7 and 9, differ from their row numbers 0, 1 and
// 2. Code that mixes up ids and rows therefore fails. The Service helpers load from the service
// again, while Ids reads what a frame holds, saved or not.
class SchedulingOptionsTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        SetBays({{3, u"Front"_s, 1}, {7, u"Lift"_s, 2}, {9, u"Audio"_s, 5}});
        // Technicians of the bays with ids 7 and 9.
        kxBayInstallersArray installers;
        // Bay 3 is left without technicians, so a test can give it some and see them appear.
        for (const auto &[bay, name] : {std::pair{7, u"Ana Installer"_s}, {9, u"Tom Tech"_s}}) {
            kxBayInstallers *entry = installers.AddNew();
            entry->Bay = bay;
            auto employee = std::make_unique<kxEmployee>();
            employee->Name = name;
            // The entry takes over the employee, and the pointer is empty afterwards.
            entry->GetInstallers()->Add(std::move(employee));
        }
        m_data->SetBayInstallers(installers);
        m_data->LoadSchedulingOptions(true);
    }
    void TearDown() override
    {
        // The editor hook, the labels and the texts are shared by the whole program, and tests
        // here change them. Left as they are, the hook would also refer to variables of a test
        // that has ended.
        SetDefaultInstallersEditor({});
        ResetSchedulerLabels();
        ResetSchedulerTexts();
        SchedulingDataTest::TearDown();
    }
    // Replaces the service's whole list of bays. The order given here is the order of the rows in
    // the bay frame.
    void SetBays(const QList<TBay> &list)
    {
        kxInstallBayArray bays;
        for (const TBay &b : list) {
            auto bay = std::make_unique<kxInstallBay>();
            bay->BayId = b.Id;
            bay->Caption = b.Caption;
            bay->ImageIndex = b.Image;
            bays.Add(std::move(bay));
        }
        m_data->SetInstallBays(bays);
    }
    // The bays and technicians as the service holds them (read afresh).
    QList<TBay> ServiceBays()
    {
        m_data->LoadInstallBays();
        QList<TBay> list;
        kxInstallBayArray &bays = *m_data->GetInstallBays();
        for (int i = 0; i < bays.Count(); ++i)
            list << TBay{bays.GetItems(i)->BayId, bays.GetItems(i)->Caption, bays.GetItems(i)->ImageIndex};
        return list;
    }
    // Gives one text per technician, the bay's id first, as in "7 Ana Installer", in the stored
    // order. A bay without technicians adds nothing.
    QStringList ServiceTechnicians()
    {
        m_data->LoadBayInstallers();
        QStringList list;
        kxBayInstallersArray &all = *m_data->GetBayInstallers();
        for (int i = 0; i < all.Count(); ++i)
            for (int k = 0; k < all.GetItems(i)->GetInstallers()->Count(); ++k)
                list << u"%1 %2"_s.arg(all.GetItems(i)->Bay).arg(all.GetItems(i)->GetInstallers()->GetItems(k)->Name);
        return list;
    }
    // The ids from the top row down, as the frame would save them now.
    static QList<int> Ids(const TBayOptions &frame)
    {
        QList<int> ids;
        for (int i = 0; i < frame.BayGrid()->rowCount(); ++i)
            ids << frame.RowBayId(i);
        return ids;
    }
    static void SetCaption(TBayOptions &frame, int row, const QString &caption)
    {
        frame.BayGrid()->item(row, TBayOptions::CaptionColumn)->setText(caption);
    }
};

// Checks places as well as texts: it follows the rows from the top down and the buttons from the
// right to the left, and then opens and leaves one frame.
TEST_F(SchedulingOptionsTest, TheDialogShowsSixPanelsInTwoColumns)
{
    TSchedulingOptionsForm form;
    form.show();
    // Lets queued layout requests run first, as the places read below are settled by them.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(form.windowTitle(), u"Sales & Scheduling Options"_s);
    EXPECT_EQ(form.Header()->Caption(), u"Configure the application's options below."_s);
    // The designed places; a row whose text needs more than 71 pixels
    // grows, and what lies below it moves down, into the room above the
    // buttons and then the window's.
    EXPECT_EQ(form.width(), 502);
    EXPECT_GE(form.height(), 428);
    // Gives a widget's place in the dialog's coordinates, however deep it is nested, so that
    // places can be compared with one another.
    const auto at = [&form](const QWidget *widget) { return QRect(widget->mapTo(&form, QPoint()), widget->size()); };
    const QString titles[] = {u"QuickBooks Integration"_s, u"Install Bay Options"_s, u"Scheduler Options"_s,
                              u"Print Out Options"_s,      u"Work Time Options"_s,   u"Activity Control"_s};
    // Runs down the rows as their expected upper edge. With rows of the least height, 71, they
    // start at 64, 152 (64 + 71 + 17) and 236 (152 + 71 + 13).
    int top = 64;
    for (int row = 0; row < 3; ++row) {
        // The left panel's height is expected of both panels in the row, so the one with less text
        // must grow along with its neighbour.
        const int height = form.Panel(2 * row)->height();
        for (int column = 0; column < 2; ++column) {
            const FlowPanel *panel = form.Panel(2 * row + column);
            EXPECT_EQ(panel->Title(), titles[2 * row + column]);
            // The left column ends at 249 (16 + 233), which leaves a gap of 3 before the right one
            // at 252.
            EXPECT_EQ(at(panel), QRect(column == 0 ? 16 : 252, top, 233, height)) << panel->Title().toStdString();
            EXPECT_GE(height, panel->heightForWidth(233)) << "the whole text of " << panel->Title().toStdString();
        }
        EXPECT_GE(height, 71);
        top += height + (row == 0 ? 17 : 13);
    }
    // The loop adds a gap after the last row too, so 13 is taken off again to get the foot of the
    // rows. At the least heights that is 307, well above the buttons at 384 in a dialog 428 high.
    EXPECT_LE(top - 13, form.height() - 44) << "the buttons below the rows";
    EXPECT_EQ(form.Panel(1)->Text(), u"Click to customize various aspects of your company's install bays."_s);
    // OK, Cancel and Apply at least 75 wide, 5 apart, the last ending at 481.
    int right = 481;
    // Goes from right to left, because the last button's right edge is fixed and a wider caption
    // pushes the others to the left.
    for (const QPushButton *button : {form.ApplyButton(), form.CancelButton(), form.OkButton()}) {
        const QRect place = at(button);
        // QRect's right() is the last column inside the rectangle, one less than the edge, hence
        // the 1 added.
        EXPECT_EQ(place.right() + 1, right) << button->text().toStdString();
        EXPECT_EQ(place.top(), form.height() - 44);
        EXPECT_EQ(place.height(), 25);
        EXPECT_GE(place.width(), 75);
        // With buttons 75 wide, Apply runs from 406 to 481, so Cancel must end at 401 and OK at
        // 321.
        right = place.left() - 5;
    }
    // With no frame open there is nothing to apply.
    EXPECT_FALSE(form.ApplyButton()->isEnabled());

    // A panel click opens its frame over the panel area; OK brings the panels back.
    emit form.Panel(4)->Clicked();
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(qobject_cast<TWorkDayOptions *>(form.Frame()));
    // The frame starts where the first row of panels did. In a dialog 428 high it is 298 high and
    // ends at 362, 22 above the buttons.
    EXPECT_EQ(at(form.Frame()), QRect(16, 64, 468, form.height() - 130));
    EXPECT_TRUE(form.Panel(0)->isHidden());
    form.OkActionExecute();
    EXPECT_EQ(form.Frame(), nullptr);
    EXPECT_FALSE(form.Panel(0)->isHidden());
    EXPECT_EQ(form.result(), 0) << "OK with a frame open keeps the dialog";
}

// The header's picture, a pale disc, reads by most of its ink against the
// header's shade at the top and at the foot of its place, in every skin:
// made pale enough to pass for the top's shade, the disc is faint ink on
// the foot's (Summer 2008: 2.47 : 1).
TEST_F(SchedulingOptionsTest, TheHeaderPictureReadsOnBothEndsOfTheHeadersShadingInEverySkin)
{
    TLookController &look = TLookController::Instance();
    // The look is shared by the whole program, so the present skin is remembered here and put back
    // at the end.
    const QString before = look.SkinName();
    look.InstallStyle([] { return true; });
    TSchedulingOptionsForm form;
    form.show();
    auto *image = form.Header()->findChild<QLabel *>(u"HeaderImage"_s);
    ASSERT_NE(image, nullptr);
    for (const QString &skin : look.SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        look.SetSkinName(skin);
        QCoreApplication::processEvents();
        // The label is a little taller than its picture: its top and foot rows are the header's.
        const QImage place = form.grab(QRect(image->mapTo(&form, QPoint()), image->size())).toImage();
        // The test rests on this difference in height. If the picture filled the label, the rows
        // sampled below could hold its ink and give a wrong ground colour.
        ASSERT_GT(place.height(), image->pixmap().deviceIndependentSize().height());
        // The whole picture is measured twice, against the shade of the top row and that of the
        // foot row, and must stand out from both.
        for (const int row : {0, place.height() - 1}) {
            const QColor ground = place.pixelColor(0, row);
            // The contrast is a ratio, so the 2.47 named above would fail here.
            EXPECT_GE(MostInkContrast(place, ground), 3.0) << "on " << ground.name().toStdString();
        }
    }
    // An empty name means that no skin was set, so the standard look is chosen again by its kind
    // instead of by a name.
    if (before.isEmpty())
        look.SetKind(TLookAndFeelKind::lfStandard);
    else
        look.SetSkinName(before);
}

// The dialog can be resized, and keeps the size and place it has, or the
// user gave it, while the user moves between the topics.
TEST_F(SchedulingOptionsTest, MovingBetweenTopicsKeepsTheDialogsSizeAndPlace)
{
    TSchedulingOptionsForm form;
    form.show();
    QCoreApplication::processEvents();
    // Equal least and greatest sizes would mean a dialog of fixed size.
    EXPECT_NE(form.minimumSize(), form.maximumSize()) << "resizable";
    // Several rounds, so that a resize which follows only from an earlier layout pass still shows
    // up before the geometry is compared.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    // Both rectangles are worked out before the first pass, from the geometry at opening. The
    // second is 60 wider and 70 higher: an opening size of 502 by 428 becomes 562 by 498, with its
    // corner moved 20 left and 10 up.
    for (const QRect kept : {form.geometry(), form.geometry().adjusted(-20, -10, 40, 60)}) {
        form.setGeometry(kept);
        settle();
        // Stops the test if the dialog did not take the geometry, since the comparisons below all
        // rest on it.
        ASSERT_EQ(form.geometry(), kept);
        for (int panel = 0; panel < 6; ++panel)
            EXPECT_GE(form.Panel(panel)->height(), form.Panel(panel)->heightForWidth(form.Panel(panel)->width()))
                << "the whole text of " << form.Panel(panel)->Title().toStdString() << " at " << form.width() << "x" << form.height();
        // Compares the geometry twice per topic, with the frame open and after going back, because
        // either step could make the layout ask for another size.
        for (int panel = 0; panel < 6; ++panel) {
            SCOPED_TRACE(form.Panel(panel)->Title().toStdString());
            emit form.Panel(panel)->Clicked();
            settle();
            EXPECT_EQ(form.geometry(), kept);
            // With a frame open, Cancel closes that frame and brings back the panels. The dialog
            // stays open.
            form.CancelButtonClick();
            settle();
            EXPECT_EQ(form.geometry(), kept);
        }
    }
}

// Apply stays off on every frame until something in it changes, and again
// once the change is applied.
TEST_F(SchedulingOptionsTest, ApplyFollowsTheFrame)
{
    TSchedulingOptionsForm form;
    // The dialog is never shown here and no event loop runs, so the button's state is brought up
    // to date by hand before it is read.
    const auto applyEnabled = [&form] {
        form.ApplyActionUpdate();
        return form.ApplyButton()->isEnabled();
    };
    // The panel number decides which frame opens, and the casts depend on it: a panel moved to
    // another place needs its number changed here too. The first case changes nothing, as the
    // time-outs below stand for the QuickBooks frame.
    const struct {
        int panel;
        std::function<void(TOptionsBaseFrame *)> change;
    } cases[] = {
        {0, nullptr},
        {1, [](TOptionsBaseFrame *f) { static_cast<TBayOptions *>(f)->LimitCheckBox()->toggle(); }},
        {2, [](TOptionsBaseFrame *f) { static_cast<TSchedulerOptions *>(f)->ButtonsCheckBox()->toggle(); }},
        {3, [](TOptionsBaseFrame *f) { static_cast<TPrintOutOptions *>(f)->LogoEdit()->setText(u"logo.png"_s); }},
        {4, [](TOptionsBaseFrame *f) { static_cast<TWorkDayOptions *>(f)->DayCheckBox(0)->toggle(); }},
        {5, [](TOptionsBaseFrame *f) { static_cast<TActivityControl *>(f)->AllowInvoiceCheckBox()->toggle(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(form.Panel(c.panel)->Title().toStdString());
        emit form.Panel(c.panel)->Clicked();
        ASSERT_NE(form.Frame(), nullptr);
        // Opening a frame fills its controls from the stored values, and that filling must not
        // count as a change.
        EXPECT_FALSE(applyEnabled()) << "nothing changed yet";
        if (c.change) {
            c.change(form.Frame());
            EXPECT_TRUE(applyEnabled());
        }
        // Drops the change just made, so the next case starts from the panels with nothing saved.
        form.CancelButtonClick();
        EXPECT_EQ(form.Frame(), nullptr);
    }

    // The QuickBooks frame: its time-outs, changed and applied.
    auto *quickBooks = form.ShowOptionsFrame<TQuickBooksOptions>();
    // The time-outs open as a frame within the QuickBooks frame, so the dialog's Apply has to
    // follow a change made two levels down.
    auto *timeOuts = quickBooks->ShowOptionsFrame<TQuickBooksTimeOutOptions>();
    EXPECT_FALSE(applyEnabled());
    auto *bar = timeOuts->findChild<QSlider *>(u"ScheduleTrackBar"_s);
    ASSERT_NE(bar, nullptr);
    // Takes a value that surely differs and stays within 0 to 3: from 0 it goes to 1, from 3 back
    // to 0. Setting the same value again would be no change.
    bar->setValue((bar->value() + 1) % 4);
    EXPECT_TRUE(applyEnabled());
    // Applied on the inner frame itself. The dialog's button must still notice that nothing is
    // left to apply.
    timeOuts->ApplyChanges();
    EXPECT_FALSE(applyEnabled());
    // Two calls, one for each of the nested frames, to get back to the panels.
    form.CancelButtonClick();
    form.CancelButtonClick();

    // The scheduler's label texts, and Apply off again once applied.
    auto *scheduler = form.ShowOptionsFrame<TSchedulerOptions>();
    // insert() adds at the cursor, so the old label is emptied first. Otherwise the two texts
    // would run together.
    scheduler->LabelEdit()->setText(QString());
    scheduler->LabelEdit()->insert(u"Stereo"_s);
    EXPECT_TRUE(applyEnabled());
    // This time the dialog's own action applies, and the frame has to stay open for the state to
    // be read after it.
    form.ApplyActionExecute();
    EXPECT_FALSE(applyEnabled());
    form.CancelButtonClick();

    // Cancel drops the frame unsaved.
    auto *work = form.ShowOptionsFrame<TWorkDayOptions>();
    work->DayCheckBox(0)->toggle();
    form.CancelButtonClick();
    EXPECT_EQ(form.Frame(), nullptr);
    // Loads the options from the service again, so that the check sees what was stored and not a
    // value still held in memory.
    m_data->LoadSchedulingOptions(false);
    EXPECT_FALSE(m_data->GetOptions()->GetWorkDays()->Sunday);
}

TEST_F(SchedulingOptionsTest, ShowOptionsOpensOnTheQuickBooksFrame)
{
    // The dialogs take the place of the fixture's prompts, so that the request goes from the data
    // module to the options form itself.
    TSchedulingDialogs dialogs;
    m_data->SetPrompts(&dialogs);
    bool shown = false;
    // The answerer gets the form in place of a user, looks at it and turns it down. It runs after
    // the frame was chosen, so it can see which one is open.
    const auto previous = TSchedulingOptionsForm::SetAnswerer([&](TSchedulingOptionsForm &form) {
        shown = qobject_cast<TQuickBooksOptions *>(form.Frame()) && form.Panel(0)->isHidden();
        return int(QDialog::Rejected);
    });
    m_data->ShowOptions(u"QuickBooks"_s);
    // Both are put back before the test ends, as the answerer refers to a local variable and the
    // dialogs object is one. If the answerer never ran, shown is still false and the check below
    // fails.
    TSchedulingOptionsForm::SetAnswerer(previous);
    m_data->SetPrompts(&m_prompts);
    EXPECT_TRUE(shown);
}

// The check runs after the dialog when "QBPrompt" went back to asking.
class PromptSwitchingPrompts : public TFakeSchedulingPrompts {
public:
    // Must point to the test's settings before ShowOptions is called, which writes through it
    // without asking.
    TqelSettings *Settings = nullptr;
    int NewPrompt = 0;
    void ShowOptions(const QString &frame) override
    {
        // The base class handles the request first, then the setting changes, as if the user had
        // picked the new value while the dialog was open.
        TFakeSchedulingPrompts::ShowOptions(frame);
        QBPromptSetting.Set(*Settings, NewPrompt);
    }
    // Notes the request instead of looking for QuickBooks, so a test can tell whether the check
    // was asked for.
    void CheckQuickBooksRunning() override { Asked << u"check"_s; }
};

TEST_F(SchedulingOptionsTest, SwitchingQBPromptBackToAskRunsTheCheck)
{
    PromptSwitchingPrompts prompts;
    prompts.Settings = &Settings();
    m_data->SetPrompts(&prompts);
    // The check is due when the setting goes from another value to 0, as in 1 to 0. Staying at 0
    // or moving between other values, as in 2 to 1, asks for none.
    const struct {
        int before;
        int after;
        bool check;
    } cases[] = {{1, 0, true}, {0, 0, false}, {0, 2, false}, {2, 1, false}};
    for (const auto &c : cases) {
        QBPromptSetting.Set(Settings(), c.before);
        prompts.NewPrompt = c.after;
        // The list grows from call to call, so a check noted for one case would otherwise count
        // for the next.
        prompts.Asked.clear();
        m_data->ShowOptions();
        EXPECT_EQ(prompts.Asked.contains(u"check"_s), c.check) << c.before << " -> " << c.after;
    }
    // QuickBooks configured by the dialog runs the check too.
    QBFileNameSetting.Set(Settings(), QString());
    prompts.NewPrompt = 2;
    // The prompt setting is 2 and stays 2, so the check expected below can come only from the file
    // name, which goes from empty to set.
    QBPromptSetting.Set(Settings(), 2);
    prompts.Asked.clear();
    // Overrides ShowOptions without calling the class it derives from: the prompt setting is left
    // alone and the request itself is not noted. That is why the list is expected to hold the
    // check and nothing else.
    struct Configure : PromptSwitchingPrompts {
        QString File;
        void ShowOptions(const QString &) override { QBFileNameSetting.Set(*Settings, File); }
    } configure;
    configure.Settings = &Settings();
    configure.File = m_file;
    m_data->SetPrompts(&configure);
    m_data->ShowOptions();
    EXPECT_EQ(configure.Asked, QStringList{u"check"_s});
    // The fixture's prompts go back in before the local ones are destroyed.
    m_data->SetPrompts(&m_prompts);
}

// Takes away a row, adds two and saves, following the ids, captions and pictures all the way to
// the service.
TEST_F(SchedulingOptionsTest, BayRowsKeepTheirIds)
{
    TBayOptions frame;
    EXPECT_EQ(frame.BaysSpinEdit()->value(), 3);
    EXPECT_EQ(Ids(frame), QList<int>({3, 7, 9}));
    EXPECT_EQ(frame.InstallersEdit(1)->text(), u"Ana Installer"_s);
    EXPECT_EQ(frame.InstallersEdit(2)->text(), u"Tom Tech"_s);
    EXPECT_FALSE(frame.IsModified());

    // The row of bay 9 goes, but the frame remembers it.
    frame.BaysSpinEdit()->setValue(2);
    EXPECT_EQ(Ids(frame), QList<int>({3, 7}));
    // Of the two rows added, the first is bay 9 come back with its caption and picture. The second
    // is new and gets id 10, one more than the highest, 9.
    frame.BaysSpinEdit()->setValue(4);
    EXPECT_EQ(Ids(frame), QList<int>({3, 7, 9, 10}));
    EXPECT_EQ(frame.BayGrid()->item(2, TBayOptions::CaptionColumn)->text(), u"Audio"_s);
    EXPECT_EQ(frame.ImageBox(2)->currentIndex(), 5);
    // The default caption counts rows, not ids: the new bay has id 10 but is the fourth row, hence
    // #4.
    EXPECT_EQ(frame.BayGrid()->item(3, TBayOptions::CaptionColumn)->text(), u"Install bay #4"_s);
    EXPECT_EQ(frame.BayGrid()->item(3, TBayOptions::BayColumn)->text(), u"Install bay #4"_s);
    EXPECT_TRUE(frame.IsModified());

    // An emptied caption isn't saved as empty. It is replaced by the default for its row, so row
    // 1, which is bay 7, is stored as "Install bay #2".
    SetCaption(frame, 1, QString());
    frame.ImageBox(3)->setCurrentIndex(7);
    ASSERT_TRUE(frame.ApplyChanges());
    EXPECT_EQ(ServiceBays(), QList<TBay>({{3, u"Front"_s, 1}, {7, u"Install bay #2"_s, 2}, {9, u"Audio"_s, 5},
                                          {10, u"Install bay #4"_s, 7}}));
}

TEST_F(SchedulingOptionsTest, RowsRemovedAndAddedAgainGetTheirCaptionsBack)
{
    // Set before the frame is made, because the frame takes its rows from the service as it is
    // constructed.
    SetBays({{0, u"A"_s, 1}, {1, u"B"_s, 2}, {2, u"C"_s, 3}, {3, u"D"_s, 4}});
    TBayOptions frame;
    // An edit not yet applied. It has to survive the removal of its row, so the caption that
    // returns is D2 and not the stored D.
    SetCaption(frame, 3, u"D2"_s);
    frame.BaysSpinEdit()->setValue(2);
    frame.BaysSpinEdit()->setValue(4);
    EXPECT_EQ(frame.BayGrid()->item(2, TBayOptions::CaptionColumn)->text(), u"C"_s);
    EXPECT_EQ(frame.BayGrid()->item(3, TBayOptions::CaptionColumn)->text(), u"D2"_s);
    EXPECT_EQ(frame.ImageBox(3)->currentIndex(), 4);
    EXPECT_EQ(Ids(frame), QList<int>({0, 1, 2, 3}));
    // Ids 0, 1, 2 ...: a new row numbers on.
    frame.BaysSpinEdit()->setValue(5);
    // The numbering goes on from the highest id, here 3, even where the ids start at 0.
    EXPECT_EQ(frame.RowBayId(4), 4);
}

TEST_F(SchedulingOptionsTest, TechniciansGoWithTheirBayAndOnlyForRowsKept)
{
    QList<int> edited;
    // Stands in for the technicians' dialog: it changes the entry in place and returns true, which
    // means accepted. Zed is added before Bo on purpose, to tell the shown order from the stored
    // one.
    SetDefaultInstallersEditor([&](QWidget *, kxBayInstallers &entry) {
        edited << entry.Bay;
        entry.GetInstallers()->Clear();
        auto employee = std::make_unique<kxEmployee>();
        employee->Name = u"Zed"_s;
        entry.GetInstallers()->Add(std::move(employee));
        auto second = std::make_unique<kxEmployee>();
        second->Name = u"Bo"_s;
        entry.GetInstallers()->Add(std::move(second));
        return true;
    });
    TBayOptions frame;
    // Row 0 is bay 3, and the editor must be given that id, not the row number.
    frame.InstallersColumnPropertiesButtonClick(0);
    EXPECT_EQ(edited, QList<int>{3});
    EXPECT_EQ(frame.InstallersEdit(0)->text(), u"Bo, Zed"_s) << "sorted by name";
    EXPECT_FALSE(frame.IsModified()) << "technicians alone do not enable Apply";
    // The technicians are sent although the frame doesn't count as modified.
    ASSERT_TRUE(frame.ApplyChanges());
    // The service keeps the order the editor gave, Zed before Bo. The sorting by name is for
    // display.
    EXPECT_EQ(ServiceTechnicians(), QStringList({u"3 Zed"_s, u"3 Bo"_s, u"7 Ana Installer"_s, u"9 Tom Tech"_s}));

    // A cancelled editor changes nothing; a removed row's technicians are not sent.
    SetDefaultInstallersEditor([](QWidget *, kxBayInstallers &) { return false; });
    // A new frame, so it starts from what the first one saved.
    TBayOptions second;
    second.InstallersColumnPropertiesButtonClick(1);
    EXPECT_EQ(second.InstallersEdit(1)->text(), u"Ana Installer"_s);
    // Leaves the rows of bays 3 and 7, so Tom Tech goes along with bay 9.
    second.BaysSpinEdit()->setValue(2);
    ASSERT_TRUE(second.ApplyChanges());
    EXPECT_EQ(ServiceTechnicians(), QStringList({u"3 Zed"_s, u"3 Bo"_s, u"7 Ana Installer"_s}));
}

TEST_F(SchedulingOptionsTest, BaysPerPageAndLimit)
{
    LimitBaysSetting.Set(Settings(), false);
    // The stored 0 is less than the field can show, so the field comes up with 1.
    BaysPerPageSetting.Set(Settings(), 0);
    TBayOptions frame;
    EXPECT_EQ(frame.BaysPerPageEdit()->value(), 1);
    EXPECT_FALSE(frame.BaysPerPageEdit()->isEnabled());
    EXPECT_TRUE(frame.IsModified()) << "the stored 0 differs from the 1 shown";
    // The number means something only while the limit is on, so the check box governs whether it
    // can be edited.
    frame.LimitCheckBox()->setChecked(true);
    EXPECT_TRUE(frame.BaysPerPageEdit()->isEnabled());
    frame.BaysPerPageEdit()->setValue(4);
    frame.ApplyChanges();
    EXPECT_TRUE(LimitBaysSetting.Get(Settings()));
    EXPECT_EQ(BaysPerPageSetting.Get(Settings()), 4);
    EXPECT_EQ(frame.NumberLabel()->text(), u"Number of Install Bays:"_s);
    EXPECT_EQ(frame.LimitCheckBox()->text(), u"Limit the number of install bays shown on a page:"_s);
}

TEST_F(SchedulingOptionsTest, WorkTimeChangesOnlyItsFields)
{
    // The activity rule and the labels as another frame left them.
    m_data->LoadSchedulingOptions(false);
    kxSchedulingOptions3 before;
    // A copy, because the options are loaded again later and the old values are needed for
    // comparison.
    before.Assign(m_data->GetOptions());
    TSchedulingOptionsForm form;
    auto *frame = form.ShowOptionsFrame<TWorkDayOptions>();
    // The list's index equals the value of the stored day, which is why index 3 below can stand
    // for Tuesday.
    EXPECT_EQ(frame->StartOfWeekComboBox()->currentIndex(), int(before.StartOfWeek));
    EXPECT_EQ(frame->StartTimeEdit()->time(), QTime(8, 0));
    EXPECT_EQ(frame->EndTimeEdit()->time(), QTime(18, 0));
    frame->StartOfWeekComboBox()->setCurrentIndex(3);   // Tuesday
    // Meanwhile someone else changes the invoice rule on the service.
    {
        // Built from the old copy and written while the frame is open, so the invoice rule is the
        // one thing the service now holds that the frame has not seen.
        kxSchedulingOptions3 other;
        other.Assign(&before);
        other.InvoicePaidWorkOrders = true;
        m_data->SetSchedulingOptions(other);
    }
    // Saves the frame's fields. If it wrote back all the options as they were when the frame
    // opened, it would undo the change just made elsewhere.
    form.OkActionExecute();
    m_data->LoadSchedulingOptions(false);
    kxSchedulingOptions3 &after = *m_data->GetOptions();
    EXPECT_EQ(after.StartOfWeek, swTuesday);
    EXPECT_TRUE(after.InvoicePaidWorkOrders) << "read again before the change";
    // The times are floating-point values and go through the frame's time fields and back, so they
    // are compared with a small tolerance.
    EXPECT_NEAR(after.WorkDayStart, before.WorkDayStart, 1e-9);
    EXPECT_NEAR(after.WorkDayEnd, before.WorkDayEnd, 1e-9);
    EXPECT_EQ(after.GetWorkDays()->Sunday, before.GetWorkDays()->Sunday);
    EXPECT_EQ(after.GetWorkDays()->Monday, before.GetWorkDays()->Monday);
    // The labels belong to another frame and must come through unchanged.
    EXPECT_EQ(after.GetInstallLabels()->Caption1, u"Remote Start"_s);
}

// A single click into a work time selects the part under it, as in the
// appointment editor: "930a" typed over the hour is 9:30 AM, "1015p" 10:15 PM.
TEST_F(SchedulingOptionsTest, AWorkTimeIsTypedOverTheClickedHour)
{
    TSchedulingOptionsForm form;
    auto *frame = form.ShowOptionsFrame<TWorkDayOptions>();
    form.show();
    // Key presses and selection depend on focus, which needs an active window.
    QApplication::setActiveWindow(&form);
    QTimeEdit *start = frame->StartTimeEdit();
    ASSERT_EQ(start->time(), QTime(8, 0));
    // Clicks the first character, which lies in the hour, so the keys that follow replace the hour
    // instead of being added to it.
    korv::test::ClickCharacter(start, 0);
    EXPECT_EQ(start->findChild<QLineEdit *>()->selectedText(), u"8"_s);
    QTest::keyClicks(start, u"930a"_s);
    EXPECT_EQ(start->time(), QTime(9, 30)) << start->text().toStdString();
    // Clicked again so that the second time, too, is typed from the hour on.
    korv::test::ClickCharacter(start, 0);
    QTest::keyClicks(start, u"1015p"_s);
    EXPECT_EQ(start->time(), QTime(22, 15)) << start->text().toStdString();
}

// Typed keys that name no time ("25", "1260") are refused as the typing ends:
// the work time shown before stays and the user is told.
TEST_F(SchedulingOptionsTest, AWorkTimeThatNamesNoTimeIsRefused)
{
    QStringList told;
    // Answers the message box with OK in place of a user and keeps its text. It applies until the
    // test ends, so no box is left waiting.
    ScopedTaskDialogAnswerer answerer([&told](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
        told << dialog.Content();
        return TaskDialogResult{mrOk, -1, -1, false};
    });
    TSchedulingOptionsForm form;
    auto *frame = form.ShowOptionsFrame<TWorkDayOptions>();
    form.show();
    QApplication::setActiveWindow(&form);
    for (QTimeEdit *edit : {frame->StartTimeEdit(), frame->EndTimeEdit()}) {
        // The first names an hour beyond the day, the second a minute beyond the hour.
        for (const QString &typed : {u"25"_s, u"1260"_s}) {
            SCOPED_TRACE((edit->objectName() + u' ' + typed).toStdString());
            told.clear();
            // Read for each text, as the time that the refusal must bring back.
            const QTime before = edit->time();
            korv::test::ClickCharacter(edit, 0);
            QTest::keyClicks(edit, typed);
            // Tab ends the typing, which is when the text is judged.
            QTest::keyClick(edit, Qt::Key_Tab);
            // Exactly one message: a second one, say when the focus returns to the field, would
            // bother the user twice.
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told.first().startsWith(u'"' + typed + u"\" is not a time."_s)) << told.first().toStdString();
            EXPECT_EQ(edit->time(), before) << edit->text().toStdString();
            // The refused field keeps the focus in spite of the Tab, so the user can type again at
            // once.
            EXPECT_EQ(QApplication::focusWidget(), edit);
        }
    }
}

TEST_F(SchedulingOptionsTest, ActivityControlSetsTheInvoiceRule)
{
    TActivityControl frame;
    EXPECT_FALSE(frame.AllowInvoiceCheckBox()->isChecked());
    frame.AllowInvoiceCheckBox()->setChecked(true);
    frame.ApplyChanges();
    m_data->LoadSchedulingOptions(false);
    EXPECT_TRUE(m_data->GetOptions()->InvoicePaidWorkOrders);
    // The frame saves its rule without disturbing the start of the week.
    EXPECT_EQ(m_data->GetOptions()->StartOfWeek, swMonday) << "the sample shop's";
}

TEST_F(SchedulingOptionsTest, SchedulerFrameRenamesLabelsAndStates)
{
    TSchedulerOptions frame;
    ASSERT_GT(frame.LabelComboBox()->count(), 7);
    EXPECT_EQ(frame.LabelComboBox()->currentIndex(), 0);
    EXPECT_EQ(frame.LabelEdit()->text(), u"Remote Start"_s);
    EXPECT_EQ(frame.ShowTimeAsComboBox()->count(), 4);
    EXPECT_EQ(frame.ShowTimeAsEdit()->text(), u"Open"_s);
    EXPECT_FALSE(frame.LabelComboBox()->itemIcon(0).isNull());

    // Lists count from 0 and the stored captions from 1, so entry 1 is saved as Caption2 and,
    // further down, entry 2 as Caption3.
    frame.LabelComboBox()->setCurrentIndex(1);
    frame.LabelEdit()->setText(QString());
    frame.LabelEdit()->insert(u"Stereo"_s);
    // The list's entry follows the text as it is edited, before anything is applied.
    EXPECT_EQ(frame.LabelComboBox()->itemText(1), u"Stereo"_s);
    frame.ShowTimeAsComboBox()->setCurrentIndex(2);
    frame.ShowTimeAsEdit()->clear();
    frame.ShowTimeAsEdit()->insert(u"Taken"_s);
    frame.AllDayAboveCheckBox()->setChecked(false);
    frame.ApplyChanges();
    EXPECT_FALSE(AllDayEventsAboveSetting.Get(Settings()));
    // Applying has to reach three places: the local settings, the labels and texts used by the
    // running program, and the service.
    EXPECT_EQ(SchedulerLabels().at(1).Caption, u"Stereo"_s);
    EXPECT_EQ(SchedulerShowTimeAsTexts().at(2), u"Taken"_s);
    m_data->LoadSchedulingOptions(false);
    EXPECT_EQ(m_data->GetOptions()->GetInstallLabels()->Caption2, u"Stereo"_s);
    EXPECT_EQ(m_data->GetOptions()->GetShowTimeAs()->Caption3, u"Taken"_s);
    // An entry that was not edited keeps its caption.
    EXPECT_EQ(m_data->GetOptions()->GetShowTimeAs()->Caption1, u"Open"_s);

    // Defaults keep the selected position.
    frame.DefaultShowTimeAsButtonClick();
    // Had the list jumped back to its first entry, the field would show Open and not Busy, the
    // default of entry 2.
    EXPECT_EQ(frame.ShowTimeAsComboBox()->currentIndex(), 2);
    EXPECT_EQ(frame.ShowTimeAsEdit()->text(), u"Busy"_s);
    frame.DefaultLabelsButtonClick();
    EXPECT_EQ(frame.LabelComboBox()->currentIndex(), 1);
    EXPECT_NE(frame.LabelEdit()->text(), u"Stereo"_s);
}

TEST_F(SchedulingOptionsTest, PrintOutStoresTheLogo)
{
    const QString logo = Folders().root + u"/logo.png"_s;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // A real picture file is needed, since the frame loads it to show a preview.
    ASSERT_TRUE(picture.save(logo));
    QStringList asked;
    // Takes the place of the file dialog: it notes the folder and file it was asked to start from
    // and always picks the logo.
    const auto previous = TPrintOutOptions::SetPictureDialog([&](QWidget *, const QString &folder, const QString &file) {
        asked << folder + u'|' + file;
        return logo;
    });
    TPrintOutOptions frame;
    EXPECT_TRUE(frame.LogoEdit()->text().isEmpty());
    frame.Browse1ButtonClick();
    EXPECT_EQ(frame.LogoEdit()->text(), logo);
    EXPECT_FALSE(frame.LogoImage()->pixmap().isNull());
    // Asked a second time, now with a path in the field, to see that the dialog starts from the
    // present file.
    frame.Browse1ButtonClick();
    frame.ApplyChanges();
    // Put back before the checks, as the function set here refers to this test's variables.
    TPrintOutOptions::SetPictureDialog(previous);
    // With an empty field both parts are empty, which gives "|". With a path, it is split into its
    // folder and logo.png.
    EXPECT_EQ(asked, QStringList({u"|"_s, Folders().root + u"|logo.png"_s}));
    EXPECT_EQ(LogoFileNameSetting.Get(Settings()), logo);
}

TEST_F(SchedulingOptionsTest, ATypedLogoPathShowsItsPicture)
{
    const QString logo = Folders().root + u"/logo.png"_s;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(logo));
    TPrintOutOptions frame;
    ASSERT_TRUE(frame.LogoImage()->pixmap().isNull());
    // Typed key by key, so the frame passes through many partial paths that name no picture before
    // the last key completes the right one.
    QTest::keyClicks(frame.LogoEdit(), logo);
    EXPECT_FALSE(frame.LogoImage()->pixmap().isNull());
    // A path that names no picture shows none.
    QTest::keyClicks(frame.LogoEdit(), u"x"_s);
    // The field now ends in logo.pngx. The picture shown before must go, or the preview would not
    // match the path.
    EXPECT_TRUE(frame.LogoImage()->pixmap().isNull());
}

} // namespace
