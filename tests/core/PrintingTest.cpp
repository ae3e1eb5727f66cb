/*
 * Tests how printing settings survive a program run and what reports look like on paper.
 * Constructing TApplicationData loads the printer options, then the print styles, then the report
 * explorer's options, and destroying it saves them. Most fixture tests therefore prepare the
 * registry or the styles file first, then create the object, and many check the stores again once
 * its scope ends. Dialogs, printers and the preview window are replaced through process-wide
 * seams, which the fixture sets before a test and puts back after it. Output is judged by PDF
 * text, by laid-out lines or by counting inked pixels.
 */
#include "QStringPrinter.h"
#include "PdfText.h"
#include "TestEnvironment.h"

#include "Registry.h"
#include "dmApplication.h"
#include "qelSettings.h"
#include "uDataFolders.h"
#include "widgets/DataGrid.h"
#include "widgets/DesktopAlert.h"
#include "widgets/PrintStyle.h"
#include "widgets/PrintingSystem.h"
#include "widgets/ReportLink.h"
#include "widgets/TaskDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <memory>
#include <optional>
#include <tuple>

namespace korv::test {
namespace {

// The load accepts this value in another letter case, while the shutdown stores it in exactly this
// spelling, so the checks on the stored value compare exactly.
const QString Revision = QStringLiteral("{C1AB965A-2937-4EC5-81BE-F1985AD187C0}");
// The other key paths are built on this one, so deleting this key in ResetStore clears them too.
// The closing backslash lets a subkey name be appended directly, as in LinksPath + "Installs\\".
const QString ProgramPath = QStringLiteral("\\Software\\Quellton, Inc.\\KORV\\");
const QString PrinterPath = ProgramPath + QStringLiteral("Printing\\Printer\\");
const QString EnginePath = ProgramPath + QStringLiteral("Printing\\Engine\\");
const QString ExplorerPath = ProgramPath + QStringLiteral("Printing\\Explorer\\");
const QString LinksPath = ProgramPath + QStringLiteral("Printing\\Links\\");

// The text holds two CR LF pairs and so prints as three lines. It is compared character for
// character with the page footer, so a changed space or line break fails the tests.
const QString Disclaimer = QStringLiteral(
    "Note: Quellton, Inc. makes no representation or warranty with respect to the above information including its "
    "accuracy, completeness,\r\n"
    "or its freedom from third parties' proprietary rights. Quellton, Inc. disclaims all liability or responsibility "
    "for errors or omissions therein\r\n"
    "or any decision made by the recipient in reliance thereon. The installer must verify any circuitry with the "
    "proper test equipment prior to installation.");

// Some tests put a folder, a pipe or an oversized file at this path to make loading or saving
// fail.
QString StylesFile()
{
    return PrintingFolder() + QStringLiteral("PrintStyles2.dat");
}

// A styles file whose default style has a left margin of 750.
QByteArray StoredStyles()
{
    // The data comes from the manager's own writer, so it follows the format that the manager
    // reads. The margin of 750 differs from the default of 500, which lets a test tell loaded
    // styles from default ones.
    TPrintStyleManager manager;
    manager.AddStyle(QStringLiteral("Default"))->Page().MarginLeft = 750;
    return manager.SaveToData();
}

// What is kept of a message box after it has been answered: the icon tells an error from a notice,
// the text is its content.
struct Message {
    TaskDialogIcon icon;
    QString text;
};

// Starts every test from an empty program key and printing folder, with two
// installed printers, and records the message boxes instead of showing them.
class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed answer keeps the tests independent of the network.
        ApplicationDataSeams().CheckInternetConnection = [] { return true; };
        PrintingSeams().InstalledPrinters = [] { return QStringList{"Shop Laser", "Office Inkjet"}; };
        // The member is read at the time of the call, so a test can take the default printer away
        // halfway by clearing m_defaultPrinter.
        PrintingSeams().DefaultPrinter = [this] { return m_defaultPrinter; };
        // While this object exists, dialogs are answered with OK at once, so a test does not wait
        // for a user. The callback writes to m_messages, and TearDown therefore drops it while the
        // fixture's members still exist.
        m_answerer = std::make_unique<ScopedTaskDialogAnswerer>([this](const TaskDialog &dialog) {
            m_messages.push_back({dialog.MainIcon(), dialog.Content()});
            return std::optional<TaskDialogResult>(TaskDialogResult{mrOk});
        });
        // Must come before a test creates TApplicationData, because its constructor already reads
        // the stores.
        ResetStore();
    }

    void TearDown() override
    {
        m_answerer.reset();
        // Assigning fresh seams drops the lambdas that tests have installed. Those capture locals
        // of the test body by reference and must not be called once the body has ended.
        PrintingSeams() = TPrintingSeams();
        ApplicationDataSeams() = TApplicationDataSeams();
    }

    static void ResetStore()
    {
        TRegistry reg;
        reg.DeleteKey(ProgramPath);
        // This removes a file or a pipe but not a folder, so a test that puts a folder at this
        // path has to delete it itself.
        QFile::remove(StylesFile());
    }

