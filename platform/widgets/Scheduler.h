#pragma once

// The scheduler: a day view (each shown day, then its bays, time down the
// side) and a timeline view (bays as rows, time across) over a
// TSchedulerStorage. The widget keeps only layout caches; every change of an
// appointment goes back through the storage.

#include "SchedulerStorage.h"

#include <QDate>
#include <QLocale>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QMenu;
class QPainter;
class QScrollBar;
class QToolButton;

namespace korv {

enum class TSchedulerViewType { Day, Timeline };

// Buttons of the bay navigator.
enum class TSchedulerResourceButton { First, PreviousPage, Previous, Next, NextPage, Last, ShowMore, ShowFewer };

// What lies under a point of the view.
struct TSchedulerHit {
    enum Kind { None, DateHeader, ResourceHeader, TimeRuler, AllDayArea, Content, Event };
    enum Edge { NoEdge, StartEdge, FinishEdge };
    Kind kind = None;
    QDate date;
    int resourceId = -1;   // -1: none, 0 and above a bay
    TDateTime time = 0;    // the start of the cell under the point
    qint64 eventId = 0;
    Edge edge = NoEdge;
};

class TScheduler;

// The weekday's one-letter heading (1 = Monday). The C locale, which a
// session without LANG gets, would give digits: English names stand in.
QString SchedulerNarrowDayName(int weekday, const QLocale &locale = QLocale());

// Month calendar: as many months as fit (or a set number of rows), days with
// appointments bold, a day or a range selected by click, drag or
// Shift-click across months. Linked to a scheduler it shows what the
// scheduler shows and moves it.
class TSchedulerDateNavigator : public QWidget {
    Q_OBJECT

public:
    explicit TSchedulerDateNavigator(QWidget *parent = nullptr);

    void SetScheduler(TScheduler *scheduler);
    TScheduler *Scheduler() const { return m_scheduler; }
    // Used for the bold days when no scheduler is linked.
    void SetStorage(TSchedulerStorage *storage);

    // 1 Monday .. 7 Sunday.
    int FirstDayOfWeek() const { return m_firstDayOfWeek; }
    void SetFirstDayOfWeek(int day);
    // 0: as many rows as fit.
    void SetRowCount(int rows);

    QDate FirstShownMonth() const { return m_firstMonth; }
    void SetFirstShownMonth(const QDate &month);
    int ShownMonthCount() const;
    // The first and last day of the shown months.
    QDate FirstDate() const { return m_firstMonth; }
    QDate LastDate() const;

    QDate SelectionStart() const { return m_selStart; }
    QDate SelectionFinish() const { return m_selFinish; }
    // Selects days without telling anybody but the painter.
    void SetSelection(const QDate &start, const QDate &finish);
    bool IsBold(const QDate &day) const;

    // The day cell of a point, null outside the days.
    QDate DateAt(const QPoint &point) const;
    QRect DayRect(const QDate &day) const;

    QSize sizeHint() const override;

signals:
    void SelectionChanged(const QDate &start, const QDate &finish);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize MonthSize() const;
    int Columns() const;
    int Rows() const;
    QRect MonthRect(int index) const;
    QDate MonthGridStart(const QDate &month) const;
    void Select(const QDate &start, const QDate &finish, bool notify);
    void UpdateBold();

    QPointer<TScheduler> m_scheduler;
    QPointer<TSchedulerStorage> m_storage;
    QMetaObject::Connection m_storageConnection;
    int m_firstDayOfWeek = 7;
    int m_rowCount = 0;
    QDate m_firstMonth;
    QDate m_selStart, m_selFinish;
    QDate m_anchor;
    bool m_dragging = false;
    std::unique_ptr<QSet<QDate>> m_bold;
    bool m_boldValid = false;
};

class TScheduler : public QWidget {
    Q_OBJECT

public:
    explicit TScheduler(QWidget *parent = nullptr);
    ~TScheduler() override;

    TSchedulerStorage *Storage() const { return m_storage; }
    void SetStorage(TSchedulerStorage *storage);

    TSchedulerViewType ViewType() const { return m_viewType; }
    void SetViewType(TSchedulerViewType type);

    // Start of week, work days and work time of the view.
    const TSchedulerViewSettings &ViewSettings() const { return m_settings; }
    void SetViewSettings(const TSchedulerViewSettings &settings);

