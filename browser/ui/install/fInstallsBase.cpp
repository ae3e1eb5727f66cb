/*
 * Lists the custom install projects of a vehicle folder on one sheet and shows a single project,
 * with its pictures and actions, on the other. m_currentFolder serves both sheets: it is the
 * vehicle folder while managing and the project folder while viewing, with a trailing delimiter,
 * so paths are built by joining and compared as whole strings. The selected thumbnail decides what
 * RefreshView puts into the panels and the full picture. A user's change goes to the disk first,
 * then into this frame's widgets, and is then dispatched; HandleMessage applies such changes when
 * they come from elsewhere.
 */
#include "fInstallsBase.h"

#include "Exception.h"
#include "fCategoriesBase.h"
#include "fDescriptionBase.h"
#include "fMain.h"
#include "fPreview.h"
#include "kxMessageDispatcher.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uApplicationServices.h"
#include "uApplicationWindow.h"
#include "uCustomInstalls.h"
#include "uInstallChange.h"
#include "uIntf.h"
#include "widgets/FlowPanel.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace korv {

namespace {

// Holds a thumbnail's full file path. The caption is only a title, so the path identifies the
// item.
constexpr int FileRole = Qt::UserRole + 1;
// The full picture is read at no more than this; the label fits it.
constexpr QSize FullImageBound{1920, 1440};

FlowPanel *MakePanel(const QString &objectName, const QString &title, const QString &text, const ImageList &images,
                     int image, QWidget *parent)
{
    auto *panel = new FlowPanel(parent);
    panel->setObjectName(objectName);
    panel->SetTitle(title);
    panel->SetText(text);
    panel->SetIcon(images.Icon(image), images.Size());
    panel->SetClickable(true);
    panel->SetBorders(Qt::BottomEdge);
    // Names and descriptions are the user's text, never markup.
    for (QLabel *label : panel->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    return panel;
}

// The folder the last picture came from, while it exists; else the user's
// pictures (the program's own folder holds none of them).
QString ImagePathSetting()
{
    IApplicationServices *data = ApplicationServices();
    const QString last = data ? data->GetSettings()->GetString(QStringLiteral("ImagePath"), QString()) : QString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    // The location may be empty or name a folder that does not exist, so it is checked before it
    // is used; the home folder is the last resort.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? WithTrailingDelimiter(pictures) : WithTrailingDelimiter(QDir::homePath());
}

} // namespace

// --- the full picture ---------------------------------------------------------

TInstallImage::TInstallImage(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(64, 64);
    // A label's size hint follows its pixmap. If the layout heeded it, each picture scaled to the
    // label would in turn push the label's size; ignored, the layout alone decides the room.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void TInstallImage::SetPicture(const QImage &image)
{
    m_image = image;
    UpdatePixmap();
}

// Scales from the kept m_image each time, never from the pixmap on show, so shrinking the window
// and enlarging it again loses no detail.
void TInstallImage::UpdatePixmap()
{
    if (m_image.isNull()) {
        clear();
        return;
    }
    // Proportionally stretched to the room there is, up or down.
    const QSize room = size() * devicePixelRatioF();
    // The room is in device pixels. A label of 400 x 300 at a ratio of 2 gives 800 x 600; a
    // picture of 1600 x 900 is scaled to 800 x 450, and with the ratio set below it covers 400 x
    // 225 of the label, sharp on a dense screen.
    QPixmap pixmap = QPixmap::fromImage(m_image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    setPixmap(pixmap);
}

void TInstallImage::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // As with a button, letting go outside the label is no click. A disabled label, which
    // RefreshView leaves when no picture is selected, gives none either.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        emit Clicked();
}

void TInstallImage::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    UpdatePixmap();
}

// --- the frame ----------------------------------------------------------------

TInstallsBase::TInstallsBase(QWidget *owner)
    : TBasePage(owner), m_pageControl(new QStackedWidget(this)), m_receiver(std::make_unique<TkxMessageReceiver>())
{
    setObjectName(QStringLiteral("InstallsBase"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pageControl);
    const ImageList &images32 = Images32();
    const ImageList &images48 = Images48();

    // Manage: the create link above one panel per project.
    m_manageSheet = new QWidget;
    m_manageSheet->setObjectName(QStringLiteral("ManageSheet"));
    auto *manageLayout = new QVBoxLayout(m_manageSheet);
    manageLayout->setContentsMargins(0, 0, 0, 0);
    m_manageScroll = new QScrollArea;
    m_manageScroll->setWidgetResizable(true);
    m_manageScroll->setFrameShape(QFrame::NoFrame);
    m_manageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_projectHolder = new QWidget;
    m_projectHolder->setObjectName(QStringLiteral("ProjectHolder"));
    m_projectLayout = new QVBoxLayout(m_projectHolder);
    m_projectLayout->setContentsMargins(0, 0, 0, 0);
    m_projectLayout->setSpacing(0);
    m_createProjectLink = MakePanel(
        QStringLiteral("CreateProjectLink"), QStringLiteral("Create New Custom Installation"),
        QStringLiteral("Click here to create a new custom installation folder.  Within this new folder you can add "
                       "images of your custom installation.  You can also title your images and add descriptive text."),
        images48, 65, m_projectHolder);
    m_projectLayout->addWidget(m_createProjectLink);
    // Keeps the panels at the top. It stays the last layout item, because ListProjects inserts the
    // project panels between the link and this stretch.
    m_projectLayout->addStretch(1);
    m_manageScroll->setWidget(m_projectHolder);
    manageLayout->addWidget(m_manageScroll);
    m_pageControl->addWidget(m_manageSheet);

    // View: the action panels beside the full picture, the thumbnails below.
    m_viewSheet = new QWidget;
    m_viewSheet->setObjectName(QStringLiteral("ViewSheet"));
    auto *viewLayout = new QVBoxLayout(m_viewSheet);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->setSpacing(0);
    auto *upper = new QHBoxLayout;
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(4);
    auto *panelScroll = new QScrollArea;
    panelScroll->setWidgetResizable(true);
    panelScroll->setFrameShape(QFrame::NoFrame);
    panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelScroll->setFixedWidth(280);
    auto *panelHolder = new QWidget;
    auto *panels = new QVBoxLayout(panelHolder);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(0);
    m_vehicleNamePanel = MakePanel(QStringLiteral("VehicleNamePanel"), {}, {}, images32, 60, panelHolder);
    // Kept hidden, though RefreshView still fills in its text.
    m_vehicleNamePanel->hide();
    m_projectNamePanel = MakePanel(QStringLiteral("ProjectNamePanel"), {}, {}, images32, 38, panelHolder);
    m_imageNamePanel = MakePanel(QStringLiteral("ImageNamePanel"), {}, {}, images32, 40, panelHolder);
    m_addImagePanel = MakePanel(QStringLiteral("AddImagePanel"), QStringLiteral("Add an Image"),
                                QStringLiteral("Click to add an image to your custom installation"), images32, 66,
                                panelHolder);
    m_removeImagePanel = MakePanel(QStringLiteral("RemoveImagePanel"), QStringLiteral("Remove Image"),
                                   QStringLiteral("Click to remove this image from your installation"), images32, 8,
                                   panelHolder);
    m_deleteInstallPanel = MakePanel(QStringLiteral("DeleteInstallPanel"), QStringLiteral("Delete Installation"),
                                     QStringLiteral("Click here to delete this custom installation project"),
                                     images32, 64, panelHolder);
    for (FlowPanel *panel : {m_vehicleNamePanel, m_projectNamePanel, m_imageNamePanel, m_addImagePanel,
                             m_removeImagePanel, m_deleteInstallPanel})
        panels->addWidget(panel);
    panels->addStretch(1);
    panelScroll->setWidget(panelHolder);
    m_panelHolder = panelHolder;
    // The holder's width decides how the panel texts wrap, so its resize and show events lead to
    // FitPanels.
    panelHolder->installEventFilter(this);
    upper->addWidget(panelScroll);
    m_fullImage = new TInstallImage;
    m_fullImage->setObjectName(QStringLiteral("FullImage"));
    upper->addWidget(m_fullImage, 1);
    viewLayout->addLayout(upper, 1);
    auto *thumbnailsHeader = new QLabel(QStringLiteral("Thumbnails"));
    thumbnailsHeader->setObjectName(QStringLiteral("ThumbnailsHeader"));
    thumbnailsHeader->setMargin(4);
    QFont bold = thumbnailsHeader->font();
    bold.setBold(true);
    thumbnailsHeader->setFont(bold);
    viewLayout->addWidget(thumbnailsHeader);
    m_thumbnailStrip = new QListWidget;
    m_thumbnailStrip->setObjectName(QStringLiteral("ThumbnailStrip"));
    m_thumbnailStrip->setViewMode(QListView::IconMode);
    m_thumbnailStrip->setFlow(QListView::LeftToRight);
    m_thumbnailStrip->setWrapping(false);
    m_thumbnailStrip->setMovement(QListView::Static);
    m_thumbnailStrip->setIconSize(ThumbnailSize);
    m_thumbnailStrip->setSpacing(4);
    m_thumbnailStrip->setSelectionMode(QAbstractItemView::SingleSelection);
    m_thumbnailStrip->setTextElideMode(Qt::ElideRight);
    m_thumbnailStrip->setWordWrap(true);
    // Sets the first size of the strip; the filter installed next repeats it when the font or
    // style changes.
    FitThumbnailStrip();
    m_thumbnailStrip->installEventFilter(this);
    viewLayout->addWidget(m_thumbnailStrip);
    m_pageControl->addWidget(m_viewSheet);

    connect(m_createProjectLink, &FlowPanel::Clicked, this, &TInstallsBase::CreateProjectLinkClick);
    connect(m_projectNamePanel, &FlowPanel::Clicked, this, &TInstallsBase::ProjectNamePanelClick);
    connect(m_imageNamePanel, &FlowPanel::Clicked, this, &TInstallsBase::ImageNamePanelClick);
    connect(m_addImagePanel, &FlowPanel::Clicked, this, &TInstallsBase::AddImagePanelClick);
    connect(m_removeImagePanel, &FlowPanel::Clicked, this, &TInstallsBase::RemoveImagePanelClick);
    connect(m_deleteInstallPanel, &FlowPanel::Clicked, this, &TInstallsBase::DeleteInstallPanelClick);
    // Fires for the user's selections. Code here that changes the strip blocks its signals and
    // calls RefreshView itself, once, when paths and selection agree again.
    connect(m_thumbnailStrip, &QListWidget::itemSelectionChanged, this, &TInstallsBase::ThumbnailStripImageClick);
    connect(m_fullImage, &TInstallImage::Clicked, this, &TInstallsBase::FullImageClick);

    m_receiver->OnMessage = [this](int code, const std::any &object, TkxMessageReceiver *) {
        if (!IsInstallChangeCode(code))
            return;
        // A message whose object is not a TInstallChange gives null and is ignored.
        if (const auto *change = MessageObject<const TInstallChange>(code, object))
            HandleMessage(code, *change);
    };
    // Registered by raw pointer; m_receiver keeps the ownership.
    if (IApplicationServices *data = ApplicationServices())
        data->GetMessageDispatcher()->AddReceiver(m_receiver.get());
    // Nothing is loaded yet, so this puts the view sheet into its state without a picture: the
    // image panel, the remove panel and the full picture are disabled.
    RefreshView();
}

TInstallsBase::~TInstallsBase() = default;

// One static for all frames, empty at first. When it is set, ChooseImageFile calls it in place of
// the real dialog.
TInstallsBase::TOpenDialog &TInstallsBase::OpenDialog()
{
    static TOpenDialog dialog;
    return dialog;
}

// Shared in the same way; when it is set, FullImageClick hands it the picture instead of opening
// the preview.
std::function<void(const QString &)> &TInstallsBase::PreviewOpener()
{
    static std::function<void(const QString &)> opener;
    return opener;
}

// Entries are parted by two semicolons, and the file dialog starts with the first, so the order
// here decides the default.
QString TInstallsBase::ImageFilter()
{
    return QStringLiteral("Jpeg Images (*.jpg *.jpeg);;Compuser Gif Images (*.gif);;Portable Network Graphics "
                          "(*.png);;Windows Bitmaps (*.bmp);;All Images (*.jpg *.jpeg *.gif *.png *.bmp)");
}

bool TInstallsBase::IsViewing() const
{
    return m_pageControl->currentWidget() == m_viewSheet;
}

void TInstallsBase::SetCategoriesFrame(IInstallCategories *frame)
{
    m_categories = frame;
    // The same frame as a QObject, null if it is none. SelectCategoryNode needs both pointers and
    // does nothing when either is null.
    m_categoriesObject = dynamic_cast<QObject *>(frame);
}

// Returns a copy of the paths in strip order, so SyncThumbnails can delete items while it walks
// the list.
QStringList TInstallsBase::ThumbnailFiles() const
{
    QStringList files;
    for (int i = 0; i < m_thumbnailStrip->count(); ++i)
        files << m_thumbnailStrip->item(i)->data(FileRole).toString();
    return files;
}

// The strip allows a single selection, so the first item is the selected one. An empty string
// means that none is, and the picture handlers test for it.
QString TInstallsBase::SelectedPicture() const
{
    const QList<QListWidgetItem *> selected = m_thumbnailStrip->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(FileRole).toString();
}

void TInstallsBase::ShowError(const QString &text)
{
    ShowMessageBox(MessageKind::Error, text, ApplicationPopupParent());
}

// --- Manage -------------------------------------------------------------------

void TInstallsBase::ShowProjects(const QString &vehicleFolder)
{
    // Set before ListProjects, which reads the folder to list from it.
    m_currentFolder = WithTrailingDelimiter(vehicleFolder);
    m_pageControl->setCurrentWidget(m_manageSheet);
    ListProjects();
}

// Rebuilds all project panels from the disk instead of comparing old with new. Deleting a panel
// also takes it out of the layout and drops its connection, so nothing of the former list remains.
void TInstallsBase::ListProjects()
{
    MainFormUpdateScope frozen;
    qDeleteAll(m_projectPanels);
    m_projectPanels.clear();
    m_createProjectLink->setEnabled(!m_currentFolder.isEmpty());
    m_projectHolder->setUpdatesEnabled(false);
    const ImageList &images48 = Images48();
    // Position 0 is the create link. Three projects go to 1, 2 and 3, which moves the closing
    // stretch from 1 to 4.
    int position = 1;
    for (const QString &name : ProjectNames(m_currentFolder)) {
        const QString folder = m_currentFolder + name + u'/';
        const QString date = QLocale().toString(QFileInfo(folder).lastModified().date(), QLocale::ShortFormat);
        FlowPanel *panel = MakePanel(QStringLiteral("ProjectPanel"), name,
                                     QStringLiteral("Date Modified: %1\n%2")
                                         .arg(date, ShownDescription(ReadProjectDescription(folder))),
                                     images48, 38, m_projectHolder);
        panel->setMinimumHeight(64);
        // Only the name is captured; the folder is read at the click. That works because
        // m_currentFolder is still the listed vehicle folder while these panels are on show.
        connect(panel, &FlowPanel::Clicked, this, [this, name] { ShowProject(m_currentFolder + name); });
        m_projectLayout->insertWidget(position++, panel);
        m_projectPanels.append(panel);
    }
    m_projectHolder->setUpdatesEnabled(true);
}

void TInstallsBase::CreateProjectLinkClick()
{
    if (m_currentFolder.isEmpty())
        return;
    TInstallDescriptionForm form(ApplicationPopupParent());
    form.SetFolder(m_currentFolder);
    // OK has already checked the name against the folder, but creating the project can still fail,
    // so the exception is handled below.
    if (form.Execute() != QDialog::Accepted)
        return;
    QString project;
    try {
        project = CreateProject(m_currentFolder, form.Name(), form.Description());
    } catch (const Exception &e) {
        ShowError(e.Message());
        return;
    }
    // Reached only after the project exists on the disk; a failure above leaves the widgets as
    // they were and sends no message.
    Dispatch(InstallProjectCreatedCode, project, form.Name(), form.Description());
    ShowProject(project);
}

// --- View ---------------------------------------------------------------------

void TInstallsBase::ShowProject(const QString &projectFolder)
{
    {
        // The block ends before SelectCategoryNode, so the update freeze and the busy cursor are
        // over when the tree selection runs.
        MainFormUpdateScope frozen;
        BusyCursorScope busy;
        const QString folder = WithTrailingDelimiter(projectFolder);
        // Done before the folder is listed and its descriptions are read, so that both find its
        // result.
        AdoptLeftDescriptions(folder);
        {
            // Without the blocker, clearing the strip or selecting its first item would run
            // RefreshView while m_currentFolder still names the former folder.
            const QSignalBlocker blocker(m_thumbnailStrip);
            m_thumbnailStrip->setUpdatesEnabled(false);
            m_thumbnailStrip->clear();
            for (const QString &name : ProjectFiles(folder))
                AddThumbnail(folder + name);
            if (m_thumbnailStrip->count() > 0)
                m_thumbnailStrip->item(0)->setSelected(true);
            m_thumbnailStrip->setUpdatesEnabled(true);
        }
        // Must come before RefreshView, which takes the project's name and description from it.
        m_currentFolder = folder;
        RefreshView();
        m_pageControl->setCurrentWidget(m_viewSheet);
    }
    SelectCategoryNode();
}

void TInstallsBase::SelectCategoryNode()
{
    if (!m_categories || !m_categoriesObject)
        return;
    for (const TProjectFolder &entry : m_categories->GetProjectFolders()) {
        // Folder paths are compared without regard to case, and an entry that has no tree node is
        // skipped.
        if (entry.Path.compare(m_currentFolder, Qt::CaseInsensitive) != 0 || !entry.Node)
            continue;
        // The cast gives null when the node sits in no tree or in one of another class; then
        // nothing is selected. Either way the search ends with this match.
        if (auto *tree = qobject_cast<TCategoryTree *>(entry.Node->treeWidget()))
            tree->SelectItem(entry.Node);
        return;
    }
}

// Compares the whole path exactly, case included, unlike the folder comparisons. -1 means the file
// is not in the strip, which is also the answer for an empty path.
int TInstallsBase::ThumbnailRow(const QString &file) const
{
    for (int i = 0; i < m_thumbnailStrip->count(); ++i) {
        if (m_thumbnailStrip->item(i)->data(FileRole).toString() == file)
            return i;
    }
    return -1;
}

// True when the file is in the strip afterwards, whether it was there before or is added now, so a
// repeated call makes no duplicate. A file that cannot be read as a picture is left out and gives
// false.
bool TInstallsBase::AddThumbnail(const QString &file)
{
    if (ThumbnailRow(file) >= 0)
        return true;
    const QImage image = ReadScaledPicture(file, ThumbnailSize);
    if (image.isNull())
        return false;
    const QString name = QFileInfo(file).fileName();
    int row = 0;
    // Finds the sorted place by file name, ignoring case. With a.jpg and c.jpg in the strip, B.png
    // passes a.jpg, stops at c.jpg and goes in at row 1.
    while (row < m_thumbnailStrip->count()
           && QFileInfo(m_thumbnailStrip->item(row)->data(FileRole).toString())
                      .fileName()
                      .compare(name, Qt::CaseInsensitive) < 0)
        ++row;
    auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(image)), PictureTitle(file));
    item->setData(FileRole, file);
    item->setToolTip(PictureTitle(file));
    m_thumbnailStrip->insertItem(row, item);
    return true;
}