    // The type of the variant decides the type in the registry: an int is stored as an integer,
    // anything else as a string. Tests use this to store a value of the wrong type, such as 7 for
    // RootFolder or "wide" for MarginLeft.
    static void WriteValue(const QString &key, const QString &name, const QVariant &value)
    {
        TRegistry reg;
        // A failed ASSERT leaves only this helper, not the test that called it. It also requires
        // the helper to return void.
        ASSERT_TRUE(reg.OpenKey(key, true));
        if (value.typeId() == QMetaType::Int)
            reg.WriteInteger(name, value.toInt());
        else
            reg.WriteString(name, value.toString());
    }

    // Stored settings of an earlier run: printer options, styles, explorer.
    static void StoreEarlierRun(const QString &revision)
    {
        // A null string leaves the value out altogether, which stands for a store without a
        // revision. An empty but non-null string would be written.
        if (!revision.isNull())
            WriteValue(ProgramPath, "PrinterRevision", revision);
        WriteValue(PrinterPath, "PrinterName", "Office Inkjet");
        WriteValue(PrinterPath, "Copies", 3);
        WriteValue(ExplorerPath, "RootFolder", "/srv/reports/");
        // Opening a file for writing does not create its folder, so the folder has to be made
        // first.
        ASSERT_TRUE(QDir().mkpath(PrintingFolder()));
        QFile file(StylesFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The data is flushed when the file object closes at the end of this function, before the
        // caller creates TApplicationData.
        file.write(StoredStyles());
    }

    QString m_defaultPrinter = QStringLiteral("Shop Laser");
    // Grows with each dialog shown. Tests that start the program more than once clear it before
    // the start they want to measure.
    std::vector<Message> m_messages;
    std::unique_ptr<ScopedTaskDialogAnswerer> m_answerer;
};

TEST_F(PrintingTest, StoredRevisionDecidesWhetherThePrintingSettingsLoad)
{
    // The second case shows that the revision is compared without regard to case. The last one
    // shows that a request for the defaults wins over a matching revision and, unlike another
    // revision, gives no message.
    const struct {
        const char *name;
        QString revision;
        bool restoreDefaults;
        bool loads;
        bool resetMessage;
    } cases[] = {
        {"no revision stored", QString(), false, true, false},
        {"this revision in other case", Revision.toLower(), false, true, false},
        {"another revision", "{00000000-0000-0000-0000-000000000000}", false, false, true},
        {"defaults restored", Revision, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The shutdown in the previous round stored the current revision and settings, which would
        // otherwise leak into this case.
        ResetStore();
        StoreEarlierRun(c.revision);
        if (c.restoreDefaults)
            WriteValue(ProgramPath, "RestoreDefaults", 1);
        m_messages.clear();

        // Held by pointer so that the shutdown can be run in the middle of the round and its
        // result checked.
        auto data = std::make_unique<TApplicationData>();
        ASSERT_TRUE(data->DataSettingsLoaded());
        if (!c.loads) {
            // Stored styles bring their own fonts.
            EXPECT_EQ(data->DefaultPrintStyle()->PageHeader().Font.family(), "Arial");
            EXPECT_EQ(data->DefaultPrintStyle()->PageFooter().Font.family(), "Arial");
        }
        // The expected values come in pairs, stored or default: 3 copies or 1, a left margin of
        // 750 or 500. No stored value equals its default, so a skipped load cannot pass for a
        // successful one.
        EXPECT_EQ(data->GetComponentPrinter()->Copies(), c.loads ? 3 : 1);
        EXPECT_EQ(data->GetComponentPrinter()->CurrentPrinter(), c.loads ? "Office Inkjet" : "");
        EXPECT_EQ(data->DefaultPrintStyle()->Page().MarginLeft, c.loads ? 750 : 500);
        // The engine gets its registry path only when the settings load; otherwise the path stays
        // empty.
        EXPECT_EQ(data->GetPrintEngine()->RegistryPath(), c.loads ? EnginePath : "");
        EXPECT_EQ(data->GetPrintExplorer()->RootFolder(),
                  c.loads ? "/srv/reports/" : ReportExplorerRoot());
        ASSERT_EQ(m_messages.size(), c.resetMessage ? 1u : 0u);
        if (c.resetMessage) {
            EXPECT_EQ(m_messages[0].icon, TaskDialogIcon::Information);
            EXPECT_EQ(m_messages[0].text,
                      "Your printer settings have been reset to reflect changes to print outs and reports.");
        }
        data.reset();
        // The shutdown stores this program's revision in every case.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(ProgramPath));
        EXPECT_EQ(reg.ReadString("PrinterRevision"), Revision);
    }
}

TEST_F(PrintingTest, ShutdownSavesOptionsStylesAndRevision)
{
    {
        // The inner scope ends the object's life, and with it runs the save that the rest of the
        // test examines.
        TApplicationData data;
        data.DefaultPrintStyle()->Page().MarginTop = 640;
        data.DefaultPrintStyle()->PageHeader().LeftText = "Shop copy";
        data.GetComponentPrinter()->SelectPrinter("Shop Laser");
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(ProgramPath));
    EXPECT_EQ(reg.ReadString("PrinterRevision"), Revision);
    ASSERT_TRUE(reg.OpenKeyReadOnly(PrinterPath));
    EXPECT_EQ(reg.ReadString("PrinterName"), "Shop Laser");
    // The copies and the explorer's root folder were not touched, so this shows that defaults are
    // written out as well as changed values.
    EXPECT_EQ(reg.ReadInteger("Copies"), 1);
    ASSERT_TRUE(reg.OpenKeyReadOnly(ExplorerPath));
    EXPECT_EQ(reg.ReadString("RootFolder"), ReportExplorerRoot());
    // The file alone in the folder: no temporary file is left behind.
    EXPECT_EQ(QDir(PrintingFolder()).entryList(QDir::Files), QStringList{"PrintStyles2.dat"});

    // A second start on the same stores proves that what was written can be read back, and without
    // a message.
    TApplicationData next;
    EXPECT_EQ(next.DefaultPrintStyle()->Page().MarginTop, 640);
    EXPECT_EQ(next.DefaultPrintStyle()->PageHeader().LeftText, "Shop copy");
    EXPECT_EQ(next.GetComponentPrinter()->CurrentPrinter(), "Shop Laser");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PrintingTest, FailedStylesSaveRaisesAndStoresNoRevision)
{
    TApplicationData data;
    // A folder where the file belongs: the file cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(StylesFile()));
    // The folder appeared after the styles had loaded, so the save treats it as an error. A folder
    // already found at the start is left alone without one, as
    // AnUnusableStylesFileGivesTheDefaultStylesAndOneWord shows.
    EXPECT_THROW(data.SavePrintingSettings(), EPrintingError);
    // Saving the general settings afterwards must not bring the revision in by another way,
    // because it would mark an incomplete save as complete.
    data.GetSettings()->Save();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(ProgramPath));
    EXPECT_FALSE(reg.ValueExists("PrinterRevision"));
    // Done while data still exists, so that its shutdown finds no folder in the way, and neither
    // does the next test.
    QDir(StylesFile()).removeRecursively();
}

TEST_F(PrintingTest, UnreadableSettingsShowTheErrorAndKeepWhatLoadedBefore)
{
    const struct {
        const char *name;
        std::function<void()> damage;
        // Only the start of the message is compared; the detail that follows the last colon is
        // left open.
        QString messageStart;
        bool stylesLoaded;
    } cases[] = {
        {"explorer value of the wrong type",
         [] { WriteValue(ExplorerPath, "RootFolder", 7); },
         "There was an error loading your printer settings:\nEPrintingError: The report explorer's options cannot "
         "be read from the registry: ",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ResetStore();
        StoreEarlierRun(Revision);
        // Runs after the sound settings are stored, so it replaces a single value and the rest
        // stays readable.
        c.damage();
        m_messages.clear();

        TApplicationData data;
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].icon, TaskDialogIcon::Error);
        EXPECT_TRUE(m_messages[0].text.startsWith(c.messageStart)) << m_messages[0].text.toStdString();
        // Loaded before the error.
        EXPECT_EQ(data.GetComponentPrinter()->Copies(), 3);
        // The styles are read between the printer options and the explorer's options, so an error
        // in the explorer's key comes too late to affect them.
        EXPECT_EQ(data.DefaultPrintStyle()->Page().MarginLeft, c.stylesLoaded ? 750 : 500);
        // Not loaded after it.
        EXPECT_EQ(data.GetPrintExplorer()->RootFolder(), ReportExplorerRoot());
    }
}

