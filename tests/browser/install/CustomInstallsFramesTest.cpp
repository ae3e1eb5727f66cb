// The custom-install frames, the installs page and the information page's
// Installs sheet in the main window, in a temporary installs folder, with
// the dialogs answered through their seams.

#include "CustomInstallsFramesFixture.h"

#include <QLayout>
#include <QPaintDevice>
#include <QPaintEngine>

namespace korv::test {
namespace {

// A file that cannot be opened gives a marker text, so a comparison with "" passes for an existing
// empty file and fails for an absent one.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Names(const QStringList &files)
{
    QStringList names;
    for (const QString &file : files)
        names << QFileInfo(file).fileName();
    return names;
}

// Keeps the frame's own panel order, so the comparisons below check the order of the projects as
// well as their names.
QStringList PanelTitles(const TInstallsBase &frame)
{
    QStringList titles;
    for (FlowPanel *panel : frame.ProjectPanels())
        titles << panel->Title();
    return titles;
}

// Walks the whole first use: an empty list, the first project, its first picture, then the same
// project reached from the tree in a second sheet.
TEST_F(CustomInstallsFramesTest, TheInstallsSheetCreatesTheFirstProjectAndStoresAPictureUnderItsTitle)
{
    CreateForm();
    BrowserState()->ShowVehicle(101);
    // Vehicle() is built from the constant title, so the folder checks below mean something just
    // when the current vehicle carries that same title.
    ASSERT_EQ(BrowserState()->GetVehicleTitle(), VehicleTitle);
    TInstallsInfoSheet sheet;
    TInstallsInfoFrame *frame = sheet.InstallsFrame();
    sheet.ShowNode(TInfoNode{TInfoNodeKind::MyInstalls, nullptr, {u"My Installs"_s}, {}});
    EXPECT_FALSE(frame->IsViewing());
    EXPECT_EQ(frame->CurrentFolder(), Vehicle());
    EXPECT_TRUE(frame->ProjectPanels().isEmpty());
    // Looking at the sheet leaves the disk alone; the vehicle's folder comes with the first
    // project.
    EXPECT_FALSE(QFileInfo::exists(Vehicle()));

    // The blanks round the name are dropped: "  Amp  " gives the folder "Amp/" and the title
    // "Amp".
    Answer(u"  Amp  "_s);
    frame->CreateProjectLinkClick();
    const QString project = Vehicle() + u"Amp/"_s;
    EXPECT_TRUE(QFileInfo(project).isDir());
    // The description file exists though nothing was typed. The panel shows a placeholder for it,
    // and the placeholder is not written to disk.
    EXPECT_EQ(ReadFile(project + u"project_description.txt"_s), "");
    EXPECT_TRUE(frame->IsViewing());
    EXPECT_EQ(frame->CurrentFolder(), project);
    EXPECT_EQ(frame->ProjectNamePanel()->Title(), u"Amp"_s);
    EXPECT_EQ(frame->ProjectNamePanel()->Text(), u"No description available"_s);
    // A project without pictures still shows the picture panels, but disabled, so there is nothing
    // to rename, remove or enlarge.
    EXPECT_EQ(frame->ImageNamePanel()->Title(), u"No Image Selected"_s);
    EXPECT_FALSE(frame->ImageNamePanel()->isEnabled());
    EXPECT_FALSE(frame->RemoveImagePanel()->isEnabled());
    EXPECT_FALSE(frame->FullImage()->isEnabled());

    WritePicture(Camera() + u"IMG_0001.JPG"_s, Qt::darkCyan);
    AddPicture(*frame, Camera() + u"IMG_0001.JPG"_s, u"Dash"_s, u"Under the dash"_s);
    EXPECT_EQ(m_openedIn, QStringList{QDir::homePath() + u'/'}) << "no Pictures folder: the home folder";
    // The folder of the chosen picture is remembered in the settings and becomes the start of the
    // next file dialog.
    EXPECT_EQ(ApplicationServices()->GetSettings()->GetString(u"ImagePath"_s, {}), Camera());
    // The title comes from the dialog and the extension from the chosen file, its case kept:
    // "Dash" and "IMG_0001.JPG" give "Dash.JPG". The description takes the full file name plus
    // ".txt".
    EXPECT_TRUE(QFileInfo(project + u"Dash.JPG"_s).isFile());
    EXPECT_EQ(ReadFile(project + u"Dash.JPG.txt"_s), "Under the dash");
    EXPECT_EQ(frame->ThumbnailFiles(), QStringList{project + u"Dash.JPG"_s});
    EXPECT_EQ(frame->ImageNamePanel()->Title(), u"Dash"_s);
    EXPECT_EQ(frame->ImageNamePanel()->Text(), u"Under the dash"_s);
    EXPECT_TRUE(frame->RemoveImagePanel()->isEnabled());
    EXPECT_FALSE(frame->FullImage()->Picture().isNull());
    frame->FullImageClick();
    EXPECT_EQ(m_previewed, QStringList{project + u"Dash.JPG"_s});

    // The tree's project node shows that project.
    TInstallsInfoSheet other;
    // The captions are the path from the tree's root: one caption means the vehicle's list, and a
    // second names the project in it.
    other.ShowNode(TInfoNode{TInfoNodeKind::MyInstalls, nullptr, {u"My Installs"_s, u"Amp"_s}, {}});
    EXPECT_TRUE(other.InstallsFrame()->IsViewing());
    EXPECT_EQ(other.InstallsFrame()->CurrentFolder(), project);
    EXPECT_EQ(other.InstallsFrame()->ThumbnailFiles(), frame->ThumbnailFiles());
}

// Two pictures of different colour are offered under names that differ in letter case alone, so an
// overwrite would show in the bytes.
TEST_F(CustomInstallsFramesTest, APictureNamedAfterAnotherIsRefusedAndBothStay)
{
    CreateForm();
    const QString project = CreateProject(Vehicle(), u"Amp"_s, u"Two channels"_s);
    // The frame has no parent and is not shown; its click handlers are called directly, so no
    // window or mouse is needed.
    TInstallsBase frame(nullptr);
    frame.ShowProject(project);
    WritePicture(Camera() + u"first.JPG"_s, Qt::red);
    WritePicture(Camera() + u"second.jpg"_s, Qt::blue);
    AddPicture(frame, Camera() + u"first.JPG"_s, u"Dash"_s, u"First"_s);
    // Kept from before the clash, to be compared once the second picture has been refused.
    const QByteArray first = ReadFile(project + u"Dash.JPG"_s);

    // OK with the taken name warns and keeps the dialog; the user cancels.
    m_chosenFile = Camera() + u"second.jpg"_s;
    QStringList results;
    m_answers.push_back([&results](TDescriptionBaseForm &form) {
        // The typed "dash" with the chosen file's ".jpg" makes "dash.jpg", which meets "Dash.JPG"
        // when case is ignored. A check that minded case would let it through on a file system
        // that does too.
        form.NameEdit()->setText(u"dash"_s);
        form.OkButtonClick();
        results << (form.isVisible() || form.result() == QDialog::Accepted ? u"closed"_s : u"open"_s);
        // OK was refused, so the scripted user has to leave by Cancel; the click handler then
        // returns without adding a picture.
        form.CancelButtonClick();
        return form.result();
    });
    frame.AddImagePanelClick();
    EXPECT_EQ(results, QStringList{u"open"_s});
    // The warning quotes the name as typed, not the name of the file already there.
    EXPECT_EQ(m_dialogs, QStringList{u"'dash' already exists. Please specify another name."_s});
    EXPECT_EQ(ReadFile(project + u"Dash.JPG"_s), first);
    EXPECT_EQ(ReadFile(project + u"Dash.JPG.txt"_s), "First");
    EXPECT_EQ(ProjectFiles(project),
              (QStringList{u"Dash.JPG"_s, u"Dash.JPG.txt"_s, u"project_description.txt"_s}));
    EXPECT_EQ(Names(frame.ThumbnailFiles()), QStringList{u"Dash.JPG"_s});

    // The dialogs start from the real descriptions, not the placeholder.
    m_answers.push_back([&results](TDescriptionBaseForm &form) {
        // Name, description and window title are joined into one string, so a single comparison
        // covers what the dialog was opened with.
        results << form.Name() + u'|' + form.Description() + u'|' + form.windowTitle();
        form.CancelButtonClick();
        return form.result();
    });
    frame.ProjectNamePanelClick();
    EXPECT_EQ(results.last(), u"Amp|Two channels|Custom Install Description"_s);
}

// Frame a does the work while b shows the same project and list shows the vehicle's projects. The
// test does not refresh b or list itself, so each change seen there was passed on by the frames.
TEST_F(CustomInstallsFramesTest, TwoFramesOnOneProjectFollowEachOther)
{
    CreateForm();
    const QString project = CreateProject(Vehicle(), u"Amp"_s, {});
    CreateProject(Vehicle(), u"Horn"_s, u"Loud"_s);
    TInstallsBase a(nullptr), b(nullptr), list(nullptr);
    a.ShowProject(project);
    b.ShowProject(project);
    list.ShowProjects(Vehicle());
    EXPECT_EQ(PanelTitles(list), (QStringList{u"Amp"_s, u"Horn"_s}));

    WritePicture(Camera() + u"IMG_0001.JPG"_s, Qt::darkGreen);
    // No description is given, so "Dash.JPG.txt" is written empty and the later rename has both
    // files to move.
    AddPicture(a, Camera() + u"IMG_0001.JPG"_s, u"Dash"_s);
    EXPECT_EQ(Names(b.ThumbnailFiles()), QStringList{u"Dash.JPG"_s});
    EXPECT_EQ(b.ImageNamePanel()->Title(), u"Dash"_s);

    // A new title moves the picture and its description together and keeps the extension:
    // "Dash.JPG" becomes "Dashboard.JPG", and no file stays under the old name.
    Answer(u"Dashboard"_s, u"Behind the radio"_s);
    a.ImageNamePanelClick();
    EXPECT_EQ(Names(a.ThumbnailFiles()), QStringList{u"Dashboard.JPG"_s});
    EXPECT_EQ(Names(b.ThumbnailFiles()), QStringList{u"Dashboard.JPG"_s});
    EXPECT_EQ(b.ImageNamePanel()->Title(), u"Dashboard"_s);
    EXPECT_EQ(b.ImageNamePanel()->Text(), u"Behind the radio"_s);
    EXPECT_EQ(ProjectFiles(project),
              (QStringList{u"Dashboard.JPG"_s, u"Dashboard.JPG.txt"_s, u"project_description.txt"_s}));

    // Answering No comes first, to show that the click alone removes nothing; the same click with
    // Yes then does.
    m_answer = mrNo;
    a.RemoveImagePanelClick();
    EXPECT_EQ(Names(b.ThumbnailFiles()), QStringList{u"Dashboard.JPG"_s});
    m_answer = mrYes;
    a.RemoveImagePanelClick();
    EXPECT_EQ(m_dialogs.last(), u"Are you sure you want to remove the currently selected image?"_s);
    EXPECT_TRUE(b.ThumbnailFiles().isEmpty());
    EXPECT_EQ(b.ImageNamePanel()->Title(), u"No Image Selected"_s);
    // The picture's description file goes with it, leaving the project with its own description
    // alone.
    EXPECT_EQ(ProjectFiles(project), QStringList{u"project_description.txt"_s});

    Answer(u"Amplifier"_s, u"Four channels"_s);
    a.ProjectNamePanelClick();
    const QString renamed = Vehicle() + u"Amplifier/"_s;
    EXPECT_EQ(a.CurrentFolder(), renamed);
    // Frame b was viewing the folder under its old name. Unless it takes over the new path, its
    // next action would address a folder that is gone.
    EXPECT_EQ(b.CurrentFolder(), renamed);
    EXPECT_EQ(b.ProjectNamePanel()->Title(), u"Amplifier"_s);
    EXPECT_EQ(b.ProjectNamePanel()->Text(), u"Four channels"_s);
    // The list shows the new name too, though it views the folder above and not the renamed
    // project.
    EXPECT_EQ(PanelTitles(list), (QStringList{u"Amplifier"_s, u"Horn"_s}));

    a.DeleteInstallPanelClick();
    EXPECT_EQ(m_dialogs.last(),
              u"Are you sure you want to delete the currently selected custom installation project?"_s);
    EXPECT_FALSE(QFileInfo::exists(renamed));
    // The desktop trash keeps a deleted folder under "files" and a record of the same name, ending
    // in ".trashinfo", under "info". Both are looked for, because a restore needs the record.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash/"_s;
    EXPECT_TRUE(QFileInfo(trash + u"files/Amplifier"_s).isDir());
    EXPECT_TRUE(QFileInfo(trash + u"info/Amplifier.trashinfo"_s).isFile());
    // Horn is left, so the vehicle's folder survives and the two viewing frames fall back to its
    // project list. The list frame simply loses one panel.
    for (TInstallsBase *frame : {&a, &b, &list}) {
        EXPECT_FALSE(frame->IsViewing());
        EXPECT_EQ(frame->CurrentFolder(), Vehicle());
        EXPECT_EQ(PanelTitles(*frame), QStringList{u"Horn"_s});
    }
    // A new project goes to the vehicle folder, not into the deleted one.
    Answer(u"Lights"_s);
    a.CreateProjectLinkClick();
    EXPECT_EQ(ProjectNames(Vehicle()), (QStringList{u"Horn"_s, u"Lights"_s}));
    EXPECT_FALSE(QFileInfo::exists(renamed));
    EXPECT_EQ(PanelTitles(list), (QStringList{u"Horn"_s, u"Lights"_s}));
}

// The file names are written out of order, b before A, so the expected list cannot come from the
// order of creation.
TEST_F(CustomInstallsFramesTest, OnlyPicturesShowAndInNameOrderWithoutRegardToCase)
{
    CreateForm();
    const QString project = CreateProject(Vehicle(), u"Amp"_s, {});
    WritePicture(project + u"b.png"_s, Qt::red, "PNG");
    WritePicture(project + u"A.png"_s, Qt::green, "PNG");
    WritePicture(project + u"c.JPG"_s, Qt::blue);
    // Has a picture's extension but no picture in it. The strip leaves it out, so the extension
    // alone does not earn a thumbnail.
    QFile broken(project + u"broken.jpg"_s);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture at all");
    broken.close();
    TInstallsBase frame(nullptr);
    frame.ShowProject(project);
    EXPECT_EQ(Names(frame.ThumbnailFiles()), (QStringList{u"A.png"_s, u"b.png"_s, u"c.JPG"_s}));
    // Opening a project selects the first picture in the shown order, not the one written first.
    EXPECT_EQ(frame.SelectedPicture(), project + u"A.png"_s);
    // Thumbnails are read at their size, not decoded whole.
    const QImage thumbnail = ReadScaledPicture(project + u"c.JPG"_s, TInstallsBase::ThumbnailSize);
    // The source is 160 by 120. Both sides are scaled by 0.6, giving 96 by 72, so the picture
    // keeps its shape of 4 to 3.
    EXPECT_EQ(thumbnail.size(), QSize(96, 72));
}

// Records the text a widget draws, as drawn (wrapped lines, ellipses).
class TDrawnText : public QPaintDevice {
public:
    explicit TDrawnText(QSize size) : m_size(size) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    // The pieces of a wrapped caption arrive one by one with a blank after each. Collapsing the
    // blanks joins "Bypass Module " and "Location " into "Bypass Module Location", wherever the
    // line was broken.
    QString Text() const { return m_engine.text.simplified(); }

protected:
    // Answers what Qt asks about a device before painting on it. Logical and physical resolution
    // are both 96, so text is laid out at one fixed scale, whatever the real screen is.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // Qt expects this ratio as an integer multiplied by its own scale factor, so a plain 1
        // here would stand for almost nothing.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    struct Engine : QPaintEngine {
        // Has to report success, or QPainter would refuse to start and no text would arrive.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        // The one drawing call that is kept. The added blank stops the last word of one line from
        // running into the first of the next.
        void drawTextItem(const QPointF &, const QTextItem &item) override { text += item.text() + u' '; }
        Type type() const override { return User; }
        QString text;
    };
    QSize m_size;
    // Mutable because paintEngine() is const by Qt's interface yet has to hand out a pointer
    // through which the painter changes the engine.
    mutable Engine m_engine;
};

// A picture named in a few words shows its whole name under it, in a
// larger font too, wrapped rather than cut; its tooltip has it all.
TEST_F(CustomInstallsFramesTest, AThumbnailsCaptionOfAFewWordsShowsWhole)
{
    CreateForm();
    const QString project = CreateProject(Vehicle(), u"Remote Start"_s, {});
    WritePicture(project + u"Bypass Module Location.jpg"_s, Qt::darkCyan);
    TInstallsBase frame(nullptr);
    QFont font = frame.font();
    // A quarter larger than the default. It is set before the project is loaded, so the strip is
    // measured with the larger font from the start.
    font.setPointSizeF(font.pointSizeF() * 1.25);
    frame.setFont(font);
    frame.resize(1024, 600);
    frame.ShowProject(project);
    frame.show();
    QListWidget *strip = frame.ThumbnailStrip();
    ASSERT_EQ(strip->count(), 1);
    EXPECT_EQ(strip->item(0)->toolTip(), u"Bypass Module Location"_s);
    // As large as the whole strip, so the viewport rendered onto it fits.
    TDrawnText drawn(strip->size());
    // Rendering the viewport instead of the list leaves out the frame and scroll bars and draws
    // the items themselves.
    strip->viewport()->render(&drawn);
    EXPECT_EQ(drawn.Text(), u"Bypass Module Location"_s);
    // The strip shows its row whole.
    EXPECT_LE(strip->visualItemRect(strip->item(0)).bottom(), strip->viewport()->height());
}

// "Add an Image" opens where pictures are: the folder of the last one while
// it exists, else the user's Pictures folder, never the program's folder.
TEST_F(CustomInstallsFramesTest, TheOpenDialogStartsInThePicturesOrTheLastFolder)
{
    CreateForm();
    // Starts with no remembered folder, so the first click has to fall back on Pictures.
    ApplicationServices()->GetSettings()->SetString(u"ImagePath"_s, QString());
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(QDir().mkpath(pictures));
    const QString project = CreateProject(Vehicle(), u"Amp"_s, {});
    TInstallsBase frame(nullptr);
    frame.ShowProject(project);
    // An empty file name is what a cancelled file dialog returns. No description answer is queued
    // either, so a frame that went on to ask for one would fail the test.
    m_chosenFile.clear();
    frame.AddImagePanelClick();
    WritePicture(Camera() + u"IMG_0001.JPG"_s, Qt::darkCyan);
    AddPicture(frame, Camera() + u"IMG_0001.JPG"_s, u"Dash"_s);
    m_chosenFile.clear();
    frame.AddImagePanelClick();
    // The setting still names this folder. The next click shows that a remembered folder is
    // checked for existence before it is used.
    QDir(Camera()).removeRecursively();
    frame.AddImagePanelClick();
    EXPECT_EQ(m_openedIn, (QStringList{pictures + u'/', pictures + u'/', Camera(), pictures + u'/'}));
    EXPECT_NE(m_openedIn.first(), GetAppDir());
    // Removed again because the first test in this file expects no Pictures folder and the home
    // folder in its place.
    QDir(pictures).removeRecursively();
}

// Every column of the file list shows its values whole.
TEST_F(CustomInstallsFramesTest, TheOpenDialogShowsTheDateModifiedWhole)
{
    WritePicture(Camera() + u"IMG_0001.JPG"_s, Qt::red);
    WritePicture(Camera() + u"IMG_0002.JPG"_s, Qt::blue);
    // Builds the real file dialog; the fixture replaces just the function that would run it. It
    // has no parent, so the test owns it.
    std::unique_ptr<QFileDialog> dialog(TInstallsBase::CreateOpenDialog(nullptr, Camera()));
    dialog->show();
    // The name Qt gives the detail view inside its own file dialog. A native dialog would have no
    // such child.
    auto *files = dialog->findChild<QTreeView *>(u"treeView"_s);
    ASSERT_TRUE(files);
    // Qt's file model reads a folder in the background, so the two rows have to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->model()->rowCount(files->rootIndex()) == 2; }));
    QHeaderView *header = files->header();
    ASSERT_EQ(files->model()->headerData(3, Qt::Horizontal).toString(), u"Date Modified"_s);
    // The right edge of the date column is its position plus its width. Once that lies within the
    // viewport the date can be read without scrolling, and the widths are settled enough to
    // measure.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return header->sectionViewportPosition(3) + header->sectionSize(3) <= files->viewport()->width();
    }));
    // Begins at 1, so the name column is not measured here; the others are compared with the width
    // each cell asks for.
    for (int column = 1; column < header->count(); ++column) {
        for (int row = 0; row < 2; ++row) {
            const QModelIndex index = files->model()->index(row, column, files->rootIndex());
            EXPECT_GE(header->sectionSize(column), files->sizeHintForIndex(index).width())
                << column << ": " << index.data().toString().toStdString();
        }
    }
}