// Keeps a selection when the selected item goes, but with signals blocked, so the caller has to
// call RefreshView afterwards.
void TInstallsBase::RemoveThumbnail(const QString &file)
{
    const int row = ThumbnailRow(file);
    if (row < 0)
        return;
    const bool wasSelected = m_thumbnailStrip->item(row)->isSelected();
    {
        const QSignalBlocker blocker(m_thumbnailStrip);
        delete m_thumbnailStrip->takeItem(row);
        // The next picture moves into the freed row and is selected; after the last row it is the
        // one before. Of three pictures, removing row 2 leaves two, and min(2, 1) selects row 1.
        if (wasSelected && m_thumbnailStrip->count() > 0)
            m_thumbnailStrip->item(std::min(row, m_thumbnailStrip->count() - 1))->setSelected(true);
    }
}

// Leaves the strip without a selection when the file is not in it. Signals are blocked, so the
// panels follow only at the caller's RefreshView.
void TInstallsBase::SelectThumbnail(const QString &file)
{
    const int row = ThumbnailRow(file);
    const QSignalBlocker blocker(m_thumbnailStrip);
    m_thumbnailStrip->clearSelection();
    if (row >= 0) {
        m_thumbnailStrip->item(row)->setSelected(true);
        // The current row is set along with the selection, so that the arrow keys go on from this
        // picture.
        m_thumbnailStrip->setCurrentRow(row);
        m_thumbnailStrip->scrollToItem(m_thumbnailStrip->item(row));
    }
}