    // Day view: rows of work time only. Timeline view: work time and work days only.
    bool WorkTimeOnly() const { return m_workTimeOnly; }
    void SetWorkTimeOnly(bool on);
    bool WorkDaysOnly() const { return m_workDaysOnly; }
    void SetWorkDaysOnly(bool on);
    // All-day events inside the day's content instead of the header area above.
    bool AllDayEventsInContent() const { return m_allDayInContent; }
    void SetAllDayEventsInContent(bool on);
    // Events without a bay are shown in every bay's column (else hidden).
    bool ShowEventsWithoutResource() const { return m_showNoResource; }
    void SetShowEventsWithoutResource(bool on);
    // Minutes per row (30).
    int TimeScale() const { return m_timeScale; }

    // Bays per page, 0 for all; the first bay shown.
    int ResourcesPerPage() const { return m_perPage; }
    void SetResourcesPerPage(int count);
    int FirstVisibleResourceIndex() const { return m_firstResource; }
    void SetFirstVisibleResourceIndex(int index);
    // The bays of the current page, in storage order.
    QList<int> VisibleResourceIds() const;
    bool IsResourceButtonEnabled(TSchedulerResourceButton button) const;
    // Runs a bay navigator button as a click would (hook first).
    void ClickResourceButton(TSchedulerResourceButton button);
    bool ResourceNavigatorVisible() const { return m_resourceNavigatorVisible; }
    void SetResourceNavigatorVisible(bool on);

    // The days shown, ascending.
    const QList<QDate> &SelectedDays() const { return m_days; }
    void SetSelectedDays(const QList<QDate> &days);
    void SelectDays(const QDate &start, const QDate &finish);
    QDate FirstVisibleDate() const { return m_days.isEmpty() ? QDate() : m_days.first(); }
    // Shows that date, keeping the number of shown days.
    void GoToDate(const QDate &date);

    // Previous/next appointment buttons.
    bool NavigationButtonsVisible() const { return m_navButtonsVisible; }
    void SetNavigationButtonsVisible(bool on);
    // The nearest event start before the first / after the last shown day.
    std::optional<TDateTime> PreviousEventStart() const;
    std::optional<TDateTime> NextEventStart() const;
    void ClickNavigationButton(bool next);

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);

    // The selected block of time on a bay.
    TDateTime SelStart() const { return m_selStart; }
    TDateTime SelFinish() const { return m_selFinish; }
    int SelResource() const { return m_selResource; }
    void SetSelection(TDateTime start, TDateTime finish, int resourceId);

    QList<qint64> SelectedEventIds() const { return m_selectedEvents; }
    void SelectEvent(qint64 id);
    void ClearEventSelection();
    // Unselects the block of time, leaving its start.
    void ClearCellSelection();

    // Commands of the pop-up menus and the main window.
    // New event on the selection through the editing hook and the editor.
    void CreateEventViaDialog(bool allDay);
    void EditEvent(qint64 id);
    void EditEventInPlace(qint64 id);
    void DeleteSelectedEvents();

    // Hooks. An unset hook allows.
    // (event, allow, in-place). The event is a working copy; a new one has id 0.
    std::function<void(TSchedulerEvent &, bool &, bool)> OnBeforeEditing;
    std::function<void(const TSchedulerEvent &, bool &)> OnBeforeDragEvent;
    // (the event as it will be stored, accept).
    std::function<void(TSchedulerEvent &, bool &)> OnAfterDragEvent;
    std::function<void(const TSchedulerEvent &, bool &)> OnBeforeSizingEvent;
    std::function<void(TSchedulerEvent &, bool &)> OnAfterSizingEvent;
    // (menu, its content is for an event, handled: do not show).
    std::function<void(QMenu *, bool, bool &)> OnContextPopup;
    // Before a bay navigator button acts (handled: it does not).
    std::function<void(TSchedulerResourceButton, bool &)> OnResourceNavigatorButtonClick;
    // Before a previous/next appointment button acts.
    std::function<void(bool next, bool &)> OnNavigationButtonClick;
    // Opens the event editor for a working copy; true when it was posted.
    // The default is the program-wide editor factory.
    std::function<bool(TSchedulerEvent &)> OnShowEventEditor;

    // Hit testing in widget coordinates.
    TSchedulerHit HitTest(const QPoint &point) const;
    // Where an event is drawn (first piece for a shared one), in widget coordinates.
    QList<QRect> EventRects(qint64 id) const;
    QRect CellRect(const QDate &date, int resourceId, TDateTime time) const;

