#pragma once

#include "QBStandIn.h"
#include "TestEnvironment.h"
#include "ibqTransport.h"
#include "uQBEntity.h"

#include <QDir>
#include <QUuid>

#include <gtest/gtest.h>

// A fresh demo company served in this process; the stand-in's request log
// and settings are reached through the file.
class QBStandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_file = korv::test::Folders().root + QStringLiteral("/demo-%1.qbw").arg(QUuid::createUuid().toString(QUuid::Id128));
        korv::testsvc::TQBStandIn::SeedDemoCompany(m_file);
        korv::testsvc::TQBStandIn::ResetKeptConnection();
        korv::ibqTransport::SetLocalServer([this](const QByteArray &frame) {
            using korv::testsvc::TQBStandIn;
            const auto request = TQBStandIn::DecodeRequest(frame);
            if (request.Action.isEmpty()) {
                m_requests << request.Text;
                if (m_onRequest)
                    m_onRequest(request.Text);
            }
            return TQBStandIn::EncodeReply(TQBStandIn::Serve(request));
        });
    }
    void TearDown() override
    {
        korv::ibqTransport::SetLocalServer({});
        korv::testsvc::TQBStandIn::ResetKeptConnection();
    }
    QString Connection(const QString &application = QStringLiteral("KORV")) const
    {
        return QStringLiteral("ApplicationName = \"%1\" CompanyFile = \"%2\" DelayAfterClose = \"1000\"")
            .arg(application, m_file);
    }
    QStringList Log() const { return korv::testsvc::TQBStandIn::RequestLog(m_file); }

    QString m_file;
    // The qbXML texts served, and a hook that runs before each is answered.
    QStringList m_requests;
    std::function<void(const QString &text)> m_onRequest;
};

// A refresh timer fired by hand; every list made while a TFakeTimers lives gets one.
class TFakeTimer : public korv::IQBRefreshTimer {
public:
    static inline QList<TFakeTimer *> All;
    TFakeTimer() { All << this; }
    ~TFakeTimer() override { All.removeOne(this); }
    void SetInterval(int milliseconds) override { Interval = milliseconds; }
    void Start() override
    {
        Active = true;
        ++Starts;
    }
    void Stop() override { Active = false; }
    bool IsActive() const override { return Active; }
    void SetHandler(std::function<void()> handler) override { Fire = std::move(handler); }
    int Interval = 0, Starts = 0;
    bool Active = false;
    std::function<void()> Fire;
};

class TFakeTimers {
public:
    TFakeTimers()
    {
        korv::SetQBRefreshTimerFactory([] { return std::make_unique<TFakeTimer>(); });
    }
    ~TFakeTimers() { korv::SetQBRefreshTimerFactory({}); }
};
