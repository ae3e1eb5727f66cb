/*
 * Exercises the data module from construction to release, the folders it derives, one colour rule
 * and the defaults of a page inside the main window. The tests that need a data module make their
 * own, call its getters, and look for the effect in the models, on disk or in the registry.
 * Registry, environment variables and folders belong to the whole process, so a change made in one
 * test is still there in the next unless it is undone. The last test instead builds a real window
 * and drives a line edit through the window's actions, which need a refresh by UpdateActions()
 * before they are looked at or triggered.
 */
#include "MainWindowTestPages.h"
#include "QStringPrinter.h"
#include "TestEnvironment.h"

#include "Registry.h"
#include "uDataFolders.h"
#include "uProgramTitle.h"
#include "WindowsFacts.h"
#include "BrowserUi.h"
#include "dmApplication.h"
#include "kxAttributeStructure.h"
#include "kxVehicleList.h"
#include "kxMessageDispatcher.h"
#include "qelHistory.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uBrowserState.h"
#include "uPromptOverrides.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {
namespace {

// Follows one data module through its life: ApplicationData() gives the living one and is null
// once it has been freed. Equal pointers from two calls of a getter show that it hands out one
// object and does not make a new one each time.
TEST(ApplicationDataTest, OwnsItsObjectsAndWritesTheSettingsBackWhenFreed)
{
    // On the heap, so that reset() can end its life in the middle of the test.
    auto data = std::make_unique<TApplicationData>();
    EXPECT_EQ(ApplicationData(), data.get());
    EXPECT_EQ(data->GetSettings(), data->GetSettings());
    EXPECT_EQ(data->GetSettings()->KeyPath(), "Software\\Quellton, Inc.\\KORV\\");
    EXPECT_EQ(data->GetRankSettings()->KeyPath(), "Software\\Quellton, Inc.\\KORV\\Rank\\");
    EXPECT_EQ(data->GetPromptOverrides()->RegistryKey(), "Software\\Quellton, Inc.\\KORV\\");
    EXPECT_EQ(data->GetHistory(), data->GetHistory());
    EXPECT_EQ(data->GetMessageDispatcher(), data->GetMessageDispatcher());
    EXPECT_EQ(ProgramTitle(), "KORV");
    EXPECT_EQ(MenuText(ProgramShortTitle()), "KORV");

    // One value goes to each of the two settings objects, as they have separate key paths and both
    // must be written back.
    data->GetSettings()->SetString("LastUser", "shop");
    data->GetRankSettings()->SetInteger("Audio", 3);
    // The values are read back only after this, through a TRegistry of the test's own, so they
    // can't come from the memory of the settings objects.
    data.reset();
    EXPECT_EQ(ApplicationData(), nullptr);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("Software\\Quellton, Inc.\\KORV"));
    EXPECT_EQ(registry.ReadString("LastUser"), "shop");
    // The key opened above is still the current one, so the path starts with a backslash to be
    // taken from the root and not from below that key.
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Quellton, Inc.\\KORV\\Rank"));
    EXPECT_EQ(registry.ReadInteger("Audio"), 3);
}

TEST(ApplicationDataTest, VehicleModelsAreMadeOnFirstUseWithTheSessionManager)
{
    // The attribute structure is the browser state's, which the data module
    // makes when the browser is there.
    RegisterBrowserStateUi();
    TApplicationData data;
    TkxVehicleList *vehicles = data.GetVehicleList();
    EXPECT_EQ(data.GetVehicleList(), vehicles);
    EXPECT_EQ(vehicles->GetSessionManager(), data.GetSessionManager());
    EXPECT_EQ(vehicles->GetMakes()->GetSessionManager(), data.GetSessionManager());
    EXPECT_EQ(vehicles->GetMakes()->GetCount(), 0);

    // The result is dereferenced without a check, so this relies on the browser state having been
    // registered before the data module was made.
    TBrowserState &state = *BrowserState(data.GetContext());
    TkxAttributeStructure *structure = state.GetAttributeStructure();
    EXPECT_EQ(state.GetAttributeStructure(), structure);
    EXPECT_EQ(structure->GetSessionManager(), data.GetSessionManager());
    EXPECT_EQ(structure->AttributeTypes()->GetCount(), 0);
    // Stops the test here if the count is wrong, as Items(0) below needs an entry. The root
    // category is there although no attribute has been loaded.
    ASSERT_EQ(structure->Categories()->GetCount(), 1);
    const TkxAttributeCategory *root = structure->Categories()->Items(0);
    EXPECT_EQ(root->Category, "Vehicle Information");
    EXPECT_EQ(root->CategoryId, 0);
    EXPECT_EQ(root->GetSessionManager(), data.GetSessionManager());
    // Counts can't be negative, so a sum of 0 proves that all three lists are empty.
    EXPECT_EQ(root->Categories()->GetCount() + root->Groups()->GetCount() + root->Attributes()->GetCount(), 0);
    EXPECT_EQ(structure->Categories()->CountAttributes(), 0);
}

