// Local copies of documents and their download from a content server in
// this process, with the download dialog offscreen.

#include "DownloadDialog.h"
#include "QStringPrinter.h"
#include "TestEnvironment.h"

#include "DateTime.h"
#include "WindowsFacts.h"
#include "kxDocumentPaths.h"
#include "qelMiscFuncs.h"
#include "qelMsiFuncs.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QProgressBar>
#include <QTimer>
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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

// Serves "/Documents/Vehicle/<n>K.pdf" as n KiB sent in 64 KiB pieces with a
// pause between them, "Short.pdf" cut short, and 404 for anything else.
// Two answers without a length never end: "Trickle.pdf" sends a byte every
// 100 ms, "Endless.pdf" 64 KiB pieces as fast as they go.
class ContentServer {
public:
    ContentServer()
    {
        m_http.Get(R"(/Documents/Vehicle/(\d+)K\.pdf)", [this](const httplib::Request &request, httplib::Response &response) {
            ++requests;
            lastUserAgent = request.get_header_value("User-Agent");
            lastReferer = request.get_header_value("Referer");
            const size_t size = std::stoul(request.matches[1]) * 1024;
            response.set_content_provider(size, "application/pdf",
                                          [this, size](size_t offset, size_t, httplib::DataSink &sink) {
                                              const size_t piece = std::min<size_t>(65536, size - offset);
                                              std::string bytes(piece, 'x');
                                              if (offset > 0)
                                                  std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                                              return sink.write(bytes.data(), bytes.size());
                                          });
        });
        m_http.Get("/Documents/Vehicle/Short.pdf", [](const httplib::Request &, httplib::Response &response) {
            response.set_content_provider(1000, "application/pdf", [](size_t, size_t, httplib::DataSink &sink) {
                sink.write("abc", 3);
                return false;
            });
        });
        // "Moved<n>.pdf" goes on to "Moved<n-1>.pdf", "Moved0.pdf" to 400K.pdf.
        m_http.Get(R"(/Documents/Vehicle/Moved(\d+)\.pdf)", [](const httplib::Request &request, httplib::Response &response) {
            const int n = std::stoi(request.matches[1]);
            response.set_redirect(n == 0 ? "/Documents/Vehicle/400K.pdf"
                                         : "/Documents/Vehicle/Moved" + std::to_string(n - 1) + ".pdf");
            response.set_content(std::string(2000, 'r'), "text/html");
        });
        m_http.Get("/Documents/Vehicle/Trickle.pdf", [this](const httplib::Request &, httplib::Response &response) {
            response.set_chunked_content_provider("application/pdf", [this](size_t, httplib::DataSink &sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return !m_stopping && sink.write("x", 1);
            });
        });
        m_http.Get("/Documents/Vehicle/Endless.pdf", [this](const httplib::Request &, httplib::Response &response) {
            response.set_chunked_content_provider("application/pdf", [this](size_t, httplib::DataSink &sink) {
                static const std::string piece(65536, 'x');
                return !m_stopping && sink.write(piece.data(), piece.size());
            });
        });
        // "Bursts.pdf" sends 6000 bytes every 6 seconds: fast for a moment,
        // slow on average.
        m_http.Get("/Documents/Vehicle/Bursts.pdf", [this](const httplib::Request &, httplib::Response &response) {
            response.set_chunked_content_provider("application/pdf", [this](size_t offset, httplib::DataSink &sink) {
                for (int i = 0; offset > 0 && i < 60 && !m_stopping; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                static const std::string burst(6000, 'x');
                return !m_stopping && sink.write(burst.data(), burst.size());
            });
        });
        // "SlowMove.pdf" answers after 1.2 s with a redirect to itself with
        // "?trickle", which trickles.
        m_http.Get("/Documents/Vehicle/SlowMove.pdf", [this](const httplib::Request &request, httplib::Response &response) {
            if (!request.has_param("trickle")) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                response.set_redirect("/Documents/Vehicle/SlowMove.pdf?trickle");
                return;
            }
            response.set_chunked_content_provider("application/pdf", [this](size_t, httplib::DataSink &sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return !m_stopping && sink.write("x", 1);
            });
        });
        m_http.Get("/Documents/Vehicle/TwoLengths.pdf", [](const httplib::Request &, httplib::Response &response) {
            response.headers.emplace("Content-Length", "3");
            response.set_content("abcde", "application/pdf");
        });
        m_http.Get("/Documents/Vehicle/Away.pdf", [](const httplib::Request &, httplib::Response &response) {
            response.set_redirect("ftp://127.0.0.1/Away.pdf");
        });
        m_port = m_http.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_http.listen_after_bind(); });
        while (!m_http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~ContentServer()
    {
        m_stopping = true;
        m_http.stop();
        m_thread.join();
    }
    QString Address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    std::atomic<int> requests{0};
    std::atomic<int> pauseMs{0};
    std::string lastUserAgent, lastReferer;

private:
    httplib::Server m_http;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
};

// What the download did with its dialog. The download owns the dialog and
// ends it, so its last state is taken as it goes.
struct DialogRecord {
    TDownloadDialog *live = nullptr;
    QStringList details;
    bool showingAtEnd = false;
    QString titleAtEnd;
};

// The real dialog, with every detail line it was given.
class RecordingDialog : public TDownloadDialog {
public:
    explicit RecordingDialog(DialogRecord &record) : m_record(record) { m_record.live = this; }
    ~RecordingDialog() override
    {
        m_record.showingAtEnd = Dialog()->IsShowing();
        m_record.titleAtEnd = Dialog()->Title();
        m_record.live = nullptr;
    }
    void SetDetail(const QString &text) override
    {
        m_record.details << text;
        TDownloadDialog::SetDetail(text);
    }

private:
    DialogRecord &m_record;
};

// Drives a fake drive and installed components for the probing.
class MachineFacts : public TWindowsFacts {
public:
    int DriveType(QChar letter) const override
    {
        return letter == u'E' ? DRIVE_CDROM : letter == u'F' ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
    }
    bool DriveHasSize(QChar letter) const override { return letter == u'E' || letter == u'F'; }
};

class DocumentPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = Folders().data + QStringLiteral("/paths-") +
               QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) + u'/';
        QDir(base).removeRecursively();
        DocumentPathsSeams() = {};
        MsiSeam() = {};
    }
    void TearDown() override
    {
        DocumentPathsSeams() = {};
        MsiSeam() = {};
    }
    std::unique_ptr<TkxDocumentPaths> MakePaths()
    {
        auto paths = std::make_unique<TkxDocumentPaths>();
        paths->SetBasePath(base);
        paths->SetServerAddress(server.Address());
        paths->SetProgressFactory([this] {
            auto dialog = std::make_unique<RecordingDialog>(record);
            ++dialogs;
            return dialog;
        });
        return paths;
    }
    QString base;
    ContentServer server;
    DialogRecord record;
    TDownloadDialog *&lastDialog = record.live;
    int dialogs = 0;
    QStringList &details = record.details;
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
    // KORV_SCREENSHOT_DIR=<dir> xvfb-run -a test_document_paths --gtest_filter=*LargeFile*
    // saves the dialog as it stands mid-download, for a look at its layout.
    const QString shots = qEnvironmentVariable("KORV_SCREENSHOT_DIR");
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!lastDialog || !lastDialog->Dialog()->IsShowing())
            return;
        if (++shownChecks == 8 && !shots.isEmpty())
            lastDialog->Dialog()->Window()->grab().save(shots + QStringLiteral("/DownloadDialog.png"));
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
