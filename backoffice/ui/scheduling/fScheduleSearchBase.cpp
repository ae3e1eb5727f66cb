/*
 * Runs an appointment search from a single line edit and shows the state of that search in the
 * colour of the text. SetUpSearchEdit routes the edit's events here: typing marks the text as
 * changed, and releasing Enter calls Search. Search stores the term, lets the derived frame's
 * RunSearch fill the results, and then colours the text by their count. Grey stands for the
 * prompt, so the colour last set decides whether entering the edit empties it. A derived
 * constructor has to create its edit and pass it to SetUpSearchEdit before the other methods are
 * used, because they reach the edit through GetSearchEdit.
 */
#include "fScheduleSearchBase.h"

#include "dmScheduling.h"
#include "fMain.h"
#include "qelMiscFuncs.h"
#include "uScheduleSearch.h"
#include "widgets/ReadableColor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace korv {

TScheduleSearchBaseFrame::TScheduleSearchBaseFrame(QWidget *owner) : QFrame(owner)
{
    resize(482, 100);
    setFocusPolicy(Qt::TabFocus);
    if (TMainForm *form = MainForm())
        setFont(form->font());
}

TScheduleSearchBaseFrame::~TScheduleSearchBaseFrame() = default;

// Makes an empty array on first use, so a caller can count the results before a search has run.
// SearchInstalls replaces the array, so a pointer kept from before a search must not be used after
// it.
kxScheduledInstall5Array *TScheduleSearchBaseFrame::GetResults()
{
    if (!m_results)
        m_results = std::make_unique<kxScheduledInstall5Array>();
    return m_results.get();
}

QString TScheduleSearchBaseFrame::GetEditText() const
{
    return GetSearchEdit()->text();
}

int TScheduleSearchBaseFrame::GetEditHeight() const
{
    return GetSearchEdit()->sizeHint().height();
}

// Returns the colour that was asked for, not the one on screen, which KeepTextReadable may have
// adjusted. SearchEditEnter depends on this when it compares with grey.
QColor TScheduleSearchBaseFrame::EditTextColor() const
{
    return m_editColor.isValid() ? m_editColor : GetSearchEdit()->palette().color(QPalette::Text);
}

void TScheduleSearchBaseFrame::SetUpSearchEdit(QLineEdit *edit, const QString &designText)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    edit->setObjectName(QStringLiteral("SearchEdit"));
    edit->setFixedWidth(EditWidth);
    edit->installEventFilter(this);
    // The frame is its edit to the keyboard, not a stop of its own.
    setFocusProxy(edit);
    connect(edit, &QLineEdit::textChanged, this, &TScheduleSearchBaseFrame::SearchEditPropertiesChange);
    SetEditText(designText, Qt::gray);
    // This is the default handler; whoever assigns another one takes over both Esc and Enter.
    OnSearchEditKeyUp = [this](int key) { SearchEditKeyUp(key); };
}

void TScheduleSearchBaseFrame::SetEditText(const QString &text, const QColor &color)
{
    // setText emits textChanged. Without the flag a prompt would count as typed text, set
    // m_changed to 1 and lose its grey.
    m_settingText = true;
    GetSearchEdit()->setText(text);
    // A prompt wider than the edit shows its start.
    GetSearchEdit()->setCursorPosition(0);
    m_settingText = false;
    SetEditTextColor(color);
}

void TScheduleSearchBaseFrame::SetEditTextColor(const QColor &color)
{
    m_editColor = color;
    KeepTextReadable(GetSearchEdit(), color);
}

// A null widget gives false, so when nothing has the focus the edit counts as left.
bool TScheduleSearchBaseFrame::OwnsWidget(const QWidget *widget) const
{
    // Across windows: a drop-down is a window of its own.
    for (; widget; widget = widget->parentWidget())
        if (widget == this)
            return true;
    return false;
}

bool TScheduleSearchBaseFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GetSearchEdit()) {
        switch (event->type()) {
        case QEvent::FocusIn: SearchEditEnter(); break;
        case QEvent::FocusOut:
            // A pop-up opening (a menu, the customer drop-down) or the focus
            // moving into the frame's own drop-down is not leaving the edit.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason
                && !OwnsWidget(QApplication::focusWidget()))
                SearchEditExit();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Enter and Esc act on key-up only.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
                return true;
            break;
        }
        case QEvent::KeyRelease: {
            auto *keyEvent = static_cast<QKeyEvent *>(event);
            // Auto-repeat is skipped so that a held key acts once.
            if (!keyEvent->isAutoRepeat() && OnSearchEditKeyUp)
                OnSearchEditKeyUp(keyEvent->key());
            break;
        }
        default: break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TScheduleSearchBaseFrame::SearchEditEnter()
{
    // Grey means the prompt is showing and has to go. A red or blue term stays in place to be
    // edited.
    if (EditTextColor() == QColor(Qt::gray))
        SetEditText(QString(), palette().color(QPalette::WindowText));
}