// The filters are spelled in lower case while the files end in ".JPG" and ".Png", as cameras and
// other systems write them. On a file system that minds case they still have to be listed.
TEST_F(CustomInstallsFramesTest, TheOpenDialogShowsUpperCaseExtensionsUnderTheirFilter)
{
    WritePicture(Camera() + u"Dash.JPG"_s, Qt::red);
    WritePicture(Camera() + u"Amp.Png"_s, Qt::red, "PNG");
    std::unique_ptr<QFileDialog> dialog(TInstallsBase::CreateOpenDialog(nullptr, Camera()));
    // The order counts as well: the first filter is the one in force when the dialog opens, which
    // is why Dash.JPG alone is awaited first.
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{u"Jpeg Images (*.jpg *.jpeg)"_s, u"Compuser Gif Images (*.gif)"_s,
                           u"Portable Network Graphics (*.png)"_s, u"Windows Bitmaps (*.bmp)"_s,
                           u"All Images (*.jpg *.jpeg *.gif *.png *.bmp)"_s}));
    dialog->show();
    auto *view = dialog->findChild<QListView *>(u"listView"_s);
    ASSERT_TRUE(view);
    // Reads the rows afresh at every poll, since the model fills and filters in the background.
    // Sorting takes the model's own order out of the comparison.
    const auto shown = [view] {
        QStringList names;
        for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
            names << view->model()->index(i, 0, view->rootIndex()).data().toString();
        names.sort();
        return names;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == QStringList{u"Dash.JPG"_s}; }));
    dialog->selectNameFilter(u"All Images (*.jpg *.jpeg *.gif *.png *.bmp)"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == (QStringList{u"Amp.Png"_s, u"Dash.JPG"_s}); }));
}

