/*
 * Shows the custom install folders on disk as a tree of years, vehicles and projects, and keeps it
 * in step with project messages. The first activation of the group scans the disk; later messages
 * edit the tree without a new scan. Two lists pair folder paths with tree nodes, and favourites,
 * messages and node opening all find their way through them, so a path or node must change in the
 * list and the tree together. Opening a node turns it into a request that goes to the page through
 * a static hook.
 */
#include "fInstallCategories.h"

#include "fMain.h"
#include "kxCategoryFavorites.h"
#include "kxMessageDispatcher.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"
#include "uCategoryFrames.h"
#include "uFavoriteValue.h"
#include "uInstallChange.h"
#include "widgets/FlowPanel.h"
#include "widgets/NavigationBar.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace korv {

namespace {

const QString OtherGroup = QStringLiteral("Other");
const QString FavoriteCode = QStringLiteral("CIP");

// Paths in both folder lists end with "/", so a path from outside must pass through here before it
// is compared: "/a/b" and "/a/b/" both become "/a/b/".
QString WithSlash(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

// The sub-folders of a folder, without those whose names begin with ".".
QStringList SubFolders(const QString &folder)
{
    // Hidden folders are asked for as well, so one hidden by a file attribute still shows up; the
    // filter below then drops the dot names.
    QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    names.removeIf([](const QString &name) { return name.startsWith(u'.'); });
    return names;
}

// Looks for an exact match through the whole list before it ignores case. With "/a/Foo/" and
// "/a/foo/" listed, each finds itself, while "/a/FOO/" finds whichever comes first. Gives -1 when
// neither pass matches.
int IndexOfPath(const QList<TProjectFolder> &folders, const QString &path)
{
    for (Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (qsizetype i = 0; i < folders.size(); ++i) {
            if (folders[i].Path.compare(path, sensitivity) == 0)
                return int(i);
        }
    }
    return -1;
}

// Compares pointers, not texts, since two vehicles may hold projects of the same name. Where
// entries share one node, the first is returned.
int IndexOfNode(const QList<TProjectFolder> &folders, const QTreeWidgetItem *node)
{
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (folders[i].Node == node)
            return int(i);
    }
    return -1;
}

// The folder holding a folder path ("/a/b/c/" gives "/a/b/").
QString ParentFolder(const QString &path)
{
    // The trailing slashes must go first: for "/a/b/c/" QFileInfo would give "/a/b/c" as the path,
    // which is the folder itself and not its parent.
    QString trimmed = path;
    while (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return WithSlash(QFileInfo(trimmed).path());
}

QString FolderName(const QString &path)
{
    // Trimmed for the same reason: "/a/b/c/" would give an empty file name, "/a/b/c" gives "c".
    QString trimmed = path;
    while (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return QFileInfo(trimmed).fileName();
}

bool TextLess(const QTreeWidgetItem *left, const QTreeWidgetItem *right)
{
    return left->text(0).compare(right->text(0), Qt::CaseInsensitive) < 0;
}

// Sorts each level by text, ignoring case, and then goes down into the children. Taking the
// children out of the tree loses their expanded state, which SortTree records beforehand and puts
// back.
void SortChildren(QTreeWidgetItem *item)
{
    QList<QTreeWidgetItem *> children = item->takeChildren();
    std::stable_sort(children.begin(), children.end(), TextLess);
    item->addChildren(children);
    for (QTreeWidgetItem *child : std::as_const(children))
        SortChildren(child);
}

} // namespace

TInstallCategoriesFrame::TInstallCategoriesFrame(QWidget *owner)
    : TCategoriesBaseFrame(owner), m_receiver(std::make_unique<TkxMessageReceiver>())
{
    setObjectName(QStringLiteral("InstallCategoriesFrame"));
    // The receiver belongs to this frame, so the captured pointer is not kept beyond the frame's
    // own members. Messages start to arrive after GroupActivated has registered the receiver.
    m_receiver->OnMessage = [this](int code, const std::any &object, TkxMessageReceiver *) { HandleMessage(code, object); };
    CompleteCreation();
}

// Defined here because the header merely forward-declares TkxMessageReceiver, and the unique_ptr
// needs the complete type to delete it.
TInstallCategoriesFrame::~TInstallCategoriesFrame() = default;

std::function<void(const TInstallsPageRequest &)> &TInstallCategoriesFrame::ShowOnPage()
{
    // One hook serves all frames of this class. It is empty until someone sets it, so callers test
    // it before the call.
    static std::function<void(const TInstallsPageRequest &)> hook;
    return hook;
}

std::function<void()> &TInstallCategoriesFrame::CloseInstallsPage()
{
    static std::function<void()> hook;
    return hook;
}

QString TInstallCategoriesFrame::GetNodeFavoriteValue(TCategoryNode *node)
{
    if (!node)
        return {};
    // Projects are tried before vehicle folders. A project node gives a value such as
    // "CIP;/installs/2004 Coupe/Intake/"; a year node is in neither list and gives an empty
    // string.
    if (const int project = IndexOfNode(m_projectFolders, node); project >= 0)
        return FavoriteCode + u';' + m_projectFolders[project].Path;
    if (const int vehicle = IndexOfNode(m_vehicleFolders, node); vehicle >= 0)
        return FavoriteCode + u';' + m_vehicleFolders[vehicle].Path;
    return {};
}

TCategoryNode *TInstallCategoriesFrame::FindFavoriteNode(const TkxCategoryFavorite *favorite)
{
    const TFavoriteValue value = SplitFavoriteValue(favorite->CategoryPath);
    if (value.Code.compare(FavoriteCode, Qt::CaseInsensitive) != 0 || value.Id.isEmpty())
        return nullptr;
    // The slash is added so that a value stored without one still matches. A folder that is no
    // longer listed ends in null.
    const QString path = WithSlash(value.Id);
    if (const int project = IndexOfPath(m_projectFolders, path); project >= 0)
        return TCategoryNode::Of(m_projectFolders[project].Node);
    if (const int vehicle = IndexOfPath(m_vehicleFolders, path); vehicle >= 0)
        return TCategoryNode::Of(m_vehicleFolders[vehicle].Node);
    return nullptr;
}

void TInstallCategoriesFrame::GroupActivated()
{
    TCategoriesBaseFrame::GroupActivated();
    // Tried again at each activation until the services exist; the flag keeps the receiver from
    // being added twice.
    if (!m_receiverRegistered) {
        if (IApplicationServices *data = ApplicationServices()) {
            data->GetMessageDispatcher()->AddReceiver(m_receiver.get());
            m_receiverRegistered = true;
        }
    }
    // A tree that has nodes is kept as it is, with the user's selection and folding. From then on
    // it follows the messages, not the disk.
    if (CategoryTree()->topLevelItemCount() == 0)
        BuildTree();
    // BuildTree selects its first node with signals blocked, so the page has to be opened here.
    if (TCategoryNode *node = CategoryTree()->SelectedNode())
        OpenNode(node);
    UpdateHelpLine();
}

// The text depends on whether the tree is empty, so this must run after each change that can fill
// or empty it.
void TInstallCategoriesFrame::UpdateHelpLine()
{
    HelpPanel()->SetText(CategoryTree()->topLevelItemCount() == 0
                             ? QStringLiteral("To add a custom install, select a vehicle using the toolbar above, click "
                                              "My Installs in the vehicle information categories, and follow the "
                                              "onscreen instructions.")
                             : QStringLiteral("Click the categories below to view the various areas available"));
    FitHelpPanel();
}

TCategoryNode *TInstallCategoriesFrame::AddNode(QTreeWidgetItem *parent, const QString &text)
{
    auto *node = new TCategoryNode(text, {}, 37, 38);
    if (parent)
        parent->addChild(node);
    else
        CategoryTree()->addTopLevelItem(node);
    return node;
}

void TInstallCategoriesFrame::BuildTree()
{
    BusyCursorScope busy;
    TCategoryTree *tree = CategoryTree();
    // Blocks the tree's signals, so that clearing, filling and selecting do not open pages while
    // the lists are half built.
    const QSignalBlocker blocker(tree);
    tree->clear();
    m_projectFolders.clear();
    m_vehicleFolders.clear();
    const QString root = WithSlash(ApplicationServices()->GetInstallsFolder());
    QTreeWidgetItem *other = nullptr;
    QHash<int, QTreeWidgetItem *> years;
    for (const QString &vehicleName : SubFolders(root)) {
        const QString vehiclePath = root + vehicleName + u'/';
        const QStringList projects = SubFolders(vehiclePath);
        // A vehicle folder without projects gets no node, just as ProjectDeleted removes a vehicle
        // node with its last project.
        if (projects.isEmpty())
            continue;
        const TVehicleFolderName name = SplitVehicleFolderName(vehicleName);
        QTreeWidgetItem *vehicleNode = nullptr;
        // Folders without a year share the one "Other" node: their projects go directly below it,
        // and each folder still gets its own entry in m_vehicleFolders.
        if (name.Year < 0) {
            if (!other)
                other = AddNode(nullptr, OtherGroup);
            vehicleNode = other;
        } else {
            // A reference into the hash: a new year starts as null, and assigning through it
            // stores the node for the next vehicle of that year.
            QTreeWidgetItem *&year = years[name.Year];
            if (!year) {
                year = new TCategoryNode(QString::number(name.Year), {}, 37, 38);
                tree->insertTopLevelItem(0, year);
            }
            vehicleNode = AddNode(year, name.VehicleText);
        }
        for (const QString &project : projects)
            m_projectFolders.append({vehiclePath + project + u'/', AddNode(vehicleNode, project)});
        m_vehicleFolders.append({vehiclePath, vehicleNode});
    }
    // "Other" goes last.
    if (other)
        tree->addTopLevelItem(tree->takeTopLevelItem(tree->indexOfTopLevelItem(other)));
    SortTree();
    // Must follow SortTree, which takes the new, still folded nodes for ones the user collapsed
    // and folds them again.
    tree->expandAll();
    if (QTreeWidgetItem *first = tree->topLevelItem(0))
        tree->SelectItem(first);
}

// Sorts the top level with InstallGroupLess and the levels below by text. Items are taken out of
// the tree and put back, which drops selection and folding, so both are noted first and restored
// at the end. The nodes themselves survive, and the pointers in the folder lists stay valid.
void TInstallCategoriesFrame::SortTree()
{
    TCategoryTree *tree = CategoryTree();
    if (tree->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *selected = tree->SelectedItem();
    QSet<QTreeWidgetItem *> collapsed;
    for (QTreeWidgetItem *item : tree->AllItems()) {
        if (item->childCount() > 0 && !item->isExpanded())
            collapsed.insert(item);
    }
    QList<QTreeWidgetItem *> top;
    while (tree->topLevelItemCount() > 0)
        top.append(tree->takeTopLevelItem(0));
    std::stable_sort(top.begin(), top.end(), [](const QTreeWidgetItem *left, const QTreeWidgetItem *right) {
        return InstallGroupLess(left->text(0), right->text(0));
    });
    tree->addTopLevelItems(top);
    for (QTreeWidgetItem *item : std::as_const(top))
        SortChildren(item);
    tree->expandAll();
    for (QTreeWidgetItem *item : std::as_const(collapsed))
        item->setExpanded(false);
    if (selected)
        tree->SelectItem(selected);
}

bool TInstallCategoriesFrame::InstallsGroupActive() const
{
    // Without a main window (the frame on its own) the frame counts as shown.
    const TMainForm *form = MainForm();
    if (!form)
        return true;
    const NavigationGroup *active = form->GetNavigationBar()->ActiveGroup();
    // The group is known by its object name; under another name no node would open while a main
    // window exists.
    return active && active->objectName() == QLatin1String("InstallsGroup");
}

void TInstallCategoriesFrame::OpenNode(TCategoryNode *node)
{
    if (!node || !InstallsGroupActive())
        return;
    TInstallsPageRequest request;
    const int project = IndexOfNode(m_projectFolders, node);
    const int vehicle = IndexOfNode(m_vehicleFolders, node);
    // The folder is checked on disk at this moment, so one removed without a message is not
    // requested by its path.
    if (project >= 0 && QFileInfo(m_projectFolders[project].Path).isDir()) {
        request.What = TInstallsPageRequest::Kind::Project;
        request.Path = m_projectFolders[project].Path;
    } else if (vehicle >= 0 && QFileInfo(m_vehicleFolders[vehicle].Path).isDir()) {
        request.What = TInstallsPageRequest::Kind::VehicleFolder;
        request.Path = m_vehicleFolders[vehicle].Path;
    } else {
        // With no folder to show, the node's text decides: "2004" asks for year 2004, and text
        // that is not a number asks for the other folders. -1 is refused because it stands for "no
        // year" in the request.
        bool number = false;
        const int year = node->text(0).toInt(&number);
        if (number && year != -1) {
            request.What = TInstallsPageRequest::Kind::Year;
            request.Year = year;
        } else {
            request.What = TInstallsPageRequest::Kind::OtherFolders;
        }
    }
    if (const auto &show = ShowOnPage())
        show(request);
}

void TInstallCategoriesFrame::HandleMessage(int code, const std::any &object)
{
    if (!IsInstallChangeCode(code))
        return;
    // Null when the message does not carry an install change; such a message is ignored.
    const auto *received = MessageObject<const TInstallChange>(code, object);
    if (!received)
        return;
    const TInstallChange &change = *received;
    switch (code) {
    case InstallProjectCreatedCode:
        ProjectCreated(change);
        break;
    case InstallProjectDeletedCode:
        ProjectDeleted(change);
        break;
    case InstallProjectRenamedCode:
        ProjectRenamed(change);
        break;
    default:
        break;
    }
}

// Adds one project without scanning the disk. For "/installs/2004 Coupe/Intake" the path gains its
// slash, the vehicle path is "/installs/2004 Coupe/" and the vehicle name "2004 Coupe". Group and
// vehicle nodes are reused when their texts match and made when they do not.
void TInstallCategoriesFrame::ProjectCreated(const TInstallChange &change)
{
    const QString path = WithSlash(change.Path);
    const QString vehiclePath = ParentFolder(path);
    const QString vehicleName = FolderName(vehiclePath);
    const TVehicleFolderName name = SplitVehicleFolderName(vehicleName);
    TCategoryTree *tree = CategoryTree();
    // A vehicle folder that names no year goes below "Other", as the build files it.
    const QString group = name.Year < 0 ? OtherGroup : QString::number(name.Year);
    QTreeWidgetItem *groupNode = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && !groupNode; ++i) {
        if (tree->topLevelItem(i)->text(0) == group)
            groupNode = tree->topLevelItem(i);
    }
    if (!groupNode)
        groupNode = AddNode(nullptr, group);
    QTreeWidgetItem *vehicleNode = nullptr;
    if (name.Year < 0) {
        vehicleNode = groupNode;
        // The "Other" node may stand for several folders, so the path, not the node, tells whether
        // this folder is already listed.
        if (IndexOfPath(m_vehicleFolders, vehiclePath) < 0)
            m_vehicleFolders.append({vehiclePath, vehicleNode});
    } else {
        const QString text = vehicleName.split(u' ', Qt::SkipEmptyParts).size() > 1 ? name.VehicleText : vehicleName;
        for (int i = 0; i < groupNode->childCount() && !vehicleNode; ++i) {
            if (groupNode->child(i)->text(0) == text)
                vehicleNode = groupNode->child(i);
        }
        if (!vehicleNode) {
            vehicleNode = AddNode(groupNode, text);
            m_vehicleFolders.append({vehiclePath, vehicleNode});
        }
    }
    TCategoryNode *projectNode = AddNode(vehicleNode, FolderName(path));
    m_projectFolders.append({path, projectNode});
    // Expanded before SortTree, which would otherwise record both nodes as collapsed and fold the
    // new project out of sight.
    groupNode->setExpanded(true);
    vehicleNode->setExpanded(true);
    // Selected before the sort, which carries the selection over.
    tree->SelectItem(projectNode);
    SortTree();
    UpdateHelpLine();
}

void TInstallCategoriesFrame::ProjectDeleted(const TInstallChange &change)
{
    // A path that is not listed, such as one already deleted, changes nothing.
    const int index = IndexOfPath(m_projectFolders, WithSlash(change.Path));
    if (index < 0)
        return;
    QTreeWidgetItem *node = m_projectFolders[index].Node;
    // The entry leaves the list before the node is deleted, so that no lookup can meet a freed
    // pointer; the vehicle entries below follow the same order.
    m_projectFolders.removeAt(index);
    QTreeWidgetItem *parent = node->parent();
    delete node;
    // Empty parents go too: deleting the one project of the one 2004 vehicle removes the project,
    // the vehicle and the year. "Other" is itself top-level and has no grandparent.
    if (parent && parent->childCount() == 0) {
        m_vehicleFolders.removeIf([parent](const TProjectFolder &folder) { return folder.Node == parent; });
        QTreeWidgetItem *grandparent = parent->parent();
        delete parent;
        if (grandparent && grandparent->childCount() == 0)
            delete grandparent;
    }
    // Shows whatever is selected now, in place of the deleted project.
    if (TCategoryNode *selected = CategoryTree()->SelectedNode())
        OpenNode(selected);
    UpdateHelpLine();
    if (CategoryTree()->topLevelItemCount() == 0) {
        if (const auto &close = CloseInstallsPage())
            close();
    }
}

void TInstallCategoriesFrame::ProjectRenamed(const TInstallChange &change)
{
    // change.Path is the path before the renaming, since it is matched against the list;
    // change.Name is the new folder name.
    const int index = IndexOfPath(m_projectFolders, WithSlash(change.Path));
    if (index < 0)
        return;
    TProjectFolder &folder = m_projectFolders[index];
    folder.Node->setText(0, change.Name);
    // The path must follow the name, or later messages and favourites would miss the project.
    // "/installs/2004 Coupe/Intake/" renamed to "Exhaust" becomes "/installs/2004 Coupe/Exhaust/".
    folder.Path = ParentFolder(folder.Path) + change.Name + u'/';
}

} // namespace korv
