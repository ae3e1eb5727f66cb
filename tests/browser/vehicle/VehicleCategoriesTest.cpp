// The Vehicles group's frame in the main window, offscreen, against the test
// services as a server library, logged in as the sample user. Vehicle 205
// (Hilux SR5) has values in "Lighting"; vehicle 101 (F-150 XLT) has none
// there, and two topics (one sticky, one of priority 2) name the F-150.

#include "VehicleCategoriesFixture.h"

#include "widgets/ImageManifest.h"

namespace korv {
namespace {

// Compares the vehicle trees, favourites, installs and forum topics with expected texts and node
// pointers, using free helpers that turn a tree into strings or find a node by its text. Outline
// writes descendants in brackets, as in "Audio, Lighting(Fog Lights)", so one comparison covers
// names, nesting and order. A typical test shows a vehicle, acts on the frame or dispatches a
// message, and reads the tree again. Nodes are looked up anew after another vehicle is shown, and
// a call of Start stands for a restart of the program.
QString Outline(const QTreeWidgetItem *node)
{
    QStringList parts;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem *child = node->child(i);
        // Empty for a leaf, which ends the recursion and leaves out the brackets.
        const QString below = Outline(child);
        parts << (below.isEmpty() ? child->text(0) : child->text(0) + u'(' + below + u')');
    }
    return parts.join(u", "_s);
}

// Top-level texts only, in tree order; what lies below them is left to Outline.
QStringList Roots(const QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

QStringList SelectedTexts(const QTreeWidget *tree)
{
    QStringList texts;
    for (const QTreeWidgetItem *item : tree->selectedItems())
        texts << item->text(0);
    // selectedItems() promises no useful order, so expected lists are written alphabetically:
    // "Audio" before "Remote Start & Security".
    texts.sort();
    return texts;
}

// Looks at direct children only and wants the exact text. Null when there is none, which some
// tests expect.
TCategoryNode *Child(const QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text)
            return TCategoryNode::Of(parent->child(i));
    }
    return nullptr;
}

// Searches the tree at all depths and returns the first match, so a text that occurs twice gives
// only one of its nodes. The tree is an argument because texts such as "Products" stand in both
// trees.
TCategoryNode *Find(TCategoryTree *tree, const QString &text)
{
    for (QTreeWidgetItem *item : tree->AllItems()) {
        if (item->text(0) == text)
            return TCategoryNode::Of(item);
    }
    return nullptr;
}

TEST_F(VehicleCategoriesTest, BeforeAVehicleOnlyTheVehicleSelectionNodes)
{
    // Nothing was shown before this, so the group comes up without a vehicle.
    m_form->SetActiveNavigationGroup(u"VehiclesGroup"_s);
    EXPECT_EQ(Roots(Tree()), (QStringList{u"Select a Vehicle"_s, u"Browse All Vehicles"_s}));
    EXPECT_FALSE(m_frame->CommonInstallsShown());
    EXPECT_FALSE(m_frame->FavoritesShown());
    const TCategoryNode *select = TCategoryNode::Of(Tree()->topLevelItem(0));
    ASSERT_TRUE(select->Data.Action());
    EXPECT_EQ(select->Data.Action()->objectName(), u"SelectVehicleAction"_s);
    EXPECT_EQ(TCategoryNode::Of(Tree()->topLevelItem(1))->Data.Action()->objectName(), u"BrowseVehiclesAction"_s);
    EXPECT_EQ(select->ImageIndex(), 21);
}