// Follows the page through its three ways in: the folders of a year, the folders without a year,
// and a project opened directly.
TEST_F(CustomInstallsFramesTest, TheInstallsPageListsTheYearAndOpensAVehicleFolder)
{
    CreateForm();
    CreateProject(Vehicle(), u"Amp"_s, {});
    CreateProject(Installs() + u"Shop Truck"_s, u"Lights"_s, {});
    // The request carries a kind, a folder and a year. A year request leaves the folder empty, and
    // the project request further down passes -1 for the year.
    TInstallCategoriesFrame::ShowOnPage()({TInstallsPageRequest::Kind::Year, {}, 2004});
    auto *page = qobject_cast<TInstallsPage *>(m_form->FindPage(&TInstallsPage::staticMetaObject));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->PageControl()->currentWidget(), page->FoldersPage());
    ASSERT_EQ(page->InstallsModel()->rowCount(), 1);
    // The year is left out of the shown name, as the page already lists one year. The full path
    // sits in a column that is filled but hidden.
    EXPECT_EQ(page->InstallsModel()->item(0, TInstallsPage::NameColumn)->text(), u"Ford F-150 Pickup XLT"_s);
    EXPECT_EQ(page->InstallsModel()->item(0, TInstallsPage::FolderColumn)->text(), Vehicle());
    EXPECT_FALSE(page->InstallsView()->IsColumnVisible(TInstallsPage::FolderColumn));

    page->ShowOtherFolders();
    // The list is replaced, not added to: the 2004 folder is gone and the one without a leading
    // year is there.
    ASSERT_EQ(page->InstallsModel()->rowCount(), 1);
    EXPECT_EQ(page->InstallsModel()->item(0, TInstallsPage::NameColumn)->text(), u"Shop Truck"_s);
    // Taken from the view's own model and not from InstallsModel, because the signal passes on an
    // index as the view knows it.
    const QModelIndex first = page->InstallsView()->View()->model()->index(0, 0);
    // Emitting the signal by hand runs the page's handler without having to find the row's place
    // on the screen.
    emit page->InstallsView()->View()->doubleClicked(first);
    EXPECT_EQ(page->PageControl()->currentWidget(), page->ViewPage());
    EXPECT_EQ(page->InstallFrame()->CurrentFolder(), Installs() + u"Shop Truck/"_s);
    EXPECT_EQ(PanelTitles(*page->InstallFrame()), QStringList{u"Lights"_s});

    // The same page is used again and changes straight from one vehicle's list to a project of
    // another.
    TInstallCategoriesFrame::ShowOnPage()({TInstallsPageRequest::Kind::Project, Vehicle() + u"Amp/"_s, -1});
    EXPECT_TRUE(page->InstallFrame()->IsViewing());
    EXPECT_EQ(page->InstallFrame()->CurrentFolder(), Vehicle() + u"Amp/"_s);
}

