#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QStackedWidget;
class QTabBar;
class QToolButton;

namespace korv {

class TBasePage;
class TPageControl;

// One tab of the page control. It owns its page and frees it (through
// TBasePage::FreePage) when it goes, then leaves the page control.
class TTabSheet : public QWidget {
    Q_OBJECT

public:
    explicit TTabSheet(TPageControl *pageControl);
    ~TTabSheet() override;

    TPageControl *PageControl() const { return m_pageControl; }
    TBasePage *Page() const { return m_page; }
    // Puts the page into the sheet, filling it, and links both ways.
    void SetPage(TBasePage *page);
    // Frees the page now (guarded by the caller); the sheet stays.
    void FreePage();

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    // Position among the page control's tabs; -1 before it is attached.
    int TabIndex() const;

private:
    friend class TPageControl;
    TPageControl *m_pageControl;
    TBasePage *m_page = nullptr;
    QString m_caption;
    int m_imageIndex = -1;
};

// The page area: a row of tabs (which can be hidden), a close button and a
// drop-down of all tabs beside it, and the active tab's sheet below. Every
// change of the active tab, by the user or by the program, first asks
// OnChanging, which may refuse it; Changed follows every change. A tab sheet
// removed while active hands the activation to the first tab.
class TPageControl : public QWidget {
    Q_OBJECT

public:
    explicit TPageControl(QWidget *parent = nullptr);
    ~TPageControl() override;

    // Appends the sheet; the first sheet of an empty control becomes the
    // active one at once (without asking OnChanging).
    void AddSheet(TTabSheet *sheet);
    int SheetCount() const { return int(m_sheets.size()); }
    TTabSheet *Sheet(int index) const;
    int IndexOf(const TTabSheet *sheet) const { return m_sheets.indexOf(const_cast<TTabSheet *>(sheet)); }
    QList<TTabSheet *> Sheets() const { return m_sheets; }

    TTabSheet *ActiveSheet() const { return m_active; }
    int ActiveIndex() const { return IndexOf(m_active); }
    // False when the change was refused.
    bool SetActiveSheet(TTabSheet *sheet);

    void SetTabsVisible(bool visible);
    bool TabsVisible() const;
    // Whether the close button is offered.
    void SetCloseButtonEnabled(bool enabled);
    QTabBar *TabBar() const { return m_tabBar; }
    QToolButton *CloseButton() const { return m_closeButton; }
    QToolButton *GoButton() const { return m_goButton; }

    // Asked before the active tab changes to the given sheet.
    std::function<bool(TTabSheet *newSheet)> OnChanging;
    // The images of the tabs, by a sheet's image index.
    std::function<QIcon(int imageIndex)> ImageOf;

signals:
    void Changed();
    // The close button (for the active tab) or a middle click on a tab.
    void CloseRequested(TTabSheet *sheet);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TTabSheet;
    void RemoveSheet(TTabSheet *sheet);
    void SheetChanged(TTabSheet *sheet);
    void TabBarChanged(int index);
    void Activate(TTabSheet *sheet);
    void SyncTabBar();
    void BuildGoMenu();

    QWidget *m_tabRow;
    QTabBar *m_tabBar;
    QToolButton *m_goButton;
    QToolButton *m_closeButton;
    QStackedWidget *m_stack;
    QList<TTabSheet *> m_sheets;
    TTabSheet *m_active = nullptr;
    bool m_syncing = false;
};

} // namespace korv