TEST_F(VehicleCategoriesTest, AShownVehicleGivesBothTreesInTheirOrder)
{
    Show(205);
    EXPECT_TRUE(m_frame->CommonInstallsShown());
    EXPECT_TRUE(m_frame->FavoritesShown());
    EXPECT_EQ(Roots(Tree()), (QStringList{u"Summary"_s, u"Details"_s, u"Technical Diagrams"_s, u"Products"_s,
                                          u"Installer Forums"_s, u"My Installs"_s}));
    const QStringList common = Roots(Common());
    // Two selection nodes, at least one common install and four shortcuts make 7. Fewer would let
    // the two slices below overlap or leave no install between them.
    ASSERT_GE(common.size(), 7);
    EXPECT_EQ(common.mid(0, 2), (QStringList{u"Select a Vehicle"_s, u"Browse All Vehicles"_s}));
    // Counted from the end, because the number of installs in between is not fixed here: with 10
    // rows this takes rows 6 to 9.
    EXPECT_EQ(common.mid(common.size() - 4),
              (QStringList{u"Technical Diagrams"_s, u"Products"_s, u"Installer Forums"_s, u"My Installs"_s}));
    EXPECT_TRUE(common.contains(u"Remote Start"_s));
    EXPECT_EQ(Outline(m_frame->SummaryNode()),
              u"Wiring(Remote Start Wiring(Starter Interrupt)), Lighting Wiring"_s);
    // 254 never shows; Lighting has values for this vehicle.
    EXPECT_EQ(Outline(m_frame->DetailsNode()),
              u"Remote Start & Security(Immobilizer), Audio, Lighting(Fog Lights)"_s);
    // The Hilux's products are all universal: shown only with them on.
    EXPECT_EQ(m_frame->ProductsNode()->childCount(), 0);
    m_data->GetSettings()->SetBoolean(u"UniversalProducts"_s, true);
    // Has the frame take up the setting just written, without showing the vehicle again.
    m_frame->ApplySettings();
    EXPECT_EQ(Outline(m_frame->ProductsNode()), u"Remote Starters(1-Way Remote Starters, 2-Way Remote Starters)"_s);
}

TEST_F(VehicleCategoriesTest, BlankCategoryGoesAtTheRefreshAndCollapsedNodesStayCollapsed)
{
    Show(205);
    TCategoryNode *wiring = Child(m_frame->SummaryNode(), u"Wiring"_s);
    ASSERT_TRUE(wiring);
    // Collapsed under the Hilux, to be looked at again under the F-150.
    wiring->setExpanded(false);
    TCategoryNode *security = Child(m_frame->DetailsNode(), u"Remote Start & Security"_s);
    security->setExpanded(false);
    // Audio is a category of both vehicles, so its selection can be carried over the change.
    Tree()->ClearSelection();
    Child(m_frame->DetailsNode(), u"Audio"_s)->setSelected(true);

    // From here on nodes are found by their text again, and the pointers taken above are not used
    // any more.
    Show(101);
    EXPECT_EQ(Outline(m_frame->DetailsNode()), u"Remote Start & Security(Immobilizer), Audio, Warnings"_s)
        << "no value of the F-150 in Lighting";
    EXPECT_FALSE(Child(m_frame->SummaryNode(), u"Wiring"_s)->isExpanded());
    EXPECT_FALSE(Child(m_frame->DetailsNode(), u"Remote Start & Security"_s)->isExpanded());
    // Was never collapsed, so only the state of the collapsed nodes may carry over, not a general
    // folding.
    EXPECT_TRUE(m_frame->DetailsNode()->isExpanded());
    EXPECT_EQ(SelectedTexts(Tree()), QStringList{u"Audio"_s});

    // Takes effect at once: Lighting comes back without another Show.
    BrowserState()->SetHideBlankValues(false);
    EXPECT_TRUE(Child(m_frame->DetailsNode(), u"Lighting"_s)) << "shown with blank values";
    // Hidden for a reason other than blank values, so the switch does not bring it back.
    EXPECT_FALSE(Child(m_frame->DetailsNode(), u"Internal Notes"_s));
}

TEST_F(VehicleCategoriesTest, TopicsOfTheVehicleWithTheirImages)
{
    Show(101);
    const TCategoryNode *forums = m_frame->InstallerForumsNode();
    // Stops here on another count, since child(2) is used below without a check.
    ASSERT_EQ(forums->childCount(), 4);
    QStringList images;
    for (int i = 0; i < forums->childCount(); ++i)
        images << QString::number(TCategoryNode::Of(forums->child(i))->ImageIndex());
    // Joined into one string, so that order and number are compared together and a failure prints
    // them all.
    EXPECT_EQ(images.join(u' '), u"68 68 70 71"_s);
    // Index 2 is the topic with image 70 in the list above.
    EXPECT_EQ(forums->child(2)->text(0), u"Read first: remote start on the XLT"_s);
}