// A styles file that cannot be used does not hold up the start: the default
// styles are used, the user is told once in words, and the other stores
// load. A damaged file is replaced at shutdown; what is no file is left.
TEST_F(PrintingTest, AnUnusableStylesFileGivesTheDefaultStylesAndOneWord)
{
    const struct {
        const char *name;
        std::function<void()> damage;
        QString reason;
        bool replaced;
    } cases[] = {
        {"damaged",
         [] {
             // Valid JSON that breaks off inside a string, as a half-written file would.
             QFile file(StylesFile());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("{\"Format\": \"KORV print st");
         },
         "is damaged: ", true},
        {"a folder",
         [] {
             // The file has to go first, because a folder cannot be created under a name that is
             // taken.
             QFile::remove(StylesFile());
             ASSERT_TRUE(QDir().mkpath(StylesFile()));
         },
         "cannot be read: ", false},
        {"a pipe",
         [] {
             QFile::remove(StylesFile());
             // Opening a pipe for reading normally waits for a writer, and there is none here. The
             // case therefore also shows that the start does not hang.
             ASSERT_EQ(::mkfifo(QFile::encodeName(StylesFile()).constData(), 0600), 0);
         },
         "cannot be read: ", false},
        {"100 MB",
         [] {
             QFile file(StylesFile());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // Growing the file gives it 104857600 bytes without writing them. It is refused as
             // unreadable rather than damaged, yet it is replaced at shutdown because it is an
             // ordinary file.
             ASSERT_TRUE(file.resize(qint64(100) * 1024 * 1024));
         },
         "cannot be read: ", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ResetStore();
        StoreEarlierRun(Revision);
        c.damage();
        m_messages.clear();
        {
            TApplicationData data;
            // The streamed text is evaluated only when the expectation fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(m_messages.empty()) << m_messages.front().text.toStdString();
            QStringList alerts;
            for (DesktopAlertWindow *alert : data.GetDesktopAlert()->Alerts())
                alerts << alert->Text();
            // An ASSERT, because the following lines take the first alert and must not run on an
            // empty list.
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_TRUE(alerts.first().startsWith("The print styles file \"" + StylesFile() + "\" " + c.reason))
                << alerts.first().toStdString();
            EXPECT_TRUE(alerts.first().endsWith(". The default print styles are used.")) << alerts.first().toStdString();
            // The alert is meant for the user, so the name of the exception class must not appear
            // in it.
            EXPECT_FALSE(alerts.first().contains("EPrintingError"));
            EXPECT_EQ(data.DefaultPrintStyle()->Page().MarginLeft, 500);
            EXPECT_EQ(data.GetComponentPrinter()->Copies(), 3);
            EXPECT_EQ(data.GetPrintExplorer()->RootFolder(), "/srv/reports/");
            // With a folder or a pipe in the file's place the save leaves it there and still
            // succeeds, since the load already found it unusable.
            EXPECT_NO_THROW(data.SavePrintingSettings());
        }
        const QFileInfo file(StylesFile());
        // Folders and pipes are not regular files and give false. The limit of 1 MB tells a newly
        // written styles file from the 100 MB one.
        EXPECT_EQ(file.isFile() && file.size() < 1024 * 1024, c.replaced);
        if (file.isDir())
            QDir(StylesFile()).removeRecursively();
        QFile::remove(StylesFile());
    }
}

// A read error keeps the later stores from loading; closing must not then
// overwrite them with the defaults. The store that failed is rewritten.
TEST_F(PrintingTest, StoresNotReadBecauseOfAnErrorAreNotOverwrittenAtShutdown)
{
    StoreEarlierRun(Revision);
    // Zero copies is refused as a value. The printer options are read first, so this error stops
    // the load before the styles and the explorer's options.
    WriteValue(PrinterPath, "Copies", 0);
    {
        TApplicationData data;
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(data.DefaultPrintStyle()->Page().MarginLeft, 500); // not loaded
    }
    QFile file(StylesFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, which relies on SaveToData giving the same bytes for the same
    // styles.
    EXPECT_EQ(file.readAll(), StoredStyles());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(ExplorerPath));
    EXPECT_EQ(reg.ReadString("RootFolder"), "/srv/reports/");
    ASSERT_TRUE(reg.OpenKeyReadOnly(PrinterPath));
    // The default of 1 has taken the place of the refused 0, so the same error does not return at
    // the next start.
    EXPECT_EQ(reg.ReadInteger("Copies"), 1);

    // The next start reads everything again.
    m_messages.clear();
    TApplicationData next;
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(next.DefaultPrintStyle()->Page().MarginLeft, 750);
    EXPECT_EQ(next.GetPrintExplorer()->RootFolder(), "/srv/reports/");
}

TEST(PrintStyleManagerTest, DamagedDataRaisesAndChangesNothing)
{
    // Takes a valid styles file and changes one entry of its first style, so that a case fails for
    // that entry alone. The JSON classes hand out copies, so the changed style has to be put back
    // into the array, and the array into the root.
    const auto stored = [](const char *key, const QJsonValue &value) {
        QJsonDocument document = QJsonDocument::fromJson(StoredStyles());
        QJsonObject root = document.object();
        QJsonArray styles = root["Styles"].toArray();
        QJsonObject style = styles[0].toObject();
        style[key] = value;
        styles[0] = style;
        root["Styles"] = styles;
        return QJsonDocument(root).toJson();
    };
    // Covers the whole range from unreadable text to a single bad entry. In the case with the wide
    // margins, the right margin of 8200 and the stored left margin of 750 come to 8950.
    const struct {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"not JSON", "PrintStyles\x01\x02"},
        {"another file", R"({"Format": "something else", "Version": 2, "Styles": []})"},
        {"other version", R"({"Format": "KORV print styles", "Version": 9, "Styles": []})"},
        {"margin below zero", stored("MarginLeft", -5)},
        {"margins wider than the paper", stored("MarginRight", 8200)},
        {"distance not a number", stored("PageWidth", "wide")},
        {"unknown orientation", stored("Orientation", "Sideways")},
        {"font missing", stored("PageHeader", QJsonObject{{"Left", ""}, {"Center", ""}, {"Right", ""}})},
        {"font without family", stored("PageFooter", QJsonObject{{"Left", ""}, {"Center", ""}, {"Right", ""},
                                                                 {"Font", ",8,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TPrintStyleManager manager;
        TPrintStyle *style = manager.AddStyle("Default");
        EXPECT_THROW(manager.LoadFromData(c.data), EPrintingError);
        // A failed load must leave the manager as it was: the style obtained before the call is
        // still valid, keeps its default page, and no style has been added.
        EXPECT_EQ(style->Page(), TPrinterPage());
        EXPECT_EQ(manager.Count(), 1);
    }

    TPrintStyleManager manager;
    TPrintStyle *style = manager.AddStyle("Default");
    manager.LoadFromData(StoredStyles());
    // The pointer was obtained before the load, so a successful load updates the existing style of
    // that name in place instead of replacing it.
    EXPECT_EQ(style->Page().MarginLeft, 750);
}

TEST_F(PrintingTest, ReportLinkSettingsRoundTrip)
{
    // Declared outside the scope because the links of both program runs print this grid.
    DataGrid grid;
    {
        TApplicationData data;
        TGridReportLink link("Installs", &grid);
        data.ApplyReportLinkStyle(&link);
        ASSERT_TRUE(data.GetComponentPrinter()->SelectPrinter("Office Inkjet"));
        // Refusing an unknown printer leaves the earlier choice in place, which is why "Office
        // Inkjet" is the name saved below.
        EXPECT_FALSE(data.GetComponentPrinter()->SelectPrinter("Not Installed"));
        link.PrinterPage().MarginLeft = 900;
        // The margin is set on the link but the orientation on the default style. The save stores
        // the margin under the link's own key and the orientation as PrintPortrait in the general
        // settings.
        data.DefaultPrintStyle()->Page().Orientation = TPrintOrientation::Landscape;
        data.SaveReportLinkSettings(&link);
        EXPECT_EQ(data.GetSettings()->GetString("PrinterName", ""), "Office Inkjet");
        EXPECT_FALSE(data.GetSettings()->GetBoolean("PrintPortrait", true));
    }
    TRegistry reg;
    // The link's name forms the last part of the key, so each name has its own page set-up.
    ASSERT_TRUE(reg.OpenKeyReadOnly(LinksPath + "Installs\\"));
    EXPECT_EQ(reg.ReadInteger("MarginLeft"), 900);

    TApplicationData data;
    // A link that has not been given the style manager yet.
    TGridReportLink link("Installs", &grid);
    // Orientation and printer are set to other values than the stored ones, so the checks below
    // can only pass if the load changes them back.
    data.DefaultPrintStyle()->Page().Orientation = TPrintOrientation::Portrait;
    data.GetComponentPrinter()->SelectPrinter("Shop Laser");
    data.LoadReportLinkSettings(&link);
    EXPECT_EQ(data.GetComponentPrinter()->CurrentPrinter(), "Office Inkjet");
    EXPECT_EQ(link.PrinterPage().MarginLeft, 900);
    EXPECT_EQ(link.PrinterPage().Orientation, TPrintOrientation::Landscape);
    // The stored orientation reaches both the link's page and the default style.
    EXPECT_EQ(data.DefaultPrintStyle()->Page().Orientation, TPrintOrientation::Landscape);

    // Without a default printer the printer name is not stored.
    m_defaultPrinter.clear();
    // The selection itself works without a default printer; only the save leaves the older stored
    // name alone.
    data.GetComponentPrinter()->SelectPrinter("Shop Laser");
    data.SaveReportLinkSettings(&link);
    EXPECT_EQ(data.GetSettings()->GetString("PrinterName", ""), "Office Inkjet");
}

TEST_F(PrintingTest, StoredPrinterThatIsNotInstalledIsNotSelected)
{
    // This is the name directly under the program key, which LoadReportLinkSettings uses, and not
    // the one kept with the printer options.
    WriteValue(ProgramPath, "PrinterName", "Gone Printer");
    TApplicationData data;
    DataGrid grid;
    TGridReportLink link("Installs", &grid);
    data.LoadReportLinkSettings(&link);
    EXPECT_EQ(data.GetComponentPrinter()->CurrentPrinter(), "");
}

TEST_F(PrintingTest, DamagedPageSetUpIsReportedAndTheReportStillPrints)
{
    // A string where an integer is expected makes reading the page set-up fail.
    WriteValue(LinksPath + "Installs\\", "MarginLeft", "wide");
    TApplicationData data;
    DataGrid grid;
    TGridReportLink link("Installs", &grid);
    bool previewed = false;
    // Takes the place of the preview window and only notes that the report got that far in spite
    // of the error.
    PrintingSeams().Preview = [&](TReportLink &, TPreviewWindowStyle) { previewed = true; };
    data.PreviewReport(&link, true, false);
    EXPECT_TRUE(previewed);
    EXPECT_EQ(link.Component(), &grid);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].text.startsWith("There was an error loading your printer settings:\n"))
        << m_messages[0].text.toStdString();

    // The output stored a sound page set-up in place of the damaged one.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(LinksPath + "Installs\\"));
    // The stored value must equal the margin the link really used, so the next output reads it
    // without an error.
    EXPECT_EQ(reg.ReadInteger("MarginLeft"), link.PrinterPage().MarginLeft);
    m_messages.clear();
    data.PreviewReport(&link, true, false);
    EXPECT_TRUE(m_messages.empty());
}

// The preview window records pages as pictures; a report must survive that.
TEST(ReportLinkTest, PaintsIntoARecordedPicture)
{
    QTextDocument document;
    document.setPlainText("Recorded");
    TTextReportLink link("Note", &document);
    QPicture picture;
    QPainter painter(&picture);
    // The layout has to be prepared for the device before a page is painted. Pages are counted
    // from 0, so the single page is number 0.
    ASSERT_EQ(link.PrepareOutput(&picture), 1);
    link.PaintPage(painter, 0);
    // The recording is complete only once the painter has ended, so the size is read after this.
    painter.end();
    EXPECT_GT(picture.size(), 0u);
}

TEST(PrintDisclaimerTest, IsTheFooterTextWithItsLineBreaks)
{
    EXPECT_EQ(TApplicationData::GetPrintDisclaimer(), Disclaimer);
    // Expanding turns each CR LF into a single line feed: two pairs go in, two line feeds come out
    // and no carriage return is left.
    EXPECT_EQ(ExpandPageTitle(Disclaimer, 1, 1, QDate(2026, 1, 2)).count(u'\n'), 2);
    EXPECT_FALSE(ExpandPageTitle(Disclaimer, 1, 1, QDate(2026, 1, 2)).contains(u'\r'));
    // The bracketed fields are replaced and lose their brackets, while text between them, such as
    // the dash, is kept.
    EXPECT_EQ(ExpandPageTitle("[Page # of Pages #] - [Date Printed]", 2, 3, QDate(2026, 1, 2)),
              "Page 2 of 3 - " + FormatDatePrinted(QDate(2026, 1, 2)));
}

// Counts the page objects in the raw bytes of the file, or gives -1 if it cannot be opened. The
// lookahead leaves out the "/Type /Pages" nodes of the page tree. This works as long as the page
// dictionaries are not compressed.
int PdfPageCount(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(file.readAll()).count(QRegularExpression("/Type\\s*/Page(?!s)")));
}

// Share of pixels in the rectangle that are not white.
double InkIn(const QImage &image, const QRect &rect)
{
    int ink = 0;
    // The last row and column belong to a QRect: with top 0 and height 10, bottom() is 9. The
    // rectangle must lie inside the image and must not be empty, because the count is divided by
    // its area.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // Grey pixels from smoothed edges count as fully as black ones, so the result measures
            // coverage and not darkness.
            if (image.pixelColor(x, y) != Qt::white)
                ++ink;
        }
    }
    return double(ink) / (rect.width() * rect.height());
}

