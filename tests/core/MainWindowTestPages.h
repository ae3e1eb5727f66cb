#pragma once

#include "fBase.h"
#include "fMain.h"
#include "fNavigatorBase.h"

#include <QStringList>

#include <algorithm>

namespace korv::test {

// What the test pages and frames were asked to do, in order ("First:LoadLayout").
inline QStringList &CallLog()
{
    static QStringList log;
    return log;
}

// A page that logs every call the main window makes and answers the
// Can-questions as the test sets them.
class TLoggingPage : public TBasePage {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TLoggingPage(QWidget *owner) : TBasePage(owner) {}

    bool AllowClose = true;
    bool AllowDeactivate = true;
    bool AllowActivate = true;

    void PageActivated() override { Log(QStringLiteral("PageActivated")); }
    void ApplySettings() override { Log(QStringLiteral("ApplySettings")); }
    void LoadLayout() override { Log(QStringLiteral("LoadLayout")); }
    void SaveLayout() override { Log(QStringLiteral("SaveLayout")); }
    void UpdateAppearance() override
    {
        TBasePage::UpdateAppearance();
        Log(QStringLiteral("UpdateAppearance"));
    }
    bool CanClose() override { return AllowClose; }
    bool CanDeactivate() override { return AllowDeactivate; }
    bool CanActivate() override { return AllowActivate; }

private:
    void Log(const QString &call)
    {
        // Calls made from the base constructor, before the page has its
        // name, are not the main window's.
        if (!objectName().isEmpty())
            CallLog() << objectName().mid(1).chopped(4) + u':' + call;
    }
};

class TFirstPage : public TLoggingPage {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFirstPage(QWidget *owner) : TLoggingPage(owner) {}
};

class TSecondPage : public TLoggingPage {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSecondPage(QWidget *owner) : TLoggingPage(owner) {}
};

// Derives from a page class that has its own row in the table.
class TDerivedPage : public TSecondPage {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDerivedPage(QWidget *owner) : TSecondPage(owner) {}
};

class TThirdPage : public TLoggingPage {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TThirdPage(QWidget *owner) : TLoggingPage(owner) {}
};

class TFourthPage : public TLoggingPage {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFourthPage(QWidget *owner) : TLoggingPage(owner) {}
};

class TLoggingFrame : public TNavigatorBaseFrame {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLoggingFrame(QWidget *owner) : TNavigatorBaseFrame(owner) {}
    void GroupActivated() override { CallLog() << QStringLiteral("Frame:GroupActivated"); }
    void ApplySettings() override { CallLog() << QStringLiteral("Frame:ApplySettings"); }
};

// Puts the test pages into the page table for the lifetime of the object.
class ScopedTestPageTable {
public:
    ScopedTestPageTable()
    {
        m_saved = PageTable();
        auto &table = PageTable();
        table.push_back({&TFirstPage::staticMetaObject, QStringLiteral("First"), 20});
        table.push_back({&TSecondPage::staticMetaObject, QStringLiteral("Second"), 21});
        table.push_back({&TDerivedPage::staticMetaObject, QStringLiteral("Derived"), 22});
        table.push_back({&TThirdPage::staticMetaObject, QStringLiteral("Third"), 23});
        table.push_back({&TFourthPage::staticMetaObject, QStringLiteral("Fourth"), 34});
        CallLog().clear();
    }
    ~ScopedTestPageTable() { PageTable() = m_saved; }

private:
    std::vector<TkxPage> m_saved;
};

} // namespace korv::test