// Brings the strip in line with the folder while keeping the thumbnails that are still valid, so
// only new files are read. The selection stays on the same picture if it still exists, else goes
// to the preferred file, else to the nearest row.
void TInstallsBase::SyncThumbnails(const QString &preferred)
{
    const QString selected = SelectedPicture();
    // Taken before any item is deleted, since the row is the fallback once the selected file is
    // gone.
    const int selectedRow = ThumbnailRow(selected);
    const QStringList files = ProjectFiles(m_currentFolder);
    // AddThumbnail and SelectThumbnail work under this blocker. The one inside SelectThumbnail
    // restores the state it found, so signals stay blocked until this method ends.
    const QSignalBlocker blocker(m_thumbnailStrip);
    for (const QString &file : ThumbnailFiles()) {
        if (!files.contains(QFileInfo(file).fileName()))
            delete m_thumbnailStrip->takeItem(ThumbnailRow(file));
    }
    for (const QString &name : files)
        AddThumbnail(m_currentFolder + name);
    // Nothing is left to select, and the clamp below needs an upper bound that is not under 0.
    if (m_thumbnailStrip->count() == 0)
        return;
    if (ThumbnailRow(selected) >= 0)
        SelectThumbnail(selected);
    else if (ThumbnailRow(preferred) >= 0)
        SelectThumbnail(preferred);
    else
        SelectThumbnail(ThumbnailFiles().value(std::clamp(selectedRow, 0, m_thumbnailStrip->count() - 1)));
}