TEST_F(PrintingTest, SampleGridReportPrintsToPdfWithHeaderAndFooter)
{
    QStandardItemModel model(80, 3);
    model.setHorizontalHeaderLabels({"Install", "Vehicle", "Price"});
    for (int row = 0; row < model.rowCount(); ++row) {
        model.setItem(row, 0, new QStandardItem(QString("Row %1").arg(row + 1)));
        model.setItem(row, 1, new QStandardItem(QString("2004 Ford F-150 #%1").arg(row + 1)));
        model.setItem(row, 2, new QStandardItem(QString("%1.00").arg(100 + row)));
    }
    DataGrid grid;
    grid.SetModel(&model);
    grid.resize(600, 400);

    TApplicationData data;
    TGridReportLink link("Installs", &grid);
    link.SetReportTitle("Installs");
    const QString pdf = Folders().root + "/installs.pdf";
    // Stands in for the print dialog: it directs the output to a PDF file and returns true, as if
    // the user had confirmed.
    PrintingSeams().PrintDialog = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    data.PrintReport(&link, true, false);

    const TPrintStyle *style = data.DefaultPrintStyle();
    EXPECT_EQ(style->PageHeader().CenterText, "[Page # of Pages #]");
    EXPECT_EQ(style->PageHeader().RightText, "[Date Printed]");
    EXPECT_EQ(style->PageFooter().CenterText, Disclaimer);
    // The three-line disclaimer needs a higher bottom margin; without the footer it is 500, as the
    // preview test below shows.
    EXPECT_EQ(style->Page().MarginBottom, 790);
    EXPECT_EQ(style->BackgroundMode(), TBackgroundMode::None);
    EXPECT_EQ(link.StyleManager(), data.GetPrintStyleManager());
    EXPECT_TRUE(link.AutoWidth());
    EXPECT_EQ(link.ReportTitleFont().family(), "Arial");
    EXPECT_TRUE(link.ReportTitleFont().bold());
    EXPECT_EQ(link.ReportTitleFont().pointSize(), 14);

    ASSERT_EQ(link.PageCount(), 2);
    EXPECT_EQ(PdfPageCount(pdf), 2);
    // Without extracted text these checks are skipped, and the page count and the ink checks still
    // apply.
    if (auto text = PdfText(pdf)) {
        // Lines may wrap where the fonts are wider than the usual ones.
        *text = text->simplified();
        const QString date = FormatDatePrinted(QDate::currentDate());
        EXPECT_TRUE(text->contains("Page 1 of 2")) << text->toStdString();
        EXPECT_TRUE(text->contains("Page 2 of 2"));
        // The header and the footer repeat on both pages, so their texts are expected exactly
        // twice.
        EXPECT_EQ(text->count(date), 2);
        EXPECT_EQ(text->count("makes no representation or warranty"), 2);
        EXPECT_EQ(text->count("proper test equipment prior to installation."), 2);
        // The trailing space keeps "Row 1" from being found inside "Row 10".
        EXPECT_TRUE(text->contains("Row 1 "));
        EXPECT_TRUE(text->contains("Row 80 "));
    }
    // With the variable set, the PDF is kept for viewing. QFile::copy does not overwrite, so an
    // older copy is removed first.
    if (const QByteArray keep = qgetenv("KORV_PRINTING_SAMPLE"); !keep.isEmpty()) {
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(pdf, QString::fromLocal8Bit(keep));
    }

    // The same page through the same paint code: ink in the header band
    // (page number, date), in the footer band (disclaimer) and in the grid.
    const QImage page = link.RenderPage(0, 100);
    // Letter paper of 8.5 by 11 inches at 100 dots per inch gives 850 by 1100 pixels.
    EXPECT_EQ(page.size(), QSize(850, 1100));
    // The bands are read after the page is rendered and used as pixel areas of that image.
    // Rounding outwards keeps strokes on a fractional edge inside the band.
    const QRect header = link.HeaderRect().toAlignedRect();
    const QRect footer = link.FooterRect().toAlignedRect();
    const QRect content = link.ContentRect().toAlignedRect();
    // Only the middle third is measured, for the page number: in a header 750 wide, that is from
    // 250 to 499. The next check takes the right quarter, for the date.
    EXPECT_GT(InkIn(page, header.adjusted(header.width() / 3, 0, -header.width() / 3, 0)), 0.01);
    EXPECT_GT(InkIn(page, header.adjusted(header.width() * 3 / 4, 0, 0, 0)), 0.01);
    EXPECT_GT(InkIn(page, footer), 0.01);
    EXPECT_GT(InkIn(page, content), 0.01);
    // Nothing outside the bands and the content.
    EXPECT_EQ(InkIn(page, QRect(0, 0, page.width(), header.top())), 0);
    // The strip below the footer starts one row after its last: with a height of 1100 and a bottom
    // of 1049, 50 rows remain.
    EXPECT_EQ(InkIn(page, QRect(0, footer.bottom() + 1, page.width(), page.height() - footer.bottom() - 1)), 0);
}