TEST_F(CustomInstallsFramesTest, ThePageSelectsTheProjectNodeAndClosesWhenItsLastProjectIsDeleted)
{
    CreateForm();
    const QString project = CreateProject(Vehicle(), u"Amp"_s, {});
    TInstallCategoriesFrame *tree = InstallCategoriesFrame();
    ASSERT_TRUE(tree);
    tree->GroupActivated();
    // Filling the tree may leave a node selected. Clearing it makes sure that the selection found
    // below came from the request.
    tree->CategoryTree()->ClearSelection();
    TInstallCategoriesFrame::ShowOnPage()({TInstallsPageRequest::Kind::Project, project, -1});
    auto *page = qobject_cast<TInstallsPage *>(m_form->FindPage(&TInstallsPage::staticMetaObject));
    ASSERT_TRUE(page);
    ASSERT_TRUE(tree->CategoryTree()->SelectedItem());
    EXPECT_EQ(tree->CategoryTree()->SelectedItem()->text(0), u"Amp"_s);

    // The fixture answers Yes to the question. Amp is the vehicle's last project, so the vehicle's
    // node leaves the tree with it.
    page->InstallFrame()->DeleteInstallPanelClick();
    EXPECT_EQ(tree->CategoryTree()->topLevelItemCount(), 0);
    // The page closes through the event loop and not within the click, so its end is waited for;
    // page and its frame must not be used past this point.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_form->FindPage(&TInstallsPage::staticMetaObject); }));
}