// Each node is turned into its favourite value and that value back into a node, which must be the
// very same one.
TEST_F(VehicleCategoriesTest, EveryFavoriteCodeRoundTrips)
{
    // Set before Show because the Hilux has only universal products, and the loop over the two
    // roots below needs a child under Products.
    m_data->GetSettings()->SetBoolean(u"UniversalProducts"_s, true);
    Show(205);
    Tree()->expandAll();
    // The tree belongs to each row because the same text can have another code in the other tree:
    // Products is "PS" in the folders and "CIACT;ProductsAction" among the common installs.
    const struct {
        TCategoryTree *tree;
        QString text;
        QString expected; // a value, or just the code when it carries an id
    } rows[] = {
        {Common(), u"Select a Vehicle"_s, u"VS"_s},
        {Common(), u"Browse All Vehicles"_s, u"VB"_s},
        {Common(), u"Remote Start"_s, u"CIC;1"_s},
        {Common(), u"Ignition"_s, u"CIC;3"_s},
        {Tree(), u"Starter Interrupt"_s, u"HCAT;26001"_s},
        {Tree(), u"Details"_s, u"VI"_s},
        {Tree(), u"Lighting"_s, u"AC;26010"_s},
        {Tree(), u"Technical Diagrams"_s, u"DS"_s},
        {Tree(), u"Installer Forums"_s, u"CF"_s},
        {Tree(), u"My Installs"_s, u"CI"_s},
    };
    for (const auto &row : rows) {
        TCategoryNode *node = Find(row.tree, row.text);
        ASSERT_TRUE(node) << row.text.toStdString();
        const QString value = m_frame->GetNodeFavoriteValue(node);
        EXPECT_EQ(value, row.expected) << row.text.toStdString();
        EXPECT_EQ(Designated(value), node) << row.text.toStdString();
    }
    EXPECT_EQ(m_frame->GetNodeFavoriteValue(m_frame->ProductsNode()), u"PS"_s);
    // Codes are matched without regard to case.
    EXPECT_EQ(Designated(u"ps"_s), m_frame->ProductsNode());
    // The first child of the diagrams and of the products: their codes.
    for (TCategoryNode *root : {m_frame->TechnicalDiagramsNode(), m_frame->ProductsNode()}) {
        ASSERT_GT(root->childCount(), 0);
        TCategoryNode *child = TCategoryNode::Of(root->child(0));
        const QString value = m_frame->GetNodeFavoriteValue(child);
        // Only the code in front is fixed here; the id after it is that of whichever child comes
        // first. The round trip on the next line covers the whole value.
        EXPECT_TRUE(value.startsWith(root == m_frame->ProductsNode() ? u"PC;"_s : u"DC;"_s)) << value.toStdString();
        EXPECT_EQ(Designated(value), child);
    }
    // The shortcuts: an action code with the action's name and image.
    TCategoryNode *products = TCategoryNode::Of(Common()->topLevelItem(Common()->topLevelItemCount() - 3));
    // The node was taken three rows from the end, where Products stands, since the last four are
    // Technical Diagrams, Products, Installer Forums and My Installs.
    EXPECT_EQ(m_frame->GetNodeFavoriteValue(products), u"CIACT;ProductsAction"_s);
    EXPECT_EQ(Designated(u"ciact;productsaction"_s), products);
    // Never added to the favourites list: the path alone is enough to find both images.
    TkxCategoryFavorite shortcut;
    shortcut.SetCategoryPath(u"CIACT;ProductsAction"_s);
    EXPECT_EQ(m_frame->GetFavoriteImageIndex(&shortcut), 45);
    EXPECT_EQ(m_frame->GetFavoriteSelectedIndex(&shortcut), 45);
    // Read but never written, and nothing.
    EXPECT_EQ(Designated(u"COM"_s), m_frame->InstallerForumsNode());
    EXPECT_EQ(Designated(u"CIS"_s), nullptr);
    // An id that is not a number finds no node, and neither does 254, a category that never shows.
    // Both must give null and not some other node.
    EXPECT_EQ(Designated(u"AC;x"_s), nullptr);
    EXPECT_EQ(Designated(u"AC;254"_s), nullptr);
    // Nodes that cannot become favourites.
    EXPECT_EQ(m_frame->GetNodeFavoriteValue(m_frame->SummaryNode()), QString());
    // A null node is allowed and gives an empty value.
    EXPECT_EQ(m_frame->GetNodeFavoriteValue(nullptr), QString());
}

TEST_F(VehicleCategoriesTest, AnAttributeFavoriteOfACategoryTheNextVehicleLacksOpensNothing)
{
    Show(205);
    // Shows that the code is good for this vehicle, so the null after the change comes from the
    // vehicle and not from the code.
    EXPECT_TRUE(Designated(u"AC;26010"_s));
    Show(101);
    EXPECT_EQ(Designated(u"AC;26010"_s), nullptr);
    EXPECT_TRUE(Designated(u"AC;2"_s)) << "Audio is there for both";
}