TEST_F(PrintingTest, GroupedGridPrintsItsGroupRowsAndTheRowsOfCollapsedGroups)
{
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({"Make", "Model"});
    for (const auto &[make, name] : {std::pair{"Ford", "F-150"}, std::pair{"Ford", "Ranger"},
                                     std::pair{"Honda", "Civic"}})
        model.appendRow({new QStandardItem(make), new QStandardItem(name)});
    DataGrid grid;
    grid.SetModel(&model);
    grid.GroupByColumn(0);
    ASSERT_TRUE(grid.IsGroupRow(0));
    // Only the first group is opened. The second stays collapsed, so its row is absent from the
    // view but must appear in the print.
    grid.SetGroupExpanded(0, true);
    ASSERT_EQ(grid.View()->model()->rowCount(), 4); // Ford, F-150, Ranger, Honda

    TApplicationData data;
    TGridReportLink link("Installs", &grid);
    const QString pdf = Folders().root + "/grouped.pdf";
    PrintingSeams().PrintDialog = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    data.PrintReport(&link, false, false);
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const auto text = PdfText(pdf);
    // The page count has already been checked by now; only the order of the rows needs the
    // extracted text.
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    const QString flat = text->simplified();
    const qsizetype ford = flat.indexOf("Make: Ford (2)");
    const qsizetype honda = flat.indexOf("Make: Honda (1)");
    // indexOf gives -1 for text that is not found. As this position is at least 0, each "greater
    // than" below proves both the order and that the text is there.
    EXPECT_GE(ford, 0) << flat.toStdString();
    EXPECT_GT(flat.indexOf("Ranger"), ford);
    EXPECT_GT(honda, flat.indexOf("Ranger"));
    EXPECT_GT(flat.indexOf("Civic"), honda);   // its group is collapsed on the screen only
    // Printing the collapsed rows must not open the group on the screen.
    EXPECT_EQ(grid.View()->model()->rowCount(), 4);
}