// Notes, at every paint of an installs page's panel, a panel placed over
// the one above it: what the screen shows then, though a later re-layout
// puts them right (a window composed with a web view may keep showing it).
class PanelPaintWatch : public QObject {
public:
    QStringList Overlaps;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every event of the program passes here, so the cheap test comes first.
        if (event->type() != QEvent::Paint)
            return false;
        auto *painted = qobject_cast<FlowPanel *>(watched);
        QWidget *holder = painted ? painted->parentWidget() : nullptr;
        // The panel's parent must hold an ImageNamePanel, which singles out the column of a viewed
        // project and leaves other flow panels alone.
        if (!holder || !holder->layout() || !holder->findChild<FlowPanel *>(u"ImageNamePanel"_s))
            return false;
        QWidget *above = nullptr;
        for (int i = 0; i < holder->layout()->count(); ++i) {
            QWidget *panel = holder->layout()->itemAt(i)->widget();
            // Hidden panels keep an old geometry that says nothing about the screen. They are
            // passed over and do not count as the panel above.
            if (!qobject_cast<FlowPanel *>(panel) || panel->isHidden())
                continue;
            const QString overlap = u"%1 at %2 over %3 to %4"_s.arg(panel->objectName())
                                        .arg(panel->geometry().top())
                                        .arg(above ? above->objectName() : QString())
                                        .arg(above ? above->geometry().bottom() : 0);
            // Qt's bottom() is the last row inside, top plus height less one. A panel at 0 and 40
            // high ends at 39, so the next may start at 40 but not at 39. A repeated paint of the
            // same overlap is noted once.
            if (above && panel->geometry().top() <= above->geometry().bottom() && !Overlaps.contains(overlap))
                Overlaps << overlap;
            above = panel;
        }
        // The event is let through in every case; the watch looks on and does not change what is
        // painted.
        return false;
    }
};