// The environment changes between the calls, so DataFolder() must work out its answer anew each
// time; a result kept from the first call would fail the later checks.
TEST(ApplicationDataTest, DataFolderFallsBackFromLocalToRoamingToProgramFolder)
{
    // Held for setting the environment back at the end.
    const QString data = Folders().data;
    const QString config = Folders().config;
    EXPECT_EQ(DataFolder(), data + "/Quellton, Inc./KORV/");
    EXPECT_TRUE(QDir(data + "/Quellton, Inc./KORV").exists());

    qputenv("XDG_DATA_HOME", QFile::encodeName(Folders().root + "/missing-data"));
    EXPECT_EQ(DataFolder(), config + "/Quellton, Inc./KORV/");

    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Folders().root + "/missing-config"));
    EXPECT_EQ(DataFolder(), GetAppDir());
    // Falling back must not create the folder that was found missing.
    EXPECT_FALSE(QDir(Folders().root + "/missing-data").exists());

    // The variables outlive the test, and later tests in this process would otherwise look for
    // their data in folders that don't exist.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
}

TEST(ApplicationDataTest, FoldersInTheDataFolderAndTheirSettings)
{
    TApplicationData data;
    const QString dataFolder = DataFolder();
    // Pair deduction turns the literals into plain const char pointers, so the four pairs have one
    // type although the names differ in length.
    for (const auto &[folder, name] : {std::pair{CacheFolder(), "Cache/"},
                                       std::pair{PrintingFolder(), "Printing/"},
                                       std::pair{GridLayoutFolder(), "GridViews/"},
                                       std::pair{StructureFolder(), "Structure/"}}) {
        EXPECT_EQ(folder, dataFolder + name);
        EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
    }

    // Custom installs: the documents folder, created (the user's alone) on
    // an account that lacks it; the program folder only when it cannot be.
    const QString documents = GetShellFolder(ShellFolderKind::Personal);
    // A guard for the next line, which deletes this folder with its contents: the test stops
    // unless the path lies below the test's own root.
    ASSERT_TRUE(documents.startsWith(Folders().root)) << documents.toStdString();
    QDir(documents).removeRecursively();
    EXPECT_EQ(data.GetInstallsFolder(), documents + "Custom Installs/");
    EXPECT_TRUE(QDir(documents + "Custom Installs").exists());
    // Qt keeps the group's permission bits in 0x0070 and the others' in 0x0007. A folder with
    // 0x7700 gives 0 under the mask, one with 0x7755 gives 0x0055 and fails.
    EXPECT_EQ(QFileInfo(documents).permissions().toInt() & 0x0077, 0) << "group and others have no access";
    QDir(documents).removeRecursively();
    {
        // A plain file in the folder's place keeps the folder from being created. cleanPath()
        // drops the trailing slash, which a file name can't have.
        QFile blocker(QDir::cleanPath(documents));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(data.GetInstallsFolder(), GetAppDir() + "Custom Installs/");
    QDir(GetAppDir() + "Custom Installs").removeRecursively();
    // The blocking file must go, or the documents folder could not be made again by later tests.
    QFile::remove(QDir::cleanPath(documents));
    // Set without a trailing slash; the getter adds it.
    data.GetSettings()->SetString("InstallsPath", Folders().root + "/installs");
    EXPECT_EQ(data.GetInstallsFolder(), Folders().root + "/installs/");

    // The common folder: the data folder unless set; below "Program Files"
    // only where programs' folders are writable (before Vista).
    EXPECT_EQ(data.GetCommonFolder(), dataFolder);
    data.GetSettings()->SetString("CommonFolder", "/opt/Program Files/Shared/");
    EXPECT_EQ(data.GetCommonFolder(), dataFolder);
    // Windows before Vista has a major version below 6.
    struct XP : TWindowsFacts {
        int MajorVersion() const override { return 5; }
    };
    {
        ScopedWindowsFacts scoped(std::make_unique<XP>());
        EXPECT_EQ(data.GetCommonFolder(), "/opt/Program Files/Shared/");
    }
    // A path outside "Program Files" is taken under the ordinary facts too. It gains a slash but
    // is not created.
    data.GetSettings()->SetString("CommonFolder", Folders().root + "/shared");
    EXPECT_EQ(data.GetCommonFolder(), Folders().root + "/shared/");
    EXPECT_FALSE(QDir(Folders().root + "/shared").exists());

    EXPECT_EQ(CommonFilesFolder(),
              GetProgramFilesDir() + "Common Files/Solvane Technologies, Inc./");
}

TEST(ApplicationDataTest, AccentColour)
{
    const QColor office2003(0x00, 0x3D, 0xB2);
    const QColor painter(Qt::blue);
    using K = TLookAndFeelKind;
    // The first row gives the fixed colour, and each later row differs from it in one column. Only
    // the change of skin to "Office2007Blue" keeps that colour; any other change leads to the
    // painter's.
    const struct {
        bool themes;
        K kind;
        bool scheme;
        const char *skin;
        QColor expected;
    } cases[] = {
        {true, K::lfOffice11, true, "", office2003},
        {true, K::lfOffice11, true, "Office2007Blue", office2003},
        {true, K::lfOffice11, true, "Office2010Blue", painter},
        {false, K::lfOffice11, true, "", painter},
        {true, K::lfOffice11, false, "", painter},
        {true, K::lfStandard, true, "", painter},
        {true, K::lfUltraFlat, true, "", painter},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TApplicationData::AccentColorFor(c.themes, c.kind, c.scheme, c.skin, painter), c.expected) << c.skin;
}

// A page that overrides nothing, and the window's routing of its commands.
TEST(BasePageTest, DefaultsAndTheRoutingOfEditCommands)
{
    ScopedTestPageTable table;
    // Answers any task dialog with a default result, so that none waits for a user.
    ScopedTaskDialogAnswerer answerer([](const TaskDialog &) { return std::optional<TaskDialogResult>(TaskDialogResult()); });
    TMainForm form;
    form.ShowPage<TFirstPage>();
    TBasePage *page = form.GetActivePage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->CanPrint());
    EXPECT_FALSE(page->CanRefresh());
    EXPECT_FALSE(page->CanSearch());
    // The qualified calls bypass virtual dispatch and so test the base class's own answers,
    // whatever the page's class overrides.
    EXPECT_TRUE(page->TBasePage::CanClose());
    EXPECT_TRUE(page->TBasePage::CanActivate());
    EXPECT_TRUE(page->TBasePage::CanDeactivate());

    auto *edit = new QLineEdit(QStringLiteral("Front && door"), page);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(edit);
    form.show();
    QApplication::setActiveWindow(&form);
    edit->setFocus();
    edit->selectAll();
    QCoreApplication::processEvents();
    // The edit commands depend on the focus, so without it the checks below would say nothing
    // about routing.
    ASSERT_EQ(QApplication::focusWidget(), edit);
    form.UpdateActions();
    EXPECT_FALSE(form.Action("PrintAction")->isEnabled());
    EXPECT_FALSE(form.Action("RefreshAction")->isEnabled());
    EXPECT_FALSE(form.Action("SearchAction")->isEnabled());
    EXPECT_TRUE(form.Action("CopyAction")->isEnabled());
    EXPECT_TRUE(form.Action("CutAction")->isEnabled());
    // Without the translate panel nothing is offered for translation.
    EXPECT_FALSE(page->CanTranslate());

    // The page's command runs once: a paste is not inserted twice.
    QGuiApplication::clipboard()->setText(QStringLiteral("door"));
    // Refreshed after the clipboard has changed, because trigger() does nothing on a disabled
    // action.
    form.UpdateActions();
    form.Action("PasteAction")->trigger();
    // The whole text was selected, so one paste replaces it. A second run would insert at the
    // cursor and give "doordoor".
    EXPECT_EQ(edit->text(), "door");
    form.UpdateActions();
    form.Action("UndoAction")->trigger();
    EXPECT_EQ(edit->text(), "Front && door");
}

} // namespace
} // namespace korv::test
