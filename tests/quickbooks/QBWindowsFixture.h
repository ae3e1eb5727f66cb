/*
 * Runs the QuickBooks forms in tests without a real QuickBooks or a user. While a QBWindowsTest
 * lives, its StandInData is the registered scheduling data, so calls made through it land in
 * counters and flags that the test reads or sets, and company files open through connection
 * strings built here. The answerer keeps each dialog's text and replies at once. Construction
 * deletes the registry key and resets the wizard's static delays; SetUp then gives the connection
 * its string, after the base fixture's own SetUp.
 */
#pragma once

// The QuickBooks windows over the stand-in, their message boxes answered
// and kept.

#include "QBConnector.h"
#include "QBStandInFixture.h"
#include "Registry.h"
#include "fQBMerchantConnection.h"
#include "fQBMerchantSession.h"
#include "fQuickBooksAdvancedOptions.h"
#include "fQuickBooksGeneralOptions.h"
#include "fQuickBooksOptions.h"
#include "fQuickBooksTimeOutOptions.h"
#include "fQuickBooksWizard.h"
#include "fRemoteConnection.h"
#include "ibqComponents.h"
#include "kxApplicationContext.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "uQBCCAuthorize.h"
#include "uQBConnection.h"
#include "uQBConnectorText.h"
#include "uQBConst.h"
#include "uQBSchedulingServices.h"
#include "uQBShell.h"
#include "uSettingKeys.h"
#include "widgets/TaskDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <optional>

using namespace korv;
using korv::testsvc::TQBConnector;
using korv::testsvc::TQBStandIn;

namespace {

template <class T> T *Control(QWidget &form, const char *name)
{
    T *control = form.findChild<T *>(QString::fromLatin1(name));
    // A miss records a failure but does not stop the test, so the caller gets null and must not
    // count on a control.
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// The scheduling data's QuickBooks side as the options and the wizard see
// it, over the stand-in: a connector text gets its password and time-out
// as the connection-string builder adds them.
class StandInData : public IQBSchedulingData {
public:
    // Keeps the object it displaces for the destructor to put back, so nested instances must go in
    // reverse order of creation.
    StandInData() { m_previous = SetQBSchedulingData(this); }
    ~StandInData() override { SetQBSchedulingData(m_previous); }

    bool IsQuickBooksInstalled() override { return installed; }
    bool IsQuickBooksRunning() override { return running; }
    void StartQuickBooks() override { ++starts; }
    QString GetCompanyFileFolder() override { return QDir::tempPath() + u'/'; }
    bool OpenCompanyFile(const QString &companyFile) override
    {
        opened << companyFile;
        // A set `answer` is returned without connecting, though the file is already in `opened`.
        // Left empty, the company info is really requested, and true means that GetCompanyInfo
        // returned.
        if (answer)
            return *answer;
        TibqCompany company;
        company.QBConnectionString = ConnectionString(companyFile);
        company.GetCompanyInfo();
        return true;
    }
    void ResetQBConnection() override { ++resets; }
    void ApplyConnectionString() override { ++applies; }
    TQBConnection *GetQBConnection() override { return &connection; }
    void ApplyTimeOuts() override { ++timeOutApplies; }
    quint32 GetPrimaryTimeOut() override { return TimeOut("PrimaryTimeOut", 3600000); }
    quint32 GetSecondaryTimeOut() override { return TimeOut("SecondaryTimeOut", 2147483647); }
    quint32 GetScheduleTimeOut() override { return TimeOut("ScheduleTimeOut", 60000); }
    bool RunQuickBooksWizard() override { return false; }

    static QString ConnectionString(const QString &text)
    {
        TqelSettings &settings = *ApplicationContext()->GetSettings();
        // Text without URL=, in upper or lower case, is taken as a company file: a.qbw becomes
        // ApplicationName = "KORV" CompanyFile = "a.qbw" DelayAfterClose = "1000", with no
        // password or Timeout.
        if (!text.toUpper().contains(QStringLiteral("URL=")))
            return QStringLiteral("ApplicationName = \"KORV\" CompanyFile = \"%1\" DelayAfterClose = \"1000\"").arg(text);
        QString result = text;
        // A password already in the text is kept; the stored one is decrypted and added only when
        // there is none.
        if (!QBConnectorHasPassword(text))
            result += u' ' + QBConnectorPasswordPart(DecryptString(QBPasswordSetting.Get(settings)));
        return result + QStringLiteral(" Timeout = \"60\"");
    }

    bool installed = true, running = true;
    std::optional<bool> answer;
    int starts = 0, resets = 0, applies = 0, timeOutApplies = 0;
    QStringList opened;
    TQBConnection connection;

private:
    static quint32 TimeOut(const char *name, quint32 def)
    {
        // Defaults pass through int, and 2147483647 is the largest that fits. A stored -1 would
        // come back as 4294967295.
        return quint32(ApplicationContext()->GetSettings()->GetInteger(QString::fromLatin1(name), int(def)));
    }
    IQBSchedulingData *m_previous;
};

// Message boxes are answered and kept; questions get `reply`.
class QBWindowsTest : public QBStandInTest {
protected:
    QBWindowsTest()
        : m_answerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
              messages << dialog.Content();
              TaskDialogResult result;
              result.modalResult = dialog.CommonButtons().testFlag(TaskDialogButton::Yes) ? reply : mrOk;
              return result;
          })
    {
        // Each test starts without settings, also when all run in one process.
        TRegistry().DeleteKey(QString::fromUtf16(ProgramKey));
        TQuickBooksWizardForm::SetStepWait(0);
        TQuickBooksWizardForm::SetButtonDelay(3500);
    }
    void SetUp() override
    {
        QBStandInTest::SetUp();
        m_data.connection.SetConnectionString(Connection());
    }
    TqelSettings &Settings() { return *m_context.GetSettings(); }
    QString Stored(const TSettingKey<QString> &key)
    {
        Settings().Clear(false);
        return key.Get(Settings());
    }

    TkxApplicationContext m_context;
    StandInData m_data;
    QStringList messages;
    int reply = mrYes;
    // Declared last so that it is destroyed first: its lambda uses `messages` and `reply`, which
    // must outlive it.
    ScopedTaskDialogAnswerer m_answerer;
};

} // namespace
