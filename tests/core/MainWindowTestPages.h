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

// Stands for the home page of a later subsystem: the window knows it by
// its class name.
class THomePage : public TLoggingPage {
    Q_OBJECT
public:
    Q_INVOKABLE explicit THomePage(QWidget *owner) : TLoggingPage(owner) {}
};

class TLoggingFrame : public TNavigatorBaseFrame {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLoggingFrame(QWidget *owner) : TNavigatorBaseFrame(owner) {}
    void GroupActivated() override { CallLog() << QStringLiteral("Frame:GroupActivated"); }
    void ApplySettings() override { CallLog() << QStringLiteral("Frame:ApplySettings"); }
};

// The main window's tables are as before once the object goes, whatever
// was registered meanwhile.
class ScopedMainFormTables {
public:
    ScopedMainFormTables()
        : m_pages(PageTable()), m_navigationGroups(NavigationGroupTable()), m_ribbonGroups(RibbonGroupTable())
    {
    }
    ~ScopedMainFormTables()
    {
        PageTable() = m_pages;
        NavigationGroupTable() = m_navigationGroups;
        RibbonGroupTable() = m_ribbonGroups;
        ActionHandlerTable() = m_actionHandlers;
        MessageHandlerTable() = m_messageHandlers;
        RegisterTranslateFrame(m_translateFrame);
    }

private:
    std::vector<TkxPage> m_pages;
    std::vector<TNavigationGroupRow> m_navigationGroups;
    std::vector<TRibbonGroupRow> m_ribbonGroups;
    const std::vector<TActionHandlerRow> m_actionHandlers = ActionHandlerTable();
    const std::vector<TMessageHandlerRow> m_messageHandlers = MessageHandlerTable();
    const TranslateFrameFactory m_translateFrame = RegisteredTranslateFrame();

public:
    ScopedMainFormTables(const ScopedMainFormTables &) = delete;
    ScopedMainFormTables &operator=(const ScopedMainFormTables &) = delete;
};

// Registers the test pages for the lifetime of the object.
class ScopedTestPageTable : public ScopedMainFormTables {
public:
    ScopedTestPageTable()
    {
        RegisterPage<TFirstPage>(QStringLiteral("First"), 20);
        RegisterPage<TSecondPage>(QStringLiteral("Second"), 21);
        RegisterPage<TDerivedPage>(QStringLiteral("Derived"), 22);
        RegisterPage<TThirdPage>(QStringLiteral("Third"), 23);
        RegisterPage<TFourthPage>(QStringLiteral("Fourth"), 34);
        CallLog().clear();
    }
};

} // namespace korv::test