// Cells print as their delegates show them: a date through the grid's own
// delegate, an amount through the column's.
TEST_F(PrintingTest, AGridPrintsItsCellsAsTheyShow)
{
    class MoneyDelegate : public QStyledItemDelegate {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        // Ignores the locale on purpose of a fixed result: 200.0 becomes "$200.00" whatever the
        // view's settings.
        QString displayText(const QVariant &value, const QLocale &) const override
        {
            return "$" + QString::number(value.toDouble(), 'f', 2);
        }
    };
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({"Method", "Date", "Amount"});
    for (const auto &[method, day, amount] : {std::tuple{"Visa", 15, 200.0}, std::tuple{"Cash", 16, 80.0}}) {
        QList<QStandardItem *> row{new QStandardItem(method), new QStandardItem, new QStandardItem};
        // Stored as a date and not as text, so the printed form has to come from the delegate.
        row[1]->setData(QDate(2026, 12, day), Qt::DisplayRole);
        row[2]->setData(amount, Qt::DisplayRole);
        model.appendRow(row);
    }
    DataGrid grid;
    grid.SetModel(&model);
    // The printed dates have to follow the view's locale, so it is set here and used again to
    // build the expected texts.
    grid.View()->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // A view does not take ownership of its delegates; the parent given here is what deletes this
    // one.
    grid.View()->setItemDelegateForColumn(2, new MoneyDelegate(grid.View()));
    grid.SetSummary(2, SummaryKind::Sum);
    grid.SetSummaryFormatter([](int, SummaryKind, double value) { return "$" + QString::number(value, 'f', 2); });
    grid.SortByColumn(1, Qt::AscendingOrder);

    TGridReportLink link("Payments", &grid);
    link.SetPrintFooter(true);
    QImage paper(425, 550, QImage::Format_RGB32);
    ASSERT_EQ(link.PrepareOutput(&paper), 1);
    const QString day15 = QLocale(QLocale::English, QLocale::UnitedKingdom).toString(QDate(2026, 12, 15), QLocale::ShortFormat);
    const QString day16 = QLocale(QLocale::English, QLocale::UnitedKingdom).toString(QDate(2026, 12, 16), QLocale::ShortFormat);
    // Cells are joined with tabs, so empty ones still hold their place: the footer has two empty
    // cells before the sum of 200 and 80.
    EXPECT_EQ(link.PageLines(0), QStringList({"Visa\t" + day15 + "\t$200.00", "Cash\t" + day16 + "\t$80.00",
                                               "\t\t$280.00"}));
}

