/*
 * Runs a real HTTP server on a loopback port inside the test process and points a TkxDocumentPaths
 * at it, so that a test sees a whole download from request to file. MakePaths ties the base
 * folder, the server's address and the dialog factory to members of the fixture, and the dialogs
 * write into one DialogRecord that outlives them. Handlers run on the server's threads while the
 * test waits for its download, so the counter and the switches they share are atomic. SetUp and
 * TearDown reset the seams, so a test sets its own inside its body.
 */
#pragma once

// Local copies of documents under a folder of each test's own, downloaded
// from a content server in this process, each download's dialog recorded.

#include "DownloadDialog.h"
#include "QStringPrinter.h"
#include "TestEnvironment.h"

#include "kxDocumentPaths.h"
#include "qelMsiFuncs.h"
#include "widgets/TaskDialog.h"

#include <QDir>
#include <QStringList>
#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace korv::test {
namespace {

// Serves "/Documents/Vehicle/<n>K.pdf" as n KiB sent in 64 KiB pieces with a
// pause between them, "Short.pdf" cut short, and 404 for anything else.
// Two answers without a length never end: "Trickle.pdf" sends a byte every
// 100 ms, "Endless.pdf" 64 KiB pieces as fast as they go.
class ContentServer {
public:
    ContentServer()
    {
        m_http.Get(R"(/Documents/Vehicle/(\d+)K\.pdf)", [this](const httplib::Request &request, httplib::Response &response) {
            // Only this route counts. Short.pdf, the redirects and the answers without an end
            // leave the counter alone, though a redirect that arrives at 400K.pdf adds one here.
            ++requests;
            lastUserAgent = request.get_header_value("User-Agent");
            lastReferer = request.get_header_value("Referer");
            const size_t size = std::stoul(request.matches[1]) * 1024;
            response.set_content_provider(size, "application/pdf",
                                          [this, size](size_t offset, size_t, httplib::DataSink &sink) {
                                              // The library calls again with the next offset until
                                              // the whole size is sent, and the last piece is the
                                              // rest: 97K.pdf is 99328 bytes, sent as 65536 and
                                              // then 33792.
                                              const size_t piece = std::min<size_t>(65536, size - offset);
                                              std::string bytes(piece, 'x');
                                              // The first piece goes out without a pause. With
                                              // pauseMs at 60, 2048K.pdf takes 32 pieces and 31
                                              // pauses, so at least 1.86 s.
                                              if (offset > 0)
                                                  std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                                              return sink.write(bytes.data(), bytes.size());
                                          });
        });
        m_http.Get("/Documents/Vehicle/Short.pdf", [](const httplib::Request &, httplib::Response &response) {
            // Announces 1000 bytes, sends three and returns false, which ends the connection
            // early, so the client gets less than the Content-Length promised.
            response.set_content_provider(1000, "application/pdf", [](size_t, size_t, httplib::DataSink &sink) {
                sink.write("abc", 3);
                return false;
            });
        });
        // "Moved<n>.pdf" goes on to "Moved<n-1>.pdf", "Moved0.pdf" to 400K.pdf.
        m_http.Get(R"(/Documents/Vehicle/Moved(\d+)\.pdf)", [](const httplib::Request &request, httplib::Response &response) {
            const int n = std::stoi(request.matches[1]);
            // Moved4.pdf reaches 400K.pdf after exactly five redirects (3, 2, 1, 0, 400K),
            // Moved5.pdf after six.
            response.set_redirect(n == 0 ? "/Documents/Vehicle/400K.pdf"
                                         : "/Documents/Vehicle/Moved" + std::to_string(n - 1) + ".pdf");
            // The redirect has a body of its own. A client that wrote it to the file would miss
            // the 409600 bytes the test expects.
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
                // Sixty naps of 100 ms make up the 6 seconds, so m_stopping is noticed quickly.
                // The burst at offset 0 goes at once. On average this is 1000 bytes a second, just
                // under the 1024 the test demands.
                for (int i = 0; offset > 0 && i < 60 && !m_stopping; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                static const std::string burst(6000, 'x');
                return !m_stopping && sink.write(burst.data(), burst.size());
            });
        });
        // "SlowMove.pdf" answers after 1.2 s with a redirect to itself with
        // "?trickle", which trickles.
        m_http.Get("/Documents/Vehicle/SlowMove.pdf", [this](const httplib::Request &request, httplib::Response &response) {
            // Both hops use this path, and the parameter marks the second. Of a 3 s deadline
            // counted from the start, the first hop leaves at most 1.8 s for the trickle.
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
            // The headers are a multimap, so this 3 stays beside the length of 5 that the library
            // adds for the body.
            response.headers.emplace("Content-Length", "3");
            response.set_content("abcde", "application/pdf");
        });
        m_http.Get("/Documents/Vehicle/Away.pdf", [](const httplib::Request &, httplib::Response &response) {
            response.set_redirect("ftp://127.0.0.1/Away.pdf");
        });
        // Binding before the thread starts means the port is known by the time Address() is
        // called.
        m_port = m_http.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_http.listen_after_bind(); });
        // stop() has no effect on a server that is not running yet, and the join in the destructor
        // would then wait forever.
        while (!m_http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~ContentServer()
    {
        // Set before stop(), because the providers without an end check it, and the join has to
        // wait for handlers still sending.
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
    // Valid only while the dialog exists; null again after a download shows that the dialog was
    // destroyed.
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
        // The base class is still whole in this destructor body, so its dialog can be asked one
        // last time.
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

class DocumentPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = Folders().data + QStringLiteral("/paths-") +
               QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) + u'/';
        // A file left by an earlier run would count as a local copy and keep the download from
        // happening.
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
        // Runs only when a download asks for a dialog, so dialogs stays 0 for a quick one. The
        // lambda holds this, so the returned object must not outlive the fixture.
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
    // A reference to the pointer, not a copy, so it follows each dialog as it comes and goes.
    TDownloadDialog *&lastDialog = record.live;
    int dialogs = 0;
    QStringList &details = record.details;
};

} // namespace
} // namespace korv::test