void TScheduleSearchBaseFrame::SearchEditExit()
{
    if (GetEditText().trimmed().isEmpty())
        ClearSearch();
}

void TScheduleSearchBaseFrame::SearchEditKeyUp(int key)
{
    if (key == Qt::Key_Escape) {
        ClearSearch();
        // ClearSearch has just put the prompt back and dropped the focus. Emptying the edit and
        // focusing it again lets the user type at once.
        GetSearchEdit()->clear();
        GetSearchEdit()->setFocus();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && CanSearch()) {
        Search();
    }
}

void TScheduleSearchBaseFrame::SearchEditPropertiesChange()
{
    if (m_settingText)
        return;
    SetEditTextColor(palette().color(QPalette::WindowText));
    m_changed = GetEditText().isEmpty() ? 0 : 1;
}

void TScheduleSearchBaseFrame::Search()
{
    SetSearchTerm(GetEditText().trimmed());
    // Reset before the search, so that from here on CanSearch depends on the term alone. After a
    // hit Enter can repeat the search; after a miss the term is emptied below and Enter does
    // nothing until the text changes.
    m_changed = 0;
    RunSearch();
    if (GetResults()->Count() == 0) {
        SetEditTextColor(Qt::red);
        SetSearchTerm(QString());
    } else {
        SetEditTextColor(Qt::blue);
    }
}

// Resets the term, the text and the change mark, but leaves the rows in the results; each
// RunSearch here empties those itself.
void TScheduleSearchBaseFrame::ClearSearch()
{
    SetSearchTerm(QString());
    SetEditText(GetPrompt(), Qt::gray);
    // Disabling takes the keyboard focus away from the edit.
    GetSearchEdit()->setEnabled(false);
    GetSearchEdit()->setEnabled(true);
    m_changed = 0;
}

void TScheduleSearchBaseFrame::ClearResults()
{
    GetResults()->Clear();
}

void TScheduleSearchBaseFrame::SearchInstalls(kxSearchInstallsBy kind, const QStringList &terms)
{
    const BusyCursorScope busy;
    TSchedulingData *data = SchedulingData();
    if (!data)
        return;
    // The answer replaces the whole array. On the early return above, the results stay as the
    // caller's ClearResults left them, so Search reports nothing found.
    m_results = SearchScheduledInstalls(*data->GetSessionManager(), kind, terms);
}

void TScheduleSearchBaseFrame::SearchSalesOrders(const QString &refContains, const QString &customerFullName)
{
    const BusyCursorScope busy;
    TSchedulingData *data = SchedulingData();
    if (!data)
        return;
    const QStringList ids = FindSalesOrderIds(data->GetConnectionString(), refContains, customerFullName);
    if (!ids.isEmpty())
        SearchInstalls(sbWorkOrderId, ids);
}

// --- The kinds ------------------------------------------------------------------

TScheduleTextSearchBase::TScheduleTextSearchBase(QWidget *owner, const QString &designText)
    : TScheduleSearchBaseFrame(owner), m_edit(new QLineEdit(this))
{
    // Called here and not in the base constructor, where GetSearchEdit is still pure virtual and
    // m_edit has not been created.
    SetUpSearchEdit(m_edit, designText);
}

TScheduleVinSearchFrame::TScheduleVinSearchFrame(QWidget *owner)
    : TScheduleTextSearchBase(owner, QStringLiteral("Enter VIN# to Search"))
{
}

void TScheduleVinSearchFrame::RunSearch()
{
    ClearResults();
    SearchInstalls(sbVINNumber, {GetEditText()});
}

TScheduleTextSearchFrame::TScheduleTextSearchFrame(QWidget *owner)
    : TScheduleTextSearchBase(owner, QStringLiteral("Enter Appointment Text to Search"))
{
}

void TScheduleTextSearchFrame::RunSearch()
{
    ClearResults();
    SearchInstalls(sbAppointmentText, {GetEditText()});
}

TScheduleWorkOrderSearchFrame::TScheduleWorkOrderSearchFrame(QWidget *owner)
    : TScheduleTextSearchBase(owner, QStringLiteral("Enter Work Order Number"))
{
}

void TScheduleWorkOrderSearchFrame::RunSearch()
{
    // SearchSalesOrders makes no service call when no order matches, so rows of the previous
    // search would otherwise remain and count as a hit.
    ClearResults();
    SearchSalesOrders(GetEditText(), QString());
}

} // namespace korv