TEST_F(VehicleCategoriesTest, DraggingFromTheCommonInstallsStoresTheirCodes)
{
    Show(205);
    Common()->SelectItem(Common()->topLevelItem(1));
    DropOnFavorites(Common());
    // Stops the test before GetItem(0) would read from an empty list.
    ASSERT_EQ(m_frame->FavoriteList()->GetCount(), 1);
    // What is stored is the node's code and not its place in the tree; the text is kept beside it
    // as the caption.
    EXPECT_EQ(m_frame->FavoriteList()->GetItem(0)->CategoryPath, u"VB"_s);
    EXPECT_EQ(m_frame->FavoriteList()->GetItem(0)->Caption, u"Browse All Vehicles"_s);
    // The drop moves no highlight; the favourite designates the node.
    EXPECT_EQ(Common()->SelectedItem(), Common()->topLevelItem(1));
    EXPECT_EQ(m_frame->FavoritesTree()->SelectedItem(), nullptr);
    m_frame->FavoritesTree()->SelectItem(m_frame->FavoritesTree()->topLevelItem(0));
    // The favourite is selected in one tree and leads to a node of another.
    EXPECT_EQ(m_frame->GetSelectedFavoriteNode(), Common()->topLevelItem(1));

    // Topics and projects cannot become favourites.
    Tree()->ClearSelection();
    Tree()->SelectItem(m_frame->InstallerForumsNode()->child(0));
    DropOnFavorites(Tree());
    // The drop runs in full, and the unchanged count is what shows that it was refused.
    EXPECT_EQ(m_frame->FavoriteList()->GetCount(), 1);

    // And the favourite stays after a restart.
    Start();
    // The list belongs to the new form's frame, so its entry can only come from what was stored.
    ASSERT_EQ(m_frame->FavoriteList()->GetCount(), 1);
    EXPECT_EQ(m_frame->FavoriteList()->GetItem(0)->CategoryPath, u"VB"_s);
}

// The favourites are read at a start before the stored skin is applied: a
// favourite's picture then follows the look as the tree's nodes do, not
// the look it was read under.
TEST_F(VehicleCategoriesTest, AFavoritesPictureFollowsTheSkinAppliedAfterAStart)
{
    Show(205);
    Common()->SelectItem(Common()->topLevelItem(1));
    DropOnFavorites(Common());
    // Makes the favourite come from storage, as at a start of the program, before any of the skins
    // below is applied.
    Start();
    ASSERT_EQ(m_frame->FavoritesTree()->topLevelItemCount(), 1);
    // Images of different formats can compare unequal although they look the same, so both sides
    // are brought to one format.
    const auto pixels = [](const QPixmap &pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); };
    // The first skin comes round again at the end, so going back to an earlier look is covered
    // too.
    for (const QString &skin : {u"DarkSide"_s, u"Office2007Black"_s, u"DarkSide"_s}) {
        SCOPED_TRACE(skin.toStdString());
        m_form->ApplySkin(skin);
        // Fetched in every round and not kept across ApplySkin.
        QTreeWidgetItem *favorite = m_frame->FavoritesTree()->topLevelItem(0);
        const int image = m_frame->GetFavoriteImageIndex(TFavoriteNode::Of(favorite)->Favorite);
        // The index is used to fetch a picture on the next line, so a negative one has to stop the
        // test.
        ASSERT_GE(image, 0);
        EXPECT_EQ(pixels(favorite->icon(0).pixmap(16, 16)), pixels(Images16().Pixmap(image)));
    }
}

TEST_F(VehicleCategoriesTest, SelectionRulesOfOpening)
{
    Show(205);
    Tree()->expandAll();
    TCategoryNode *security = Child(m_frame->DetailsNode(), u"Remote Start & Security"_s);
    TCategoryNode *immobilizer = Child(security, u"Immobilizer"_s);
    Tree()->ClearSelection();
    // Child and parent are both selected here. Opening the parent then drops the child, as one
    // lies inside the other.
    immobilizer->setSelected(true);
    security->setSelected(true);
    m_frame->OpenNode(security);
    EXPECT_EQ(SelectedTexts(Tree()), QStringList{u"Remote Start & Security"_s});

    // Two siblings stay selected together.
    TCategoryNode *audio = Child(m_frame->DetailsNode(), u"Audio"_s);
    // No ClearSelection here: the node opened before is still selected, and Audio joins it.
    audio->setSelected(true);
    m_frame->OpenNode(audio);
    EXPECT_EQ(SelectedTexts(Tree()), (QStringList{u"Audio"_s, u"Remote Start & Security"_s}));
    // One entry for each of the two selected nodes.
    EXPECT_EQ(m_frame->OpenedData().size(), 2);

    // A document category is always alone.
    TCategoryNode *document = TCategoryNode::Of(m_frame->TechnicalDiagramsNode()->child(0));
    document->setSelected(true);
    m_frame->OpenNode(document);
    EXPECT_EQ(SelectedTexts(Tree()), QStringList{document->text(0)});

    // The summary opens its first tabular category.
    m_frame->OpenNode(m_frame->SummaryNode());
    // The summary itself does not stay selected, and of its two children only the first is opened.
    EXPECT_EQ(SelectedTexts(Tree()), QStringList{u"Wiring"_s});
}