    // Layout work done so far (benchmarks and tests).
    int LayoutCount() const { return m_layoutCount; }
    // Forces the layout now (benchmarks).
    void EnsureLayout() const;
    int FirstVisibleRow() const;
    void SetFirstVisibleRow(int row);
    int RowHeight() const { return m_rowHeight; }
    // The rows shown in full (day view) or the time slots (timeline).
    int VisibleRowCount() const;
    // The row (timeline: the slot of the first shown day) of a time of day.
    int RowOfTime(const QTime &time) const;
    // Puts the work start first: where the view opens and goes back to when
    // the work time or the view changes.
    void ScrollToWorkStart();
    // Scrolls the time and pages the bays so that the block from start to
    // finish on the bay (-1: any) is in view; the start wins when both do
    // not fit. Days are not changed.
    void MakeTimeVisible(TDateTime start, TDateTime finish, int resourceId = -1);
    // The same for a stored event on the shown days, on the first of its
    // bays when none of them is shown.
    void MakeEventVisible(qint64 id);

    // Paints a day of the day view for print: the given days and bays with
    // every row of the view fitted into the rectangle.
    void PaintForPrint(QPainter &painter, const QRectF &rect, const QDate &day, const QList<int> &resourceIds) const;

    // Layout caches, internal to the widget.
    struct Layout;
    struct Geometry;

    // Texts of the menus and navigator, through SchedulerText.
    static QString Text(const char *text);

signals:
    void SelectedDaysChanged();
    void SelectionChanged();
    void EventSelectionChanged();
    // After a bay navigator button or the per-page count changed the page.
    void ResourcePageChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TSchedulerPainter;

    void Invalidate();
    void UpdateScrollBar();
    // A first row asked for before the view had its size: kept until the
    // user scrolls, so that a later size still shows it.
    void ScrollTo(int row);
    void UpdateButtons();
    const Layout &CurrentLayout() const;
    Geometry MakeGeometry(const QRect &area, int firstRow, int rowHeight) const;
    QRect ContentArea() const;
    QList<QDate> LayoutDays() const;
    int RowCount() const;
    QTime FirstRowTime() const;
    QList<int> ColumnResources() const;

    void StartDrag(const QPoint &pos);
    void UpdateDrag(const QPoint &pos);
    void FinishDrag();
    void CancelDrag();
    void CommitInPlace();
    void CancelInPlace();
    bool RunBeforeEditing(TSchedulerEvent &event, bool inPlace);
    bool ShowEditor(TSchedulerEvent &event);
    void FillEventMenu(QMenu &menu, qint64 id);
    void FillContentMenu(QMenu &menu);
    void GoToDateDialog();

    QPointer<TSchedulerStorage> m_storage;
    QMetaObject::Connection m_conn[3];
    TSchedulerViewType m_viewType = TSchedulerViewType::Day;
    TSchedulerViewSettings m_settings;
    bool m_workTimeOnly = false;
    bool m_workDaysOnly = false;
    bool m_allDayInContent = false;
    bool m_showNoResource = true;
    int m_timeScale = 30;
    int m_perPage = 0;
    int m_firstResource = 0;
    bool m_resourceNavigatorVisible = true;
    bool m_navButtonsVisible = true;
    bool m_readOnly = false;
    QList<QDate> m_days;
    TDateTime m_selStart = 0, m_selFinish = 0;
    int m_selResource = -1;
    QList<qint64> m_selectedEvents;

    int m_rowHeight = 22;
    QScrollBar *m_scroll = nullptr;
    std::optional<int> m_wantedRow;
    QWidget *m_resourceBar = nullptr;
    std::vector<QToolButton *> m_resourceButtons;
    QToolButton *m_prevEventButton = nullptr;
    QToolButton *m_nextEventButton = nullptr;

    mutable std::unique_ptr<Layout> m_layout;
    mutable int m_layoutCount = 0;

    // Mouse state.
    enum class Mode { None, Selecting, PendingDrag, Dragging, Resizing };
    Mode m_mode = Mode::None;
    QPoint m_pressPos;
    TSchedulerHit m_pressHit;
    qint64 m_dragId = 0;
    TSchedulerHit::Edge m_dragEdge = TSchedulerHit::NoEdge;
    std::optional<TSchedulerEvent> m_dragPreview;

    QLineEdit *m_inPlace = nullptr;
    qint64 m_inPlaceId = 0;
};

// The program-wide event editor: a factory that shows the editor modally for
// a working copy and returns true when the event was posted. Without one,
// TSchedulerEventEditor is used.
using TSchedulerEventEditorFactory = std::function<bool(TSchedulerStorage &, TSchedulerEvent &, QWidget *parent)>;
void SetSchedulerEventEditorFactory(TSchedulerEventEditorFactory factory);
TSchedulerEventEditorFactory SchedulerEventEditorFactory();

// Label colour (0x00BBGGRR) as a QColor.
QColor SchedulerColor(int color);
// The colour of the bar that shows an event's state (show time as).
QColor SchedulerStateColor(int state);

} // namespace korv
