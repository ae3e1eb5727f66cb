/*
 * Puts the vehicle's forum topics on the vehicle information page by adding a bar with a New Topic
 * button above the inherited sheets. The callback in CreateSheet decides by the kind of node
 * whether the frame lists topics or shows the posts of one. A click on the button goes through
 * ChooseForum, which fills the frame's own forum object, and on through the inherited NewTopic
 * into the editor. The grid's settings and layout come from the application services; without them
 * no layout is loaded or saved.
 */
#include "fCommunityInfo.h"

#include "GridViewDefaults.h"
#include "fForumPost.h"
#include "kxCommon_Intf.h"
#include "kxForumStructure.h"
#include "qelSettings.h"
#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "uGridViews.h"
#include "uInfoSheetHost.h"
#include "uSettingKeys.h"
#include "widgets/DataGrid.h"
#include "widgets/ImageManifest.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korv {

TCommunityInfoFrame::TCommunityInfoFrame(QWidget *owner)
    : TForumTopicsFrame(owner), m_forum(std::make_unique<TkxForum>())
{
    setObjectName(QStringLiteral("CommunityInfoFrame"));
    m_searchPanel = new QFrame(this);
    m_searchPanel->setObjectName(QStringLiteral("SearchPanel"));
    auto *bar = new QHBoxLayout(m_searchPanel);
    bar->setContentsMargins(4, 2, 4, 2);
    m_newTopicButton = new QPushButton(Images16().Icon(73), QStringLiteral("New Topic"), m_searchPanel);
    m_newTopicButton->setObjectName(QStringLiteral("NewTopicButton"));
    bar->addWidget(m_newTopicButton);
    bar->addStretch();
    // The cast relies on the base constructor having set a QVBoxLayout. Index 0 puts the bar above
    // the page stack.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_searchPanel);
    connect(m_newTopicButton, &QPushButton::clicked, this, [this] { NewTopicButtonClick(); });
    TopicsView()->installEventFilter(this);
}

TCommunityInfoFrame::~TCommunityInfoFrame() = default;

TInfoSheetFrame *TCommunityInfoFrame::CreateSheet(QWidget *parent)
{
    return new TPageInfoSheet(new TCommunityInfoFrame(nullptr),
                              [](TBasePage *page, const TInfoNode &node) {
                                  auto *frame = static_cast<TCommunityInfoFrame *>(page);
                                  // A topic node must carry a TkxTopic in Data, as the cast cannot
                                  // check it. A topic node without data, or a node of another
                                  // kind, leaves the frame as it is.
                                  if (node.Kind == TInfoNodeKind::InstallerForums)
                                      frame->ShowTopicList(BrowserState()->GetTopicSearchResults(), QString());
                                  else if (node.Kind == TInfoNodeKind::Topic && node.Data)
                                      frame->ShowSingleTopic(static_cast<TkxTopic *>(node.Data));
                              },
                              parent);
}

bool TCommunityInfoFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Events of the grid end here and do not reach the base filter, which would take a double
    // click in the grid as a wish to fold the post header. Returning false still lets the grid
    // handle them.
    if (watched == TopicsView()) {
        if (IsGridResizeOnInfoTab(watched, event, TopicsView(), TInfoPage::CommunityTab) &&
            PageControl()->currentWidget() == TopicListSheet())
            SetTopicsWatermark();
        return false;
    }
    return TForumTopicsFrame::eventFilter(watched, event);
}

void TCommunityInfoFrame::ChooseForum(TkxForum &forum, int vehicleYear, int currentYear)
{
    // With 2024 as the current year, 2021 goes to forum 11, while 2020 is not above 2020 and goes
    // to 12. A year of 0 also ends in 12.
    if (vehicleYear > currentYear - 4) {
        forum.SetForumId(11);
        forum.Forum = QStringLiteral("New Vehicles");
    } else {
        forum.SetForumId(12);
        forum.Forum = QStringLiteral("Older Cars");
    }
}

void TCommunityInfoFrame::NewTopicButtonClick()
{
    TBrowserState *data = BrowserState();
    const int year = data ? data->GetCurrentVehicle()->Year : 0;
    ChooseForum(*m_forum, year, QDate::currentDate().year());
    // PostNewTopic reads this flag when it sends, and StartNewTopic does not reset it. The editor
    // keeps the forum pointer, so m_forum must live as long as the post is being written.
    ForumPostFrame()->SetAddVehicleToSubject(true);
    NewTopic(m_forum.get());
}

void TCommunityInfoFrame::PageControlChange()
{
    TForumTopicsFrame::PageControlChange();
    // ShowSheet has already switched the sheet when this runs, so currentWidget is the new one.
    m_searchPanel->setVisible(PageControl()->currentWidget() == TopicListSheet());
}

void TCommunityInfoFrame::ApplySettings()
{
    IApplicationServices *data = ApplicationServices();
    // Without services this is false, so both grid features are turned off and not left as they
    // were.
    const bool advanced = data && AdvancedGridsSetting.Get(*data->GetSettings());
    SetGridCustomization(TopicsView(), advanced);
    SetGridPopupMenuEnabled(TopicsView(), advanced);
}

void TCommunityInfoFrame::LoadLayout()
{
    // SaveLayout passes the same view name, identifier and revision key; change them in both
    // places together.
    if (IApplicationServices *data = ApplicationServices())
        data->LoadGridLayout(TopicsView(), QStringLiteral("VehicleTopics"), QStringLiteral("topic"),
                             QStringLiteral("{639E774A-0EF9-4749-8F5F-9BE6E2650FC9}"),
                             QStringLiteral("VehicleTopicsViewRevision"));
}

void TCommunityInfoFrame::SaveLayout()
{
    if (IApplicationServices *data = ApplicationServices())
        data->SaveGridLayout(TopicsView(), QStringLiteral("VehicleTopics"),
                             QStringLiteral("{639E774A-0EF9-4749-8F5F-9BE6E2650FC9}"),
                             QStringLiteral("VehicleTopicsViewRevision"));
}

} // namespace korv