TEST_F(VehicleCategoriesTest, OpeningANodeShowsTheInformationPageOnThatNode)
{
    Show(205);
    Tree()->expandAll();
    TCategoryNode *audio = Child(m_frame->DetailsNode(), u"Audio"_s);
    Tree()->ClearSelection();
    // OpenNode goes by the selection as well as by its argument, so the node is selected first, as
    // a click would do.
    audio->setSelected(true);
    m_frame->OpenNode(audio);
    auto *page = qobject_cast<TInfoPage *>(m_form->GetActivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ShownVehicleId(), 205);
    // The label may hold more than the category's name, so it is only searched for it.
    EXPECT_TRUE(page->SectionLabel()->text().contains(u"Audio"_s)) << page->SectionLabel()->text().toStdString();
}

// Settings applied (an options dialog's OK) refresh the tree but leave the
// page in front as it was: the home page stays, the vehicle's page too.
TEST_F(VehicleCategoriesTest, AppliedSettingsLeaveThePageInFront)
{
    Show(205);
    ASSERT_TRUE(qobject_cast<TInfoPage *>(m_form->GetActivePage()));
    m_form->Action(u"HomePageAction"_s)->trigger();
    TBasePage *home = m_form->GetActivePage();
    ASSERT_NE(home, nullptr);
    // Without this the next comparison could pass on the vehicle's own page.
    ASSERT_FALSE(qobject_cast<TInfoPage *>(home));
    m_form->ApplySettings();
    EXPECT_EQ(m_form->GetActivePage(), home) << m_form->GetActivePage()->metaObject()->className();

    m_frame->OpenNode(m_frame->DetailsNode());
    TBasePage *info = m_form->GetActivePage();
    ASSERT_TRUE(qobject_cast<TInfoPage *>(info));
    m_form->ApplySettings();
    // Compares the page objects, so another page of the same class would not do.
    EXPECT_EQ(m_form->GetActivePage(), info);
}

TEST_F(VehicleCategoriesTest, TheProductsShortcutUnfoldsTheBottomPanel)
{
    Show(205);
    // The click toggles the panel, so it is made only when the panel is open. The test then starts
    // folded, whatever state was there before.
    if (m_frame->BottomPanelExpanded())
        m_frame->HeaderPanelClick();
    EXPECT_FALSE(m_frame->BottomPanelExpanded());
    EXPECT_EQ(m_frame->HeaderPanel()->Caption(), u"Click to display All Folders"_s);
    m_frame->ProductsAction()->trigger();
    EXPECT_TRUE(m_frame->BottomPanelExpanded());
    EXPECT_EQ(m_frame->HeaderPanel()->Caption(), u"All Folders"_s);
    // The shortcut stands among the common installs, but the node it selects is the one in the
    // folders.
    EXPECT_EQ(SelectedTexts(Tree()), QStringList{u"Products"_s});
    m_frame->HeaderPanelClick();
    EXPECT_FALSE(m_frame->BottomPanelExpanded());
}

