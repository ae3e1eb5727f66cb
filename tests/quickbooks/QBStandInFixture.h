#pragma once

#include "QBStandIn.h"
#include "TestEnvironment.h"
#include "ibqTransport.h"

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
        korv::ibqTransport::SetLocalServer([](const QByteArray &frame) {
            using korv::testsvc::TQBStandIn;
            return TQBStandIn::EncodeReply(TQBStandIn::Serve(TQBStandIn::DecodeRequest(frame)));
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
};