// Fills the panels and the full picture from the disk, for m_currentFolder and the selected
// thumbnail. It leaves the strip alone, so both have to be right before the call.
void TInstallsBase::RefreshView()
{
    MainFormUpdateScope frozen;
    const QString project = m_currentFolder;
    m_vehicleNamePanel->SetText(LastPathName(ContainingFolder(project)));
    m_projectNamePanel->SetTitle(LastPathName(project));
    m_projectNamePanel->SetText(ShownDescription(ReadProjectDescription(project)));
    const QString picture = SelectedPicture();
    if (!picture.isEmpty()) {
        m_imageNamePanel->SetTitle(PictureTitle(picture));
        m_imageNamePanel->SetText(ShownDescription(ReadPictureDescription(picture)));
        m_imageNamePanel->setEnabled(true);
        m_fullImage->SetPicture(ReadScaledPicture(picture, FullImageBound));
    } else {
        m_imageNamePanel->SetTitle(QStringLiteral("No Image Selected"));
        m_imageNamePanel->SetText(QString());
        m_imageNamePanel->setEnabled(false);
        // A null image clears the label, so the former picture does not stay on show.
        m_fullImage->SetPicture(QImage());
    }
    m_fullImage->setEnabled(!picture.isEmpty());
    m_removeImagePanel->setEnabled(!picture.isEmpty());
    // New texts may wrap to another number of lines, so the panel heights are worked out again.
    FitPanels();
}