// At 1024 x 768, with favourites above and the folders unfolded tall below,
// the common installs show every row whole: the folders, which scroll anyway,
// give up room down to a few rows of theirs. A list too long for any room
// says so with its scroll bar.
TEST_F(VehicleCategoriesTest, TheCommonInstallsShowEveryRowWholeAt1024x768)
{
    m_form->resize(1024, 768);
    // The checks below measure rows and viewports, which need a window that has really been laid
    // out.
    m_form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
    // The folders were last unfolded tall.
    m_data->GetSettings()->SetInteger(u"BottomPanelHeight"_s, 360);
    Show(205);
    // Two favourites, so that the tree above the common installs takes up room as well.
    for (const QString &shortcut : {u"Technical Diagrams"_s, u"Installer Forums"_s}) {
        Common()->SelectItem(Common()->findItems(shortcut, Qt::MatchExactly).value(0));
        DropOnFavorites(Common());
    }
    ASSERT_EQ(m_frame->FavoritesTree()->topLevelItemCount(), 2);
    ASSERT_TRUE(m_frame->BottomPanelExpanded());
    // True when there is nothing to scroll and the last row is not cut. bottom() is the last pixel
    // inside the row, so in a viewport 300 high a bottom of 299 fits and one of 300 does not.
    const auto lastRowWhole = [&] {
        QCoreApplication::processEvents();
        QTreeWidgetItem *last = Common()->topLevelItem(Common()->topLevelItemCount() - 1);
        return Common()->verticalScrollBar()->maximum() == 0
               && Common()->visualItemRect(last).bottom() < Common()->viewport()->height();
    };
    // The layout may settle only after several passes of the event loop, so the check is repeated
    // for up to 3 seconds.
    EXPECT_TRUE(QTest::qWaitFor(lastRowWhole, 3000));
    // The folders give way but not altogether: with rows 20 high their viewport keeps at least 60.
    EXPECT_GE(Tree()->viewport()->height(), 3 * Tree()->visualItemRect(Tree()->topLevelItem(0)).height());

    // A row unfolded in the list takes room from the folders too.
    QTreeWidgetItem *remoteStart = Common()->findItems(u"Remote Start"_s, Qt::MatchExactly).value(0);
    ASSERT_TRUE(remoteStart && remoteStart->childCount() > 0);
    // The children push the last row down, so the same check now needs more height than before.
    remoteStart->setExpanded(true);
    EXPECT_TRUE(QTest::qWaitFor(lastRowWhole, 3000));
    m_form->hide();
}

TEST_F(VehicleCategoriesTest, CustomInstallMessagesOfTheShownVehicleOnly)
{
    Show(205);
    // Asked for after Show, since the folder's name comes from the shown vehicle's title.
    const QString folder = InstallsFolder();
    ASSERT_TRUE(QDir().mkpath(folder + u"Remote Start"_s));
    // The folder was made after Show had filled the tree; this change refreshes the frame, which
    // then lists it.
    BrowserState()->SetHideBlankValues(false);
    EXPECT_EQ(Outline(m_frame->MyInstallsNode()), u"Remote Start"_s);
    ASSERT_EQ(m_frame->GetProjectFolders().size(), 1);
    EXPECT_EQ(m_frame->GetProjectFolders().first().Path, folder + u"Remote Start/"_s);

    TkxMessageDispatcher *dispatcher = m_data->GetMessageDispatcher();
    TInstallChange change;
    change.Path = folder + u"Amplifier/"_s;
    // No such folder is made on disk, so the new node comes from the message alone.
    dispatcher->Dispatch(InstallProjectCreatedCode, &change, nullptr);
    EXPECT_EQ(Outline(m_frame->MyInstallsNode()), u"Amplifier, Remote Start"_s) << "sorted";
    TInstallChange other;
    // A folder of another vehicle: the message arrives, but the tree of the shown one must stay as
    // it is.
    other.Path = m_data->GetInstallsFolder() + u"2004 FORD F-150 PICKUP XLT/Alarm/"_s;
    dispatcher->Dispatch(InstallProjectCreatedCode, &other, nullptr);
    EXPECT_EQ(Outline(m_frame->MyInstallsNode()), u"Amplifier, Remote Start"_s);

    // A rename carries the old path and the new name, so Path still ends in "Amplifier/" here.
    change.Name = u"Subwoofer"_s;
    dispatcher->Dispatch(InstallProjectRenamedCode, &change, nullptr);
    // Starts from the path that the first rename led to. It finds the node only if the frame
    // changed the stored path along with the text.
    change.Path = folder + u"Subwoofer/"_s;
    change.Name = u"Sub Box"_s;
    dispatcher->Dispatch(InstallProjectRenamedCode, &change, nullptr);
    EXPECT_EQ(Outline(m_frame->MyInstallsNode()), u"Remote Start, Sub Box"_s);

    change.Path = folder + u"Sub Box/"_s;
    dispatcher->Dispatch(InstallProjectDeletedCode, &change, nullptr);
    EXPECT_EQ(Outline(m_frame->MyInstallsNode()), u"Remote Start"_s);
    // The list of folders shrinks together with the tree: Remote Start alone is left.
    EXPECT_EQ(m_frame->GetProjectFolders().size(), 1);
}