// On the first opening of a project whose descriptions run to three lines
// and whose picture has a long name, the panels stand one under the other,
// each as high as its text needs at the column's width: none is drawn over
// another, not even in the first paint.
TEST_F(CustomInstallsFramesTest, ThePanelsStackWithoutOverlapOnTheFirstOpening)
{
    CreateForm();
    m_form->show();
    // The window has to be on the screen before the page opens, or its first paint would come from
    // showing the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
    PanelPaintWatch watch;
    // Installed before the request that builds the page and taken off before the result is read.
    qApp->installEventFilter(&watch);
    const QString project = CreateProject(Vehicle(), u"Remote Start"_s,
                                          u"Two-way remote start with the bypass module behind the driver's kick panel"_s);
    WritePicture(project + u"Bypass Module (edit 2).JPG"_s, Qt::darkCyan);
    {
        QFile description(project + u"Bypass Module (edit 2).JPG.txt"_s);
        ASSERT_TRUE(description.open(QIODevice::WriteOnly));
        description.write("The bypass module sits behind the steering column, wired to the ignition harness and "
                          "the transponder ring, and it learns the key on the first start (edit 2).");
    }
    TInstallCategoriesFrame::ShowOnPage()({TInstallsPageRequest::Kind::Project, project, -1});
    auto *page = qobject_cast<TInstallsPage *>(m_form->FindPage(&TInstallsPage::staticMetaObject));
    ASSERT_TRUE(page);
    TInstallsBase *frame = page->InstallFrame();
    ASSERT_TRUE(frame->IsViewing());
    ASSERT_EQ(frame->ImageNamePanel()->Title(), u"Bypass Module (edit 2)"_s);
    // Listed from top to bottom; the check below compares each panel with the one before it in
    // this list.
    const QList<FlowPanel *> panels = {frame->ProjectNamePanel(), frame->ImageNamePanel(), frame->AddImagePanel(),
                                       frame->RemoveImagePanel(), frame->DeleteInstallPanel()};
    // Returns false at the first panel that is wrong and leaves the reason in the string, which
    // the waiting test prints if time runs out.
    const auto laidOut = [&panels](QString *why) {
        for (qsizetype i = 0; i < panels.size(); ++i) {
            FlowPanel *panel = panels[i];
            if (!panel->isVisible())
                return (*why = panel->objectName() + u" hidden"_s), false;
            QLayout *layout = panel->layout();
            // A panel with wrapped text needs more height the narrower it is, so the layout is
            // asked for the height at the present width. The plain size hint serves layouts whose
            // height does not depend on it.
            const int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(panel->width())
                                                           : layout->totalSizeHint().height();
            if (panel->height() < needed)
                return (*why = u"%1 %2 high, needs %3"_s.arg(panel->objectName()).arg(panel->height()).arg(needed)),
                       false;
            if (i > 0 && panel->geometry().top() <= panels[i - 1]->geometry().bottom())
                return (*why = u"%1 at %2 over %3 to %4"_s.arg(panel->objectName())
                                   .arg(panel->geometry().top())
                                   .arg(panels[i - 1]->objectName())
                                   .arg(panels[i - 1]->geometry().bottom())),
                       false;
        }
        return true;
    };
    QString why;
    // The final layout may take some turns of the event loop and has two seconds. The overlaps
    // noted meanwhile are judged separately below, so a late repair does not hide a bad first
    // paint.
    ASSERT_TRUE(QTest::qWaitFor([&] { return laidOut(&why); }, 2000)) << why.toStdString();
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(watch.Overlaps, QStringList()) << "drawn one over another";
}