void TInstallsBase::FitPanels()
{
    // Wrapped titles and descriptions take the height they need at the
    // column's width.
    for (FlowPanel *panel : m_panelHolder->findChildren<FlowPanel *>(Qt::FindDirectChildrenOnly)) {
        QLayout *layout = panel->layout();
        // Drops the sizes the layout has cached, so the height below is that of the present text.
        layout->invalidate();
        // A layout with wrapped text is asked for its height at the holder's width; one without
        // gives its plain size hint.
        panel->setFixedHeight(layout->hasHeightForWidth() ? layout->totalHeightForWidth(m_panelHolder->width())
                                                          : layout->totalSizeHint().height());
    }
    // The panels move to their new places at once: the first paint may come
    // before the posted re-layout (the window's own, when its updates come
    // back on), and would draw the new heights at the old places, each
    // panel over the one above.
    if (QLayout *panels = m_panelHolder->layout())
        panels->activate();
}

// A caption takes up to two lines under its picture, so that a name of a
// few words shows whole in any font; one longer still ends in an ellipsis
// and its tooltip has it all.
void TInstallsBase::FitThumbnailStrip()
{
    const int captionHeight = 2 * m_thumbnailStrip->fontMetrics().lineSpacing();
    // With a line spacing of 15 the caption gets 30, so a cell is 42 higher and 16 wider than the
    // thumbnail.
    const QSize grid(ThumbnailSize.width() + 16, ThumbnailSize.height() + captionHeight + 12);
    // The event filter calls this for each font or style change of the strip; an unchanged cell
    // size needs no new layout.
    if (m_thumbnailStrip->gridSize() == grid)
        return;
    m_thumbnailStrip->setGridSize(grid);
    // Room for the strip's own scroll bar below the row.
    m_thumbnailStrip->setFixedHeight(grid.height() + m_thumbnailStrip->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                                     + 2 * m_thumbnailStrip->frameWidth() + 4);
}