TEST_F(PrintingTest, TopLevelGroupsStartPagesAndCloseWithTheirSums)
{
    // Group "A" runs over more than a page; "B" starts a page of its own.
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({"Group", "Hours"});
    const auto add = [&](const char *group, int hours) {
        auto *name = new QStandardItem(group);
        // The role holds the raw value beside the displayed text. The grid is told below to use
        // this role, so the hours are summed as numbers.
        name->setData(group, Qt::UserRole + 9);
        auto *value = new QStandardItem(QString::number(hours));
        value->setData(hours, Qt::UserRole + 9);
        model.appendRow({name, value});
    };
    for (int i = 0; i < 80; ++i)
        add("A", 1);
    add("B", 5);
    DataGrid grid;
    grid.SetModel(&model);
    grid.SetValueRole(Qt::UserRole + 9);
    grid.SetSummary(1, SummaryKind::Sum);
    grid.GroupByColumn(0);
    grid.SetColumnVisible(0, false);
    grid.SetGroupExpanded(0, true);
    // Opening "A" has moved the group row of "B" down. It is still the last row, so its position
    // is worked out from the current count: 1 + 80 + 1 rows put it at 81.
    grid.SetGroupExpanded(grid.View()->model()->rowCount() - 1, true);

    TGridReportLink link("Installs", &grid);
    QImage paper(425, 550, QImage::Format_RGB32);   // letter at 50 dots per inch
    // 1969 dots per metre times 0.0254 gives about 50 per inch.
    paper.setDotsPerMeterX(1969);
    paper.setDotsPerMeterY(1969);
    const int plainPages = link.PrepareOutput(&paper);
    // Known only after PrepareOutput, because it depends on the device.
    const int perPage = link.RowsPerPage();
    ASSERT_LT(perPage, 80);
    // Division rounded up: with 40 rows to a page, (83 + 39) / 40 gives 3 pages.
    EXPECT_EQ(plainPages, (83 + perPage - 1) / perPage);   // 2 group rows, 81 rows

    link.SetTopGroupStartsPage(true);
    link.SetGroupFooters(true);
    link.SetPrintFooter(true);
    // The options above change the layout, so it has to be prepared again. With 40 rows to a page,
    // the 82 lines of "A" take 3 pages and "B" adds a fourth.
    const int pages = link.PrepareOutput(&paper);
    // "A": its group row, 80 rows and its footer; then "B" with the total.
    EXPECT_EQ(pages, (82 + perPage - 1) / perPage + 1);
    const QStringList first = link.PageLines(0);
    EXPECT_EQ(first.value(0), "Group: A (80)");
    // The last page but one ends group "A", and its footer adds up 80 rows of one hour.
    EXPECT_EQ(link.PageLines(pages - 2).constLast(), "80");
    // After the group row come the single row of 5, the group's footer of 5 and the total of 80 +
    // 5. The hidden group column leaves no empty cell in the lines.
    EXPECT_EQ(link.PageLines(pages - 1), QStringList({"Group: B (1)", "5", "5", "85"}));
}