// One click on a project's node in My Installs opens the project, and its
// picture paints as it was taken: the look judges glyphs, not photographs,
// which it would lighten (and spend seconds measuring at every paint, so
// that the click seemed to do nothing until a second one).
TEST_F(CustomInstallsFramesTest, OneClickOnAProjectNodeShowsItsPictureAsItWasTaken)
{
    CreateForm();
    m_form->resize(1000, 700);
    m_form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
    const QString project = CreateProject(Vehicle(), u"Remote Start"_s, {});
    m_form->SetActiveNavigationGroup(u"InstallsGroup"_s);
    TInstallCategoriesFrame *categories = InstallCategoriesFrame();
    ASSERT_TRUE(categories);
    TCategoryTree *tree = categories->CategoryTree();
    // One top node, the vehicle. The project lies below it, which is why the search that follows
    // is recursive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->isVisible() && tree->topLevelItemCount() == 1; }));
    const QList<QTreeWidgetItem *> nodes = tree->findItems(u"Remote Start"_s, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(nodes.size(), 1);
    tree->scrollToItem(nodes.first());
    // The rectangle is in the viewport's coordinates, so the click goes to the viewport and not to
    // the tree.
    const QRect row = tree->visualItemRect(nodes.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 30, row.center().y()));
    // Looked up without waiting: one click has to have opened the page by the time it returns. The
    // project's contents may still take a moment.
    auto *page = qobject_cast<TInstallsPage *>(m_form->FindPage(&TInstallsPage::staticMetaObject));
    ASSERT_TRUE(page);
    TInstallsBase *frame = page->InstallFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->IsViewing() && frame->CurrentFolder() == project; }));

    // A photograph of little contrast with the ground round it: one the
    // look would have lightened until it stood out.
    TInstallImage *image = frame->FullImage();
    // With no picture yet, the middle of the image area shows the plain ground.
    const QColor ground = image->grab().toImage().pixelColor(image->width() / 2, image->height() / 2);
    // Stays close to the ground in either look: a dark ground gets a photo a quarter brighter, a
    // light one a photo slightly darker.
    const QColor photo = ground.lightness() < 128 ? ground.lighter(125) : ground.darker(115);
    {
        QDir().mkpath(Camera());
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(photo);
        // PNG keeps the colour exactly where JPEG might shift it, and a picture of one colour has
        // the same middle pixel at whatever size it is shown.
        ASSERT_TRUE(picture.save(Camera() + u"IMG_0002.PNG"_s));
    }
    AddPicture(*frame, Camera() + u"IMG_0002.PNG"_s, u"Bypass Module"_s);
    ASSERT_FALSE(image->Picture().isNull());
    const QImage shown = image->grab().toImage();
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // Allows three steps in each colour channel, so small rounding passes but a lightened picture
    // does not.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
    EXPECT_TRUE(near(centre.red(), photo.red()) && near(centre.green(), photo.green()) && near(centre.blue(), photo.blue()))
        << "shown " << centre.name().toStdString() << ", taken " << photo.name().toStdString() << " on "
        << ground.name().toStdString();
}

