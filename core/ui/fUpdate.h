#pragma once

// The update wizard: asks the update service whether a newer version of
// the program exists, shows its notes, downloads its setup program into
// "Updates/" of the common data folder and, on Finish, ends the program and
// starts the setup.
//
// The setup is started only when it arrived complete (as long as the
// server announced) from the trusted update origin (the setting
// "UpdateOrigin", by default https:// and the content host); any other
// download is kept and its folder is shown instead.

#include "ROHTTPClient.h"
#include "uUpdateCheck.h"

#include <QDialog>
#include <QString>
#include <QTextBrowser>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QPushButton;

namespace Ui {
class TUpdatesForm;
}

namespace korv {

class kxUpdatesRequest;

// The what's-new view: HTML from a string only. It follows no link and
// loads nothing from anywhere (no images, style sheets or pages), and runs
// no script.
class TWhatsNewBrowser : public QTextBrowser {
    Q_OBJECT

public:
    explicit TWhatsNewBrowser(QWidget *parent = nullptr);

    void LoadFromString(const QString &html);
    QString CSS() const { return m_css; }
    // The style sheet of the view; "body { cursor: wait; }" shows the wait
    // cursor over it.
    void SetCSS(const QString &css);

    QVariant loadResource(int type, const QUrl &name) override;

private:
    QString m_css;
    QString m_html;
};

class TUpdatesForm : public QDialog {
    Q_OBJECT

public:
    // The pages in page order.
    enum TSheet { WelcomeSheet, CheckingSheet, StartSheet, DownloadingSheet, FinishSheet };

    explicit TUpdatesForm(QWidget *parent = nullptr);
    ~TUpdatesForm() override;
    TUpdatesForm(const TUpdatesForm &) = delete;
    TUpdatesForm &operator=(const TUpdatesForm &) = delete;

    // Opens on "New Updates Available" with an answer already received.
    void ShowAvailableUpdate(const QString &latestVersion, const QString &downloadUrl, const QString &whatsNew);
    // Shows the wizard modally; afterwards closes the main window when
    // Finish asked for it.
    int ShowModal();

    // The request of the running program: its application id and the
    // major, minor and release numbers of its file's version.
    static void FillRequest(kxUpdatesRequest &request);

    // "Estimated time remaining: <duration>", or "... unknown" for "".
    static QString FormatRemaining(const QString &duration);
    // "setup" and the extension of the address's file name, in the folder.
    // Raises when the extension could lead out of the folder.
    static QString SetupFileNameFor(const QString &folder, const QString &downloadUrl);
    // True when the address has the origin's scheme, host and port.
    static bool IsTrustedOrigin(const QString &url, const QString &origin);
    // The trusted origin of setup programs ("" when none can be known).
    static QString UpdateOrigin();

    int CurrentPage() const;
    void SetCurrentPage(int page);
    int ModalResult() const { return m_modalResult; }
    QString WhatsNew() const { return m_whatsNew; }
    QString DownloadUrl() const { return m_downloadUrl; }
    QString LatestVersion() const { return m_latestVersion; }
    // The setup program that a download of this wizard wrote completely
    // and that may be started; "" otherwise.
    QString SetupFileName() const { return m_setupFileName; }
    // Any file a download of this wizard wrote completely.
    QString DownloadedFileName() const { return m_downloadedFileName; }
    bool MainWindowCloseRequested() const { return m_closeMainWindow; }

    // The download's work events (also driven directly by tests).
    void DownloaderWorkBegin(qint64 total);
    void DownloaderWork(qint64 count);
    void DownloaderWorkEnd();

    // Seams for tests.
    using TTickSource = std::function<std::uint32_t()>;
    void SetTickSource(TTickSource source);
    // The pause after each step of the check and at the end of a download.
    static void SetPauses(int stepPauseMs, int endPauseMs);
    // Stands in for GetFileVersionNumbers of the program file.
    using TVersionSource = TUpdateVersionSource;
    static TVersionSource SetVersionSource(TVersionSource source);
    // Stands in for the modal loop: given the wizard, answers the result.
    using Answerer = std::function<int(TUpdatesForm &form)>;
    static Answerer SetAnswerer(Answerer answerer);

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    bool FormCloseQuery();
    void PageControlChange();
    void UpdateActions();
    void NextActionExecute();
    void BackActionExecute();
    void CancelActionExecute();
    void HelpButtonClick();
    void ShowHelp();

    void RunCheck();
    void ShowUpdateInfo();
    void ShowNoUpdates();
    void DownloadSetup();
    void SetBrowserWaitCursor(bool wait);
    void ShowShieldButton();
    void MarkStep(int step, bool underWay);
    void Pause(int ms);
    void Disconnect();

    void SetWhatsNew(const QString &text) { m_whatsNew = text; }
    void SetDownloadUrl(const QString &text) { m_downloadUrl = text; }
    void SetLatestVersion(const QString &text) { m_latestVersion = text; }
    void SetSetupFileName(const QString &text) { m_setupFileName = text; }

    // Runs a handler; an error goes to the program's handling of unhandled
    // errors.
    void Guarded(const std::function<void()> &handler);
    std::uint32_t Ticks() const;

    std::unique_ptr<Ui::TUpdatesForm> m_ui;
    QAction *m_nextAction = nullptr;
    QAction *m_backAction = nullptr;
    QAction *m_cancelAction = nullptr;
    TWhatsNewBrowser *m_whatsNewBrowser1 = nullptr;
    TWhatsNewBrowser *m_whatsNewBrowser2 = nullptr;
    TROHTTPClient m_downloader;

    QString m_whatsNew;
    QString m_downloadUrl;
    QString m_latestVersion;
    QString m_setupFileName;
    QString m_downloadedFileName;
    // Why a completed download is not started ("" when it is).
    QString m_notStartedReason;
    std::uint32_t m_startTick = 0;
    std::uint32_t m_lastEstimateTick = 0;
    qint64 m_total = 0;
    qint64 m_progressScale = 1;
    bool m_working = false;
    int m_modalResult = 0;
    bool m_closeMainWindow = false;
    TTickSource m_tickSource;
};

} // namespace korv