bool TInstallsBase::eventFilter(QObject *watched, QEvent *event)
{
    // Children count in their layouts only once shown.
    if (watched == m_panelHolder && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        FitPanels();
    // The caption height comes from the strip's font, which a new style can change as well.
    if (watched == m_thumbnailStrip && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        FitThumbnailStrip();
    // Both cases only react to the event and pass it on, so the widgets still handle it
    // themselves. New panel heights may resize the holder again, but at the same width they come
    // out the same, so this settles.
    return TBasePage::eventFilter(watched, event);
}

void TInstallsBase::ThumbnailStripImageClick()
{
    RefreshView();
}

void TInstallsBase::FullImageClick()
{
    const QString picture = SelectedPicture();
    if (picture.isEmpty())
        return;
    if (const auto &opener = PreviewOpener())
        opener(picture);
    else
        PreviewDocument(picture);
}

void TInstallsBase::ProjectNamePanelClick()
{
    // While viewing, m_currentFolder is the project itself, so its name has to be free in the
    // folder above it.
    const QString parent = ContainingFolder(m_currentFolder);
    const QString oldName = LastPathName(m_currentFolder);
    TInstallDescriptionForm form(ApplicationPopupParent());
    form.SetFolder(parent);
    form.SetCurrentName(oldName);
    // The description itself, not the placeholder the panel shows for none.
    form.SetDescription(ReadProjectDescription(m_currentFolder));
    if (form.Execute() != QDialog::Accepted)
        return;
    // Kept because MoveToFolder overwrites m_currentFolder, while the message has to carry the old
    // path by which other frames know the project.
    const QString oldFolder = m_currentFolder;
    QString folder;
    try {
        folder = RenameProject(oldFolder, form.Name(), form.Description());
    } catch (const Exception &e) {
        ShowError(e.Message());
        return;
    }
    MoveToFolder(folder);
    Dispatch(InstallProjectRenamedCode, oldFolder, form.Name(), form.Description());
}

// Follows a rename of the project folder. The pictures keep their file names, so only the stored
// paths change, and neither thumbnails nor selection are touched: dash.jpg under Old/ becomes
// dash.jpg under New/. The argument has to end with a delimiter, since the file name is joined
// straight to it.
void TInstallsBase::MoveToFolder(const QString &projectFolder)
{
    for (int i = 0; i < m_thumbnailStrip->count(); ++i) {
        QListWidgetItem *item = m_thumbnailStrip->item(i);
        item->setData(FileRole, projectFolder + QFileInfo(item->data(FileRole).toString()).fileName());
    }
    m_currentFolder = projectFolder;
    RefreshView();
}

void TInstallsBase::DeleteInstallPanelClick()
{
    // Any answer but Yes leaves the project as it is.
    if (AskMessageBox(MessageKind::Confirmation,
                      QStringLiteral("Are you sure you want to delete the currently selected custom installation "
                                     "project?"),
                      TaskDialogButtons(TaskDialogButton::Yes) | TaskDialogButton::No, mrNo, ApplicationPopupParent())
        != mrYes)
        return;
    // Kept because ShowProjects below sets m_currentFolder to the vehicle folder, and the message
    // still needs the project's path.
    const QString project = m_currentFolder;
    try {
        DeleteProject(project);
    } catch (const Exception &e) {
        ShowError(e.Message());
        return;
    }
    // The project is gone: this frame goes back to its vehicle's projects,
    // as every other frame that showed it does on the message.
    ShowProjects(ContainingFolder(project));
    Dispatch(InstallProjectDeletedCode, project, QString(), QString());
}

// Gives an empty string when the user cancels, which AddImagePanelClick takes as the end of the
// matter.
QString TInstallsBase::ChooseImageFile()
{
    const QString start = ImagePathSetting();
    if (const TOpenDialog &dialog = OpenDialog())
        return dialog(start, ImageFilter());
    // The dialog has a parent, but the unique_ptr deletes it on return; otherwise each use would
    // leave one behind until the parent goes.
    std::unique_ptr<QFileDialog> dialog(CreateOpenDialog(ApplicationPopupParent(), start));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().first();
}

// The caller owns the dialog. It is only prepared here, not run.
QFileDialog *TInstallsBase::CreateOpenDialog(QWidget *parent, const QString &startFolder)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("Open"), startFolder, ImageFilter());
    // The column widths below are set on the tree view inside Qt's own dialog, which a native one
    // does not offer.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // "Dash.JPG" shows under "Jpeg Images".
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    // Size, type and date take the width of what they show, the name the rest.
    if (auto *files = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = files->header();
        header->setStretchLastSection(false);
        // Applies to all columns, so the stretch for column 0 has to follow it.
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    dialog->resize(dialog->sizeHint().expandedTo(OpenDialogSize));
    return dialog;
}

void TInstallsBase::AddImagePanelClick()
{
    const QString source = ChooseImageFile();
    if (source.isEmpty())
        return;
    // The folder is remembered as soon as a file is chosen, even if the description dialog is then
    // cancelled.
    if (IApplicationServices *data = ApplicationServices())
        data->GetSettings()->SetString(QStringLiteral("ImagePath"), WithTrailingDelimiter(QFileInfo(source).path()));
    TImageDescriptionForm form(ApplicationPopupParent());
    form.SetFolder(m_currentFolder);
    // A new picture has no name of its own that the check could let pass. This also empties the
    // name box, so the suggestion from the source file has to come after it.
    form.SetCurrentName(QString());
    // Cuts only the last extension: dash.front.jpg suggests dash.front.
    form.SetName(QFileInfo(source).completeBaseName());
    form.SetPictureExtension(PictureExtension(source));
    if (form.Execute() != QDialog::Accepted)
        return;
    QString picture;
    try {
        picture = AddPicture(m_currentFolder, source, form.Name(), form.Description());
    } catch (const Exception &e) {
        ShowError(e.Message());
        return;
    }
    {
        // Adding and selecting would otherwise refresh the view by themselves; the single
        // RefreshView below reads the finished state.
        const QSignalBlocker blocker(m_thumbnailStrip);
        AddThumbnail(picture);
        SelectThumbnail(picture);
    }
    RefreshView();
    Dispatch(InstallPictureAddedCode, picture, form.Name(), form.Description());
}

void TInstallsBase::ImageNamePanelClick()
{
    const QString picture = SelectedPicture();
    if (picture.isEmpty())
        return;
    TImageDescriptionForm form(ApplicationPopupParent());
    form.SetFolder(m_currentFolder);
    form.SetCurrentName(PictureTitle(picture));
    // The extension makes the dialog check the name as the file it will become, not as a folder.
    form.SetPictureExtension(PictureExtension(picture));
    form.SetDescription(ReadPictureDescription(picture));
    if (form.Execute() != QDialog::Accepted)
        return;
    QString file;
    try {
        file = RenamePicture(picture, form.Name(), form.Description());
    } catch (const Exception &e) {
        ShowError(e.Message());
        return;
    }
    // A changed description leaves the path as it was, and the thumbnail can stay. After a rename
    // the item is taken out and added again, which gives it the new title and its sorted place.
    if (file != picture) {
        const QSignalBlocker blocker(m_thumbnailStrip);
        RemoveThumbnail(picture);
        AddThumbnail(file);
        SelectThumbnail(file);
    }
    RefreshView();
    // Carries the new path, not the old one; frames that had the old file selected use it as their
    // preferred selection.
    Dispatch(InstallPictureChangedCode, file, form.Name(), form.Description());
}

void TInstallsBase::RemoveImagePanelClick()
{
    const QString picture = SelectedPicture();
    if (picture.isEmpty())
        return;
    if (AskMessageBox(MessageKind::Confirmation,
                      QStringLiteral("Are you sure you want to remove the currently selected image?"),
                      TaskDialogButtons(TaskDialogButton::Yes) | TaskDialogButton::No, mrNo, ApplicationPopupParent())
        != mrYes)
        return;
    try {
        RemovePicture(picture);
    } catch (const Exception &e) {
        ShowError(e.Message());
        return;
    }
    // Comes after the file is gone from the disk. It moves the selection to a neighbour without a
    // signal, so RefreshView has to follow to show that picture.
    RemoveThumbnail(picture);
    RefreshView();
    Dispatch(InstallPictureRemovedCode, picture, QString(), QString());
}

void TInstallsBase::Dispatch(int code, const QString &path, const QString &name, const QString &description)
{
    IApplicationServices *data = ApplicationServices();
    if (!data)
        return;
    // Lives on the stack, so the pointer passed on is good only until this method returns.
    TInstallChange change{path, name, description};
    data->GetMessageDispatcher()->Dispatch(code, &change, m_receiver.get());
}

// Compares the changed path with m_currentFolder to see whether this frame shows it. A picture
// change is ignored while managing, because ShowProject fills the strip anew anyway.
void TInstallsBase::HandleMessage(int code, const TInstallChange &change)
{
    const QString path = change.Path;
    const bool viewing = IsViewing();
    switch (code) {
    case InstallProjectCreatedCode:
        // A new project matters only to a frame that lists the same vehicle folder; one that is
        // viewing a project stays there.
        if (!viewing && ContainingFolder(path).compare(m_currentFolder, Qt::CaseInsensitive) == 0)
            ListProjects();
        break;
    case InstallProjectDeletedCode:
        // A frame that showed the project, or listed it, lists its vehicle's projects.
        if (WithTrailingDelimiter(path).compare(m_currentFolder, Qt::CaseInsensitive) == 0)
            ShowProjects(ContainingFolder(path));
        else if (!viewing && ContainingFolder(path).compare(m_currentFolder, Qt::CaseInsensitive) == 0)
            ListProjects();
        break;
    case InstallProjectRenamedCode:
        if (WithTrailingDelimiter(path).compare(m_currentFolder, Qt::CaseInsensitive) == 0) {
            // The message holds the old path and the new name. With Old/ as the last part of the
            // path and New as the name, the result is the same parent followed by New/.
            const QString folder = ContainingFolder(path) + change.Name + u'/';
            if (viewing) {
                // A frame viewing the project stays on it and keeps its selected picture.
                MoveToFolder(folder);
            } else {
                ShowProjects(folder);
            }
        } else if (!viewing && ContainingFolder(path).compare(m_currentFolder, Qt::CaseInsensitive) == 0) {
            ListProjects();
        }
        break;
    case InstallPictureAddedCode:
    case InstallPictureRemovedCode:
    case InstallPictureChangedCode:
        if (viewing && ContainingFolder(path).compare(m_currentFolder, Qt::CaseInsensitive) == 0) {
            // For a changed picture the path is the new file, so a selection on the renamed one
            // moves along with it. For an added or removed one nothing is preferred, and a lost
            // selection falls to the nearest row.
            SyncThumbnails(code == InstallPictureChangedCode ? path : QString());
            RefreshView();
        }
        break;
    default:
        break;
    }
}

} // namespace korv