TEST_F(PrintingTest, PreviewWithoutFooterAndWithBackground)
{
    QTextDocument document;
    document.setPlainText("A short note.");
    TApplicationData data;
    TTextReportLink link("Note", &document);
    std::optional<TPreviewWindowStyle> previewStyle;
    QImage page;
    // Renders the page inside the call, at 60 dots per inch, so that its state at the moment of
    // previewing is what gets compared.
    PrintingSeams().Preview = [&](TReportLink &shown, TPreviewWindowStyle style) {
        previewStyle = style;
        page = shown.RenderPage(0, 60);
    };
    // The first flag asks for the disclaimer in the footer, the second for the background picture.
    // The two calls use opposite values, so the second has to undo what the first set on the
    // shared default style.
    data.PreviewReport(&link, true, false);
    // Keeps the first page; the next preview assigns a new image to page and does not alter this
    // one.
    const QImage withoutBackground = page;
    data.PreviewReport(&link, false, true);

    // Without a main window there is no ribbon.
    ASSERT_EQ(previewStyle, TPreviewWindowStyle::Advanced);
    const TPrintStyle *style = data.DefaultPrintStyle();
    EXPECT_EQ(style->PageFooter().CenterText, "");
    EXPECT_EQ(style->PageHeader().CenterText, "[Page # of Pages #]");
    // The bottom margin is back at 500 once the footer has no text.
    EXPECT_EQ(style->Page().MarginBottom, 500);
    EXPECT_EQ(style->BackgroundMode(), TBackgroundMode::Picture);

    if (const QByteArray keep = qgetenv("KORV_PRINTING_SAMPLE"); !keep.isEmpty())
        page.save(QString::fromLocal8Bit(keep) + ".background.png");

    // The watermark shows in the middle of the page only when asked for.
    const QRect middle(page.width() / 4, page.height() / 3, page.width() / 2, page.height() / 3);
    // The short note does not reach the middle of the page, so that area must be completely white
    // without the watermark.
    EXPECT_EQ(InkIn(withoutBackground, middle), 0);
    EXPECT_GT(InkIn(page, middle), 0.01);
    EXPECT_EQ(InkIn(page, link.FooterRect().toAlignedRect()), 0);
}

} // namespace
} // namespace korv::test
