#pragma once

// The scheduling data module over a fresh demo company served in this
// process and the scheduling test service over HTTP, logged in as the
// sample shop, with a fake for its dialogs and a tick count moved by hand.

#include "AccountService.h"
#include "BlockingCall.h"
#include "CatalogServices.h"
#include "ContentServices.h"
#include "CrashReporter.h"
#include "DateTime.h"
#include "HTTPServiceHost.h"
#include "PrivateMessage.h"
#include "QBStandIn.h"
#include "ROServer.h"
#include "SampleAccounts.h"
#include "ServerSettings.h"
#include "TestEnvironment.h"
#include "dmScheduling.h"
#include "ibqTransport.h"
#include "kxApplicationContext.h"
#include "kxScheduling_Intf.h"
#include "kxSessionManager.h"
#include "qelROFuncs.h"
#include "qelSettings.h"
#include "uQBPendingChanges.h"
#include "uSettingKeys.h"
#include "widgets/OutputProgress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QKeyEvent>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>

namespace korv::test {

// A day and hour as the scheduler stores it.
inline TDateTime At(int year, int month, int day, int hour = 9)
{
    return ToDateTime(QDateTime(QDate(year, month, day), QTime(hour, 0)));
}

// Answers the module's questions from queues and records what was asked.
class TFakeSchedulingPrompts : public ISchedulingPrompts {
public:
    QStringList Asked;
    std::deque<int> Answers;              // one per question; saNone when empty
    std::deque<bool> Verified;            // the box of choices
    int Next()
    {
        if (Answers.empty())
            return saNone;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    TSchedulingChoice Choice(const QString &name)
    {
        Asked << name;
        const bool verified = !Verified.empty() && Verified.front();
        if (!Verified.empty())
            Verified.pop_front();
        return {Next(), verified};
    }

    int CompanyFileAccess(const QString &text) override
    {
        Asked << u"access: "_qs + text.left(40);
        return Next();
    }
    int ConfirmMemoUpdate(const QString &question) override
    {
        Asked << question;
        return Next();
    }
    TSchedulingChoice DeleteAppointment() override { return Choice(u"delete"_qs); }
    TSchedulingChoice RescheduleInvoiced() override { return Choice(u"reschedule"_qs); }
    TSchedulingChoice ChangeInstallers(const QString &technicians, const QString &bay) override
    {
        return Choice(u"adjust "_qs + technicians + u'/' + bay);
    }
    int WorkOrderNotFound() override
    {
        Asked << u"unfound"_qs;
        return Next();
    }
    void ShowUpcSynch() override { Asked << u"synch shown"_qs; }
    void CloseUpcSynch() override { Asked << u"synch closed"_qs; }
    int NPDPrompt() override
    {
        Asked << u"npd"_qs;
        return Next();
    }
    int DebugConfirm(TDebugDialog dialog, const QString &details) override
    {
        Asked << u"debug %1: %2"_qs.arg(int(dialog)).arg(details);
        return Next();
    }
    int WrongCompanyFile() override
    {
        Asked << u"wrong file"_qs;
        return Next();
    }
    int EnableUAC() override
    {
        Asked << u"uac"_qs;
        return Next();
    }
    void AutoLoginFailed() override { Asked << u"auto login"_qs; }
    void ItemInUse() override { Asked << u"in use"_qs; }
    bool RunQuickBooksWizard() override
    {
        Asked << u"wizard"_qs;
        return Next() == saOk;
    }
    void ApplyMainFormSettings() override { Asked << u"apply settings"_qs; }
    void ShowOptions(const QString &frame) override { Asked << u"options "_qs + frame; }
    void RunNPDReportAction() override { Asked << u"NpdReportAction"_qs; }
    void OpenWebPage(const QString &url) override { Asked << u"web "_qs + url; }
    void EnableActiveForm(bool enabled) override { Asked << (enabled ? u"form on"_qs : u"form off"_qs); }
};

// Collects the private messages posted to the main window.
class TMessageSink : public QObject {
public:
    QList<std::pair<int, qintptr>> Messages;
    QList<std::pair<int, qintptr>> Take()
    {
        QCoreApplication::sendPostedEvents(this);
        return std::exchange(Messages, {});
    }

protected:
    void customEvent(QEvent *event) override
    {
        if (event->type() == PrivateMessageEvent::EventType()) {
            const auto *message = static_cast<PrivateMessageEvent *>(event);
            Messages.append({message->Message(), message->WParam()});
        }
    }
};

class SchedulingDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace Qt::Literals::StringLiterals;
        kxScheduling_Intf_Initialize();
        testsvc::ConfigureServerEnvelope(m_server);
        testsvc::TSampleAccounts &accounts = testsvc::RegisterAccountService(m_server).Accounts();
        m_content = &testsvc::RegisterContentServices(m_server, accounts);
        m_service = &testsvc::RegisterCatalogServices(m_server, accounts, *m_content).Scheduling();
        m_service->SetAnchor(QDate(2011, 3, 15));
        m_host = std::make_unique<testsvc::THTTPServiceHost>(m_server);
        m_host->Start();

        m_file = Folders().root + u"/demo-%1.qbw"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
        testsvc::TQBStandIn::SeedDemoCompany(m_file);
        // Changes an earlier test left pending belong to its company file.
        QDir(TQBPendingChanges::DefaultFolder()).removeRecursively();
        testsvc::TQBStandIn::ResetKeptConnection();
        ibqTransport::SetLocalServer([this](const QByteArray &frame) {
            const auto request = testsvc::TQBStandIn::DecodeRequest(frame);
            if (m_intercept) {
                QByteArray reply = m_intercept(request);
                if (!reply.isEmpty())
                    return reply;
            }
            return testsvc::TQBStandIn::EncodeReply(testsvc::TQBStandIn::Serve(request));
        });

