// Local copies of documents and their download from a content server in
// this process, with the download dialog offscreen.

#include "DocumentPathsFixture.h"

#include "DateTime.h"
#include "WindowsFacts.h"
#include "qelMiscFuncs.h"

#include <QFile>
#include <QProgressBar>
#include <QTimer>

namespace korv::test {
namespace {

using namespace Qt::Literals::StringLiterals;

void WriteFile(const QString &name, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Drives a fake drive and installed components for the probing.
class MachineFacts : public TWindowsFacts {
public:
    int DriveType(QChar letter) const override
    {
        return letter == u'E' ? DRIVE_CDROM : letter == u'F' ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
    }
    bool DriveHasSize(QChar letter) const override { return letter == u'E' || letter == u'F'; }
};

TEST_F(DocumentPathsTest, ProbesTheFoldersInOrderThroughTheSeams)
{
    // Without installer or drives: base, program folder, common files.
    auto plain = MakePaths();
    const QStringList three = plain->Candidates(TkxDocumentPaths::VehicleDocument, QStringLiteral("A.PDF"));
    EXPECT_EQ(three, QStringList({base + "Documents/Vehicle/A.PDF", GetAppDir() + "Documents/Vehicle/A.PDF",
                                  GetProgramFilesDir() + "Common Files/Solvane Technologies, Inc/Documents/Vehicle/A.PDF"}));

    // A CD-ROM drive holding the content, a fixed disk that also does, and
    // an installed package whose second component id is the one present.
    const QString cdrom = base + "cdrom/";
    const QString fixed = base + "fixed/";
    QDir().mkpath(cdrom + "Documents/Program Files/Common Files/Solvane Technologies, Inc./");
    QDir().mkpath(fixed + "Documents/Common/Solvane Technologies, Inc./");
    ScopedWindowsFacts facts(std::make_unique<MachineFacts>());
    DocumentPathsSeams().DriveRoot = [&](QChar letter) { return letter == u'E' ? cdrom : letter == u'F' ? fixed : QString(); };
    QStringList asked;
    MsiSeam().QueryProductState = [&](const QString &code) {
        asked << code;
        return asked.size() == 2 ? INSTALLSTATE_DEFAULT : INSTALLSTATE_UNKNOWN;
    };
    int calls = 0;
    MsiSeam().GetComponentPath = [&](const QString &, const QString &, QString &path) {
        path = base + "msi/file.key";
        return ++calls % 2 == 0 ? INSTALLSTATE_LOCAL : INSTALLSTATE_UNKNOWN;
    };
    auto paths = MakePaths();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(paths->ContentDrive(), cdrom);
    EXPECT_EQ(paths->InstalledFolder(TkxDocumentPaths::VehicleDocument), base + "msi/");
    const QStringList all = paths->Candidates(TkxDocumentPaths::VehicleDocument, QStringLiteral("A.PDF"));
    ASSERT_EQ(all.size(), 6);
    EXPECT_EQ(all.at(2), base + "msi/A.PDF");
    EXPECT_EQ(all.at(4), cdrom + "Documents/Common/Solvane Technologies, Inc./Documents/Vehicle/A.PDF");
    EXPECT_EQ(all.at(5), cdrom + "Documents/Program Files/Common Files/Solvane Technologies, Inc./Documents/Vehicle/A.PDF");

    // The first usable copy wins; an empty one is passed over.
    WriteFile(base + "msi/A.PDF", "installed");
    WriteFile(base + "Documents/Vehicle/A.PDF", "");
    EXPECT_EQ(paths->GetVehicleDocumentPath(QStringLiteral("A.PDF")), base + "msi/A.PDF");
    EXPECT_EQ(server.requests, 0);
}

TEST_F(DocumentPathsTest, ACopyIsUsedUpToNinetyDaysOld)
{
    auto paths = MakePaths();
    const QString copy = base + "Documents/Vehicle/400K.pdf";
    WriteFile(copy, "local");
    const QDate created = DateOf(GetFileCreationDate(copy));
    DocumentPathsSeams().Today = [&] { return created.addDays(90); };
    EXPECT_EQ(paths->GetVehicleDocumentPath(QStringLiteral("400K.pdf")), copy);
    EXPECT_EQ(server.requests, 0);
    DocumentPathsSeams().Today = [&] { return created.addDays(91); };
    EXPECT_EQ(paths->GetVehicleDocumentPath(QStringLiteral("400K.pdf")), copy);
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(QFileInfo(copy).size(), 400 * 1024);
    EXPECT_EQ(server.lastUserAgent.rfind("Mozilla/4.0 (compatible; MSIE 7.0;", 0), 0u);
    EXPECT_EQ(QString::fromStdString(server.lastReferer), server.Address());
    EXPECT_EQ(dialogs, 0);
}

TEST_F(DocumentPathsTest, ALargeFileShowsTheDialogWithAnEstimate)
{
    auto paths = MakePaths();
    server.pauseMs = 60;
    int shownChecks = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (lastDialog && lastDialog->Dialog()->IsShowing())
            ++shownChecks;
    });
    watch.start(50);
    const QString path = paths->GetVehicleDocumentPath(QStringLiteral("2048K.pdf"));
    EXPECT_EQ(QFileInfo(path).size(), 2048 * 1024);
    EXPECT_EQ(dialogs, 1);
    EXPECT_GT(shownChecks, 0);
    ASSERT_FALSE(details.isEmpty());
    EXPECT_EQ(details.first(), u"Time remaining: Calculating...");
    // Every estimate is at least a second.
    ASSERT_GT(details.size(), 1);
    for (const QString &detail : details.mid(1)) {
        EXPECT_TRUE(detail.startsWith(u"Time remaining: ")) << detail.toStdString();
        EXPECT_FALSE(detail.contains(u"Calculating")) << detail.toStdString();
        EXPECT_TRUE(detail.contains(u"second")) << detail.toStdString();
    }
    EXPECT_EQ(lastDialog, nullptr) << "the download ends its dialog";
    EXPECT_FALSE(record.showingAtEnd);
    EXPECT_EQ(record.titleAtEnd, u"Downloading");
}

TEST_F(DocumentPathsTest, CancelKeepsNothingAndTheNextRequestDownloadsAgain)
{
    auto paths = MakePaths();
    server.pauseMs = 100;
    QString refusal;
    QTimer::singleShot(400, [&] {
        // A second request while the first runs is refused; the first goes on.
        try {
            paths->GetVehicleDocumentPath(QStringLiteral("600K.pdf"));
        } catch (const std::exception &error) {
            refusal = QString::fromUtf8(error.what());
        }
        ASSERT_NE(lastDialog, nullptr);
        lastDialog->Dialog()->Window()->reject();
    });
    EXPECT_EQ(paths->GetVehicleDocumentPath(QStringLiteral("1024K.pdf")), QString());
    EXPECT_TRUE(refusal.contains(u"another file is being downloaded")) << refusal.toStdString();
    EXPECT_FALSE(QFile::exists(base + "Documents/Vehicle/1024K.pdf"));
    EXPECT_EQ(QDir(base + "Documents/Vehicle").entryList(QDir::Files), QStringList());

    server.pauseMs = 0;
    EXPECT_EQ(QFileInfo(paths->GetVehicleDocumentPath(QStringLiteral("1024K.pdf"))).size(), 1024 * 1024);
    EXPECT_EQ(server.requests, 2);
}

TEST_F(DocumentPathsTest, FailuresKeepNothingAndBadNamesTouchNothing)
{
    auto paths = MakePaths();
    const QString old = base + "Documents/Vehicle/Short.pdf";
    WriteFile(old, "");   // an empty copy: downloaded again, and kept when that fails
    EXPECT_THROW(paths->GetVehicleDocumentPath(QStringLiteral("Short.pdf")), std::exception);
    EXPECT_THROW(paths->GetVehicleDocumentPath(QStringLiteral("Missing.pdf")), std::exception);
    EXPECT_FALSE(QFile::exists(base + "Documents/Vehicle/Missing.pdf"));
    EXPECT_TRUE(QFile::exists(old));
    EXPECT_EQ(QFileInfo(old).size(), 0);
    EXPECT_EQ(QDir(base + "Documents/Vehicle").entryList(QDir::Files), QStringList({"Short.pdf"}));

    // Up to five redirects are followed, and only to http or https.
    EXPECT_EQ(QFileInfo(paths->GetVehicleDocumentPath(QStringLiteral("Moved4.pdf"))).size(), 400 * 1024);
    EXPECT_THROW(paths->GetVehicleDocumentPath(QStringLiteral("Moved5.pdf")), std::exception);
    EXPECT_THROW(paths->GetVehicleDocumentPath(QStringLiteral("Away.pdf")), std::exception);
    EXPECT_FALSE(QFile::exists(base + "Documents/Vehicle/Moved5.pdf"));
    EXPECT_FALSE(QFile::exists(base + "Documents/Vehicle/Away.pdf"));

    QDir(base).removeRecursively();
    server.requests = 0;
    for (const char *name : {"..", "a/b", "a\\b", "C:x", ""})
        EXPECT_THROW(paths->GetVehicleDocumentPath(QString::fromLatin1(name)), std::exception) << name;
    EXPECT_FALSE(QDir(base).exists());
    EXPECT_EQ(server.requests, 0);
}

// Any failure leaves no file behind, and its message names the address.
void ExpectRefused(TkxDocumentPaths &paths, const QString &base, const QString &name, const QString &because)
{
    QString error;
    try {
        paths.GetVehicleDocumentPath(name);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(error.contains(u"/Documents/Vehicle/"_s + name)) << error.toStdString();
    EXPECT_TRUE(error.contains(because)) << error.toStdString();
    EXPECT_EQ(QDir(base + "Documents/Vehicle").entryList(QDir::Files), QStringList()) << name.toStdString();
}

// A server that trickles, or sends a burst now and then, is cut off by the
// low-speed limit, or, when it trickles just fast enough, by the deadline.
TEST_F(DocumentPathsTest, TricklesEndAtTheLowSpeedLimitOrTheDeadline)
{
    const struct {
        const char16_t *name;
        int lowSpeed, lowSpeedSeconds, deadline;
        QString because;
    } cases[] = {
        {u"Trickle.pdf", 1000, 1, 0, u"less than 1000 bytes a second arrived over the last 1 seconds"_s},
        {u"Trickle.pdf", 1, 60, 1, u"not complete within 1 seconds"_s},
        // The speed counts over the whole window, not just since the last burst.
        {u"Bursts.pdf", 1024, 8, 30, u"less than 1024 bytes a second arrived over the last 8 seconds"_s},
        // A failed hop after a redirect names the whole deadline.
        {u"SlowMove.pdf", 1, 60, 3, u"not complete within 3 seconds"_s},
    };
    for (const auto &c : cases) {
        auto paths = MakePaths();
        TkxDownloadLimits limits;
        limits.LowSpeedBytesPerSecond = c.lowSpeed;
        limits.LowSpeedSeconds = c.lowSpeedSeconds;
        limits.DeadlineSeconds = c.deadline;
        limits.DialogDelayMs = 60000;
        paths->SetLimits(limits);
        ExpectRefused(*paths, base, QString::fromUtf16(c.name), c.because);
    }
}

TEST_F(DocumentPathsTest, AnAnswerWithTwoLengthsIsRefused)
{
    auto paths = MakePaths();
    ExpectRefused(*paths, base, u"TwoLengths.pdf"_s, u"more than one Content-Length header"_s);
}

// An answer past the size limit, or past the room left on the disk, is
// refused whether its length was announced or not.
TEST_F(DocumentPathsTest, AnswersPastTheSizeLimitOrTheFreeSpaceAreRefused)
{
    auto paths = MakePaths();
    TkxDownloadLimits limits;
    limits.MaxBytes = 100000;
    paths->SetLimits(limits);
    for (const QString &name : {u"Endless.pdf"_s, u"98K.pdf"_s})
        ExpectRefused(*paths, base, name, u"larger than the limit of 100000 bytes"_s);
    EXPECT_EQ(QFileInfo(paths->GetVehicleDocumentPath(u"97K.pdf"_s)).size(), 97 * 1024);

    QDir(base).removeRecursively();
    DocumentPathsSeams().FreeBytes = [](const QString &) { return qint64(50000); };
    paths->SetLimits({});
    for (const QString &name : {u"Endless.pdf"_s, u"49K.pdf"_s})
        ExpectRefused(*paths, base, name, u"larger than the 50000 bytes free in"_s);
    EXPECT_EQ(QFileInfo(paths->GetVehicleDocumentPath(u"48K.pdf"_s)).size(), 48 * 1024);
}

// Without an announced length the dialog still comes, once the download
// turns out slow, and its Cancel ends it and keeps nothing.
TEST_F(DocumentPathsTest, ADownloadOfUnknownSizeShowsTheDialogWithCancel)
{
    auto paths = MakePaths();
    TkxDownloadLimits limits;
    limits.DialogDelayMs = 300;
    paths->SetLimits(limits);
    int marquee = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!lastDialog || !lastDialog->Dialog()->IsShowing())
            return;
        if (auto *bar = lastDialog->Dialog()->Window()->findChild<QProgressBar *>(); bar && bar->maximum() == 0)
            ++marquee;
        lastDialog->Dialog()->Window()->reject();
    });
    watch.start(50);
    EXPECT_EQ(paths->GetVehicleDocumentPath(u"Trickle.pdf"_s), QString());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(marquee, 1) << "the bar runs without a position";
    EXPECT_EQ(QDir(base + "Documents/Vehicle").entryList(QDir::Files), QStringList());
}

} // namespace
} // namespace korv::test