// Make and model are changed on the current vehicle itself, giving a title that would climb out of
// the installs folder if it were used as a path.
TEST_F(CustomInstallsFramesTest, AVehicleTitleWithSlashesAndDotsGivesOneFolderInsideTheInstalls)
{
    CreateForm();
    BrowserState()->ShowVehicle(101);
    kxVehicle2 *vehicle = BrowserState()->GetCurrentVehicle();
    vehicle->GetMake()->Make = u"../AC/DC"_s;
    vehicle->GetModel()->Model = u".."_s;
    TInstallsInfoSheet sheet;
    sheet.ShowNode(TInfoNode{TInfoNodeKind::MyInstalls, nullptr, {u"My Installs"_s}, {}});
    Answer(u"Amp"_s);
    sheet.InstallsFrame()->CreateProjectLinkClick();
    const QStringList folders = QDir(Installs()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Slashes turn into dashes, so "../AC/DC" becomes "..-AC-DC". The model's ".." may stay,
    // because between other words it is part of a name and not a step upwards.
    EXPECT_EQ(folders, QStringList{u"2004 ..-AC-DC .. Pickup XLT"_s});
    EXPECT_TRUE(QFileInfo(Installs() + folders.value(0) + u"/Amp/project_description.txt"_s).isFile());
    // Looks in the folder above as well: no project folder was made outside the installs.
    EXPECT_EQ(QDir(m_installs.path() + u"/.."_s).entryList({u"Amp"_s}, QDir::Dirs), QStringList());
}

} // namespace
} // namespace korv::test