TEST_F(VehicleCategoriesTest, ANewTopicAboutTheVehicleIsAdded)
{
    Show(101);
    TkxMessageDispatcher *dispatcher = m_data->GetMessageDispatcher();
    const int before = m_frame->InstallerForumsNode()->childCount();
    // The first subject names another car and must be passed over. The second names the F-150 with
    // its words in another order than the vehicle's title, and still counts.
    for (const QString &subject : {u"Remote start on a 2010 Honda Civic"_s, u"Alarm on the Ford F-150 2004 XLT"_s}) {
        // Topic and post live for one pass of the loop only, so the node's text is read below when
        // they are already gone.
        auto topic = std::make_unique<TkxTopic>();
        topic->Subject = subject;
        TkxThread post;
        post.Subject = subject;
        TForumTopicChange change;
        change.Topic = topic.get();
        change.Thread = &post;
        dispatcher->Dispatch(ForumTopicAddedCode, &change, nullptr);
    }
    // Two messages, one new node: with 4 topics before, there are 5 now, and the new one is at
    // index 4, the end.
    ASSERT_EQ(m_frame->InstallerForumsNode()->childCount(), before + 1);
    EXPECT_EQ(m_frame->InstallerForumsNode()->child(before)->text(0), u"Alarm on the Ford F-150 2004 XLT"_s);
}

// The editor posts a topic through the forum service while the frame
// listens: the frame takes the topic for the topic and the post for the post.
TEST_F(VehicleCategoriesTest, ATopicPostedFromTheEditorReachesTheFrameWhole)
{
    Show(101);
    const int before = m_frame->InstallerForumsNode()->childCount();
    // Declared before the editor, which is given its address, so it is destroyed after the editor.
    TkxForum forum;
    forum.SetForumId(11);
    forum.Forum = u"Remote Start & Security"_s;
    TForumPostFrame editor(nullptr);
    editor.StartNewTopic(&forum);
    editor.SubjectEdit()->setText(u"[FORD F-150 2004] Door pin switch"_s);
    editor.PostMemo()->setPlainText(u"Where is it on the XLT?"_s);
    ASSERT_TRUE(editor.Save());

    // Checked straight after Save with no event loop in between, so the frame has to hear of the
    // topic during the call.
    ASSERT_EQ(m_frame->InstallerForumsNode()->childCount(), before + 1);
    EXPECT_EQ(m_frame->InstallerForumsNode()->child(before)->text(0), u"[FORD F-150 2004] Door pin switch"_s);
    TkxTopicSearchResults *topics = BrowserState()->GetTopicSearchResults();
    TkxTopic *kept = topics->GetItem(topics->GetCount() - 1);
    EXPECT_EQ(kept->Subject, u"[FORD F-150 2004] Door pin switch"_s);
    // Comes from the forum handed to StartNewTopic.
    EXPECT_EQ(kept->ForumId, 11);
    ASSERT_EQ(kept->Threads().GetCount(), 1);
    // The post is kept as HTML, so the plain text goes through the same conversion before it is
    // compared.
    EXPECT_EQ(kept->Threads().GetItem(0)->Body, BodyToHtml(u"Where is it on the XLT?"_s));
    EXPECT_EQ(kept->Threads().GetItem(0)->TopicId, kept->TopicId());
}

