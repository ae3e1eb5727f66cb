/*
 * Seeds the registry first, then builds the data module and logs its session in, so a test starts
 * from a known ranking. Tests create their own TOptionsForm, hand it to OpenPage and reach the
 * widgets by object name through Find. The module sits in a protected pointer that a test may
 * reset when a window brings its own.
 */
#pragma once

// The options dialog with the data module's session on the test product
// service (a server library), logged in as the sample user, and a stored
// manufacturer ranking.

#include "QStringPrinter.h"

#include "MachineSettings.h"
#include "Registry.h"
#include "SampleAccounts.h"
#include "dmApplication.h"
#include "fOptions.h"
#include "fProductOptions.h"
#include "kxSessionManager.h"
#include "qelROFuncs.h"
#include "qelRegFuncs.h"

#include <QCommandLinkButton>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>

namespace korv::test {
namespace {

using namespace Qt::Literals::StringLiterals;

const QString RankKey = u'\\' + QString::fromUtf16(ProgramKey) + QStringLiteral("Rank\\");

// Old values are deleted first, so nothing of an earlier ranking mixes with the new one.
void WriteRankValues(const QList<std::pair<QString, int>> &values)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(RankKey, true));
    DeleteRegValues(reg);
    for (const auto &[name, value] : values)
        reg.WriteInteger(name, value);
}

class ProductOptionsTest : public ::testing::Test {
protected:
    // A manufacturer id stores its rank under the plain number and its shown flag under the number
    // plus "chk": id 3 has rank 2 and is shown, id 2 has rank 3 and is hidden.
    ProductOptionsTest()
    {
        // The sample ranking korv-setup --sample-user writes, a hidden
        // manufacturer and a stale entry of one no longer listed.
        WriteRankValues({{u"Ranked"_s, 1}, {u"1"_s, 1}, {u"1chk"_s, 1}, {u"3"_s, 2}, {u"3chk"_s, 1},
                         {u"2"_s, 3}, {u"2chk"_s, 0}, {u"99"_s, 0}, {u"99chk"_s, 0}});
        TRegistry reg;
        EXPECT_TRUE(reg.OpenKey(u'\\' + QString::fromUtf16(ProgramKey), true));
        reg.WriteBool(u"UniversalProducts"_s, false);
        m_data = std::make_unique<TApplicationData>();
        TkxSessionManager *session = m_data->GetSessionManager();
        session->SetLocation(QStringLiteral(CATALOG_SERVER_DLL));
        EXPECT_TRUE(session->Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                                   QString::fromUtf16(testsvc::SamplePassword)));
    }
    ~ProductOptionsTest() override
    {
        // The module must go while the shared remote objects still exist.
        m_data.reset();
        FreeRemoteObjects();
    }

    TProductOptionsFrame *OpenPage(TOptionsForm &form)
    {
        auto *panel = form.findChild<QCommandLinkButton *>(QStringLiteral("ProductPanel"));
        EXPECT_TRUE(panel && panel->isEnabled());
        // EXPECT_TRUE does not stop the function, so a missing button still has to be skipped
        // here.
        if (panel)
            panel->click();
        auto *page = dynamic_cast<TProductOptionsFrame *>(form.Frame());
        EXPECT_NE(page, nullptr);
        return page;
    }
    template <class T>
    static T &Find(QWidget &parent, const char *name)
    {
        T *control = parent.findChild<T *>(QString::fromLatin1(name));
        // A reference cannot be null, so a missing widget throws its name, which fails the test.
        if (!control)
            throw std::runtime_error(name);
        return *control;
    }
    static bool ApplyEnabled(TOptionsForm &form)
    {
        form.ApplyActionUpdate();
        return Find<QPushButton>(form, "ApplyButton").isEnabled();
    }

    std::unique_ptr<TApplicationData> m_data;
};

} // namespace
} // namespace korv::test