        m_context = std::make_unique<TkxApplicationContext>();
        TkxSessionManager &session = *m_context->GetSessionManager();
        session.SetLocation(m_host->BaseURL() + u"/kxt/carguides/KXHarbor25.dll/BIN"_s);
        ASSERT_TRUE(session.Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                                  QString::fromUtf16(testsvc::SamplePassword)));
        GetRemoteMessage(session.Location()).OnInitializeMessage = [this](const QString &, const QString &name) {
            m_calls << name;
        };
        QBFileNameSetting.Set(*m_context->GetSettings(), m_file);
        SetMainWindowTarget(&m_sink);
        MakeData(false);
    }
    void TearDown() override
    {
        ReleaseHeld();
        m_data.reset();
        m_context.reset();
        SetMainWindowTarget(nullptr);
        ibqTransport::SetLocalServer({});
        testsvc::TQBStandIn::ResetKeptConnection();
        m_content->Reload();
        FreeRemoteObjects();
        m_host->Stop();
    }
    void MakeData(bool debug)
    {
        m_data.reset();
        TSchedulingData::TOptions options;
        options.Debug = debug;
        m_data = std::make_unique<TSchedulingData>(*m_context, options);
        m_data->SetPrompts(&m_prompts);
        m_data->SetTickSource([this] { return m_tick; });
    }
    TqelSettings &Settings() { return *m_context->GetSettings(); }
    // Bays "Bay A" (0) and "Bay B" (1), the scheduler's resources.
    void LoadTwoBays()
    {
        using namespace Qt::Literals::StringLiterals;
        kxInstallBayArray bays;
        for (const auto &[id, caption] : {std::pair{0, u"Bay A"_s}, {1, u"Bay B"_s}}) {
            auto bay = std::make_unique<kxInstallBay>();
            bay->BayId = id;
            bay->Caption = caption;
            bays.Add(std::move(bay));
        }
        m_data->SetInstallBays(bays);
        m_data->LoadBayResources(m_data->SchedulerStorage());
    }
    QStringList Requests() const { return testsvc::TQBStandIn::RequestLog(m_file); }
    int RequestCount(const QString &kind) const
    {
        int count = 0;
        for (const QString &line : Requests())
            count += line.startsWith(kind + u' ');
        return count;
    }

    // Holds each request of a kind until ReleaseHeld or m_release, as a
    // QuickBooks that is slow or never answers does (a minute at most: a
    // failing test does not hang); m_held is true while one is held.
    void HoldRequests(const QString &kind)
    {
        m_release = false;
        m_intercept = [this, kind](const testsvc::TQBStandInRequest &request) {
            if (request.Text.contains(kind)) {
                m_held = true;
                QDeadlineTimer deadline(std::chrono::seconds(60));
                while (!m_release && !deadline.hasExpired())
                    QThread::msleep(2);
                m_held = false;
            }
            return QByteArray();
        };
    }
    // Answers each request of a kind at once, with Escape pressed on target
    // as the answer comes: after the wait for it, before it is handled.
    void EscapeWithTheAnswer(const QString &kind, QObject *target)
    {
        m_intercept = [kind, target](const testsvc::TQBStandInRequest &request) {
            if (!request.Text.contains(kind))
                return QByteArray();
            QByteArray reply = testsvc::TQBStandIn::EncodeReply(testsvc::TQBStandIn::Serve(request));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            return reply;
        };
    }
    // Runs `action` while QuickBooks holds the first request of a kind
    // (as "<InvoiceAddRq>") past the user's Cancel, given as soon as it is
    // held; then the held request runs unheard, as a late answer does: the
    // change is made, its answer lost. Unless `arrives` is false: then it
    // never reaches QuickBooks.
    void CancelledThenMade(const QString &kind, const std::function<void()> &action, bool arrives = true)
    {
        std::optional<testsvc::TQBStandInRequest> held;
        std::atomic<bool> holding = false, release = false;
        m_intercept = [&](const testsvc::TQBStandInRequest &request) {
            if (held || !request.Text.contains(kind))
                return QByteArray();
            held = request;
            holding = true;
            while (!release)
                QThread::msleep(2);
            return QByteArray("ERROR 600\n600: The remote connector could not be reached: Operation too slow");
        };
        {
            const TBlockingCallWaiter cancel([&holding] {
                if (holding)
                    throw EBlockingCallAbandoned();
            });
            action();
        }
        release = true;
        BlockingCall::EndCalls();
        m_intercept = {};
        ASSERT_TRUE(held);
        if (arrives)
            testsvc::TQBStandIn::Serve(*held);
    }
    // Lets the held requests go and waits for the calls that were left to
    // finish unseen.
    void ReleaseHeld()
    {
        m_release = true;
        BlockingCall::EndCalls();
    }

    TROServer m_server;
    testsvc::TContentServices *m_content = nullptr;
    testsvc::TSchedulingService *m_service = nullptr;
    std::unique_ptr<testsvc::THTTPServiceHost> m_host;
    QString m_file;
    std::function<QByteArray(const testsvc::TQBStandInRequest &)> m_intercept;
    std::atomic<bool> m_held = false;
    std::atomic<bool> m_release = false;
    std::unique_ptr<TkxApplicationContext> m_context;
    std::unique_ptr<TSchedulingData> m_data;
    TFakeSchedulingPrompts m_prompts;
    TMessageSink m_sink;
    // The scheduling and other service operations called, in order.
    QStringList m_calls;
    std::uint32_t m_tick = 1000;
};

} // namespace korv::test