// "Display Vehicle Information" on the page that a selection node (or its
// favourite) opened shows the chosen vehicle's information, back on what
// was opened before when there was something.
TEST_F(VehicleCategoriesTest, DisplayingTheVehicleChosenFromASelectionNodeShowsItsInformation)
{
    // As a click on the node.
    const auto openCommon = [this](const QString &text) {
        TCategoryNode *node = Find(Common(), text);
        ASSERT_TRUE(node);
        Common()->SelectItem(node);
        m_frame->OpenSelectedCommonInstallNode(node);
    };
    // The steps are functions and not nodes, because each row runs on a form of its own and has to
    // look its nodes up there. A row that leaves out the last value gets vehicle 101.
    const struct {
        const char *name;
        std::function<void()> before;  // with vehicle 205 shown
        std::function<void()> open;    // opens the selection page
        QString selectedAfter;         // the node the information page shows
        int vehicle = 101;             // the vehicle chosen there
    } rows[] = {
        {"select, nothing opened", [] {}, [&] { openCommon(u"Select a Vehicle"_s); }, QString()},
        {"browse, nothing opened", [] {}, [&] { openCommon(u"Browse All Vehicles"_s); }, QString()},
        // The F-150 has no value in "Security": the Hilux again.
        {"select after a common install", [&] { openCommon(u"Security"_s); }, [&] { openCommon(u"Select a Vehicle"_s); },
         u"Security"_s, 205},
        {"select after a category",
         [this] {
             TCategoryNode *audio = Child(m_frame->DetailsNode(), u"Audio"_s);
             Tree()->SelectItem(audio);
             m_frame->OpenNode(audio);
         },
         [&] { openCommon(u"Select a Vehicle"_s); }, u"Audio"_s},
        {"the favourite of select",
         [this] {
             Common()->SelectItem(Find(Common(), u"Select a Vehicle"_s));
             DropOnFavorites(Common());
         },
         [this] { m_frame->OpenFavorite(m_frame->FavoritesTree()->topLevelItem(0)); }, QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A new form for each row, so nothing opened in the row before can be what the page goes
        // back to.
        Start();
        m_form->show();
        Show(205);
        row.before();
        row.open();
        // Goes by the first letter of the row's name: "browse" expects the browse page and any
        // other the selection page, so a new name must keep to this.
        const QString shownPage = row.name[0] == 'b' ? u"TBrowsePage"_s : u"TSelectPage"_s;
        // className() includes the namespace; the last part of "korv::TSelectPage" is
        // "TSelectPage".
        ASSERT_EQ(QString::fromLatin1(m_form->GetActivePage()->metaObject()->className()).section(u"::"_s, -1),
                  shownPage);

        // Stands for a choice made on the page: the id is written straight into the selected
        // vehicle.
        BrowserState()->GetSelectedVehicle()->VehicleID = row.vehicle;
        m_form->Action(u"DisplayInfoAction"_s)->trigger();
        auto *page = qobject_cast<TInfoPage *>(m_form->GetActivePage());
        ASSERT_TRUE(page) << "still on " << m_form->GetActivePage()->metaObject()->className();
        EXPECT_EQ(page->ShownVehicleId(), row.vehicle);
        const TCategoryNode *common = Common()->SelectedNode();
        const TCategoryNode *category = Tree()->SelectedNode();
        // No selection at all is fine too; only a highlight left on a selection node is wrong.
        EXPECT_FALSE(common && common->Data.Kind() == TNodeKind::Action);
        EXPECT_FALSE(category && category->Data.Kind() == TNodeKind::Action);
        EXPECT_FALSE(m_frame->FavoritesTree()->SelectedItem());
        // Empty for the rows in which nothing was opened before, and then no node is expected.
        if (!row.selectedAfter.isEmpty()) {
            ASSERT_TRUE(category || common);
            // Security is selected among the common installs and Audio in the folders, so either
            // tree may hold the node; the folders are asked first.
            EXPECT_EQ((category ? category : common)->text(0), row.selectedAfter);
        }
    }
}

TEST_F(VehicleCategoriesTest, TheFirstVehicleChosenOnTheSelectPageOfTheTreeShowsItsInformation)
{
    m_form->show();
    // No vehicle has been shown, so activating the group is enough to open the selection page.
    m_form->SetActiveNavigationGroup(u"VehiclesGroup"_s);
    auto *select = qobject_cast<TSelectPage *>(m_form->GetActivePage());
    ASSERT_TRUE(select) << "the Select a Vehicle node opened the selection page";
    QComboBox *makes = select->Box(TVehicleSelectors::MakeLevel);
    const int toyota = makes->findText(u"TOYOTA"_s);
    // findText gives -1 when the make is not in the box.
    ASSERT_GE(toyota, 0);
    makes->setCurrentIndex(toyota);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so it is
    // emitted by hand.
    emit makes->activated(toyota);
    // Read before the click, so the page is compared with the vehicle that the choice of the make
    // led to.
    const int chosen = BrowserState()->GetSelectedVehicle()->VehicleID;
    QTest::mouseClick(select->DisplayLabel(), Qt::LeftButton);
    auto *page = qobject_cast<TInfoPage *>(m_form->GetActivePage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ShownVehicleId(), chosen);
}

TEST_F(VehicleCategoriesTest, ShowVehicleOnTheCommandLineShowsItsTree)
{
    // The first entry stands for the program's name, as in a real argument list; the switch and
    // the id follow it.
    m_form->ShowVehicleFromCommandLine({u"korv"_s, u"/ShowVehicle"_s, u"205"_s});
    EXPECT_EQ(BrowserState()->CurrentVehicleId(), 205);
    EXPECT_EQ(m_form->GetNavigationBar()->ActiveGroup(), m_form->Group(u"VehiclesGroup"_s));
    // Summary on top, in place of Select a Vehicle, shows that the tree is the vehicle's.
    EXPECT_EQ(Tree()->topLevelItem(0)->text(0), u"Summary"_s);
}

} // namespace
} // namespace korv
