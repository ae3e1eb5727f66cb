#include "TypedDateEdit.h"

#include "MessageBox.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimeEdit>
#include <QTimer>

namespace korv {

namespace {

// Day and month with one or two digits.
QString WithLooseDigits(QString format)
{
    static const QRegularExpression days(QStringLiteral("(?<!d)dd(?!d)"));
    static const QRegularExpression months(QStringLiteral("(?<!M)MM(?!M)"));
    return format.replace(days, QStringLiteral("d")).replace(months, QStringLiteral("M"));
}

struct TDateFormat {
    QString Format;
    bool TwoDigitYear;
};

// Each format with a four-digit year first, then with a two-digit one.
QList<TDateFormat> ReadableFormats(const QString &shown, const QLocale &locale)
{
    QStringList formats{shown, locale.dateFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::LongFormat),
                        QStringLiteral("d MMM yyyy"), QStringLiteral("d MMMM yyyy"), QStringLiteral("yyyy-M-d")};
    QList<TDateFormat> readable;
    const auto add = [&readable](const QString &format, bool twoDigits) {
        for (const TDateFormat &known : readable)
            if (known.Format == format)
                return;
        readable.append({format, twoDigits});
    };
    static const QRegularExpression fourDigits(QStringLiteral("y{3,4}"));
    static const QRegularExpression twoDigits(QStringLiteral("(?<!y)yy(?!y)"));
    for (const QString &format : formats) {
        const QString loose = WithLooseDigits(format);
        QString four = loose;
        four.replace(twoDigits, QStringLiteral("yyyy"));
        QString two = four;
        two.replace(fourDigits, QStringLiteral("yy"));
        add(four, false);
        if (two != four)
            add(two, true);
    }
    return readable;
}

// A two-digit year names the year of that century nearest to now: at most
// twenty years ahead, else in the eighty years before.
QDate InCenturyNearNow(const QDate &date)
{
    const int now = QDate::currentDate().year();
    int year = now / 100 * 100 + date.year() % 100;
    if (year > now + 20)
        year -= 100;
    return QDate(year, date.month(), date.day());
}

bool IsTyping(const QKeyEvent *event)
{
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
}

bool MovedByUser(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

} // namespace

TTypedDateEdit::TTypedDateEdit(QWidget *parent) : QDateEdit(parent)
{
    // The date is taken when the typing is done, not at each key.
    setKeyboardTracking(false);
    OpenCalendarByKeys(this);
}

QDate TTypedDateEdit::DateOfText(const QString &text) const
{
    const QString simple = text.simplified();
    if (simple.isEmpty())
        return QDate();
    for (const TDateFormat &format : ReadableFormats(displayFormat(), locale())) {
        QDate date = locale().toDate(simple, format.Format);
        if (date.isValid() && format.TwoDigitYear)
            date = InCenturyNearNow(date);
        if (date.isValid() && date >= minimumDate() && date <= maximumDate())
            return date;
    }
    return QDate();
}

bool TTypedDateEdit::IsBlank(const QString &text) const
{
    return text.trimmed().isEmpty() || (!specialValueText().isEmpty() && text == specialValueText());
}

bool TTypedDateEdit::IsReadable(const QString &text) const
{
    return IsBlank(text) ? AllowsEmpty() : DateOfText(text).isValid();
}

QString TTypedDateEdit::UnreadableText(const QString &text) const
{
    const QString example = locale().toString(QDate::currentDate(), displayFormat());
    if (IsBlank(text))
        return QStringLiteral("Type a date, such as %1.").arg(example);
    return QStringLiteral("\"%1\" is not a date. Type a date such as %2.").arg(text.trimmed(), example);
}

void TTypedDateEdit::Refuse(const QString &text)
{
    m_refusing = true;
    ShowMessageBox(MessageKind::Warning, UnreadableText(text), this);
    m_refusing = false;
    // The text stays to be mended.
    lineEdit()->setText(text);
    setFocus();
    lineEdit()->selectAll();
}

bool TTypedDateEdit::TakeTypedDate(bool sayWhy)
{
    const QString text = lineEdit()->text();
    const bool blankShown = date() == minimumDate() && !specialValueText().isEmpty();
    // The date shown is left as it is (a two-digit year read back could move).
    if (text == (blankShown ? specialValueText() : textFromDateTime(dateTime())))
        return true;
    if (!IsReadable(text)) {
        if (sayWhy)
            Refuse(text);
        return false;
    }
    interpretText();
    return true;
}

QValidator::State TTypedDateEdit::validate(QString &input, int &) const
{
    // Anything may be typed on the way to a date; leaving says what is wrong.
    return IsReadable(input) ? QValidator::Acceptable : QValidator::Intermediate;
}

void TTypedDateEdit::fixup(QString &) const
{
}

QDateTime TTypedDateEdit::dateTimeFromText(const QString &text) const
{
    if (IsBlank(text))
        return AllowsEmpty() ? minimumDateTime() : dateTime();
    const QDate date = DateOfText(text);
    return date.isValid() ? QDateTime(date, QTime(0, 0), timeSpec()) : dateTime();
}

void TTypedDateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !IsReadable(lineEdit()->text())) {
        Refuse(lineEdit()->text());
        event->accept();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        lineEdit()->selectAll();
        event->accept();
        return;
    }
    // Typed text goes in as typed, spaces too, not section by section.
    if (IsTyping(event)) {
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void TTypedDateEdit::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    // Reached by the keyboard, the whole date is typed over.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
        event->reason() == Qt::ShortcutFocusReason)
        lineEdit()->selectAll();
}

void TTypedDateEdit::focusOutEvent(QFocusEvent *event)
{
    const QString text = lineEdit()->text();
    QDateEdit::focusOutEvent(event);
    if (IsReadable(text))
        return;
    // The edit would put the last date back: the text stays, and leaving
    // it by keyboard or mouse is refused.
    lineEdit()->setText(text);
    if (!m_refusing && MovedByUser(event->reason()))
        QTimer::singleShot(0, this, [this, text] {
            // Not when focus came back, refused already by whoever read the
            // date, nor under a question the window asks or once it closed.
            const QWidget *modal = QApplication::activeModalWidget();
            if (lineEdit()->text() == text && !m_refusing && !hasFocus() && isVisible() &&
                (!modal || modal == window()))
                Refuse(text);
        });
}

bool TTypedDateEdit::focusNextPrevChild(bool next)
{
    // Tab leaves the edit, as it leaves a line edit, once the text is a date.
    if (!TakeTypedDate())
        return true;
    return QWidget::focusNextPrevChild(next);
}

bool TakeTypedDates(const QWidget *root)
{
    for (TTypedDateEdit *edit : root->findChildren<TTypedDateEdit *>())
        if (!edit->TakeTypedDate())
            return false;
    return true;
}

bool TakeReadableTypedDates(const QWidget *root)
{
    bool allTaken = true;
    for (TTypedDateEdit *edit : root->findChildren<TTypedDateEdit *>())
        allTaken = edit->TakeTypedDate(false) && allTaken;
    return allTaken;
}

// ---- OpenCalendarByKeys ----

namespace {

class TCalendarKeys : public QObject {
public:
    explicit TCalendarKeys(QDateTimeEdit *edit) : QObject(edit), m_edit(edit) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_edit || event->type() != QEvent::KeyPress || !OpensCalendar(static_cast<QKeyEvent *>(event)))
            return false;
        if (m_edit->calendarPopup() && !m_edit->isReadOnly() && !m_edit->calendarWidget()->isVisible())
            PressArrow();
        event->accept();
        return true;
    }

private:
    static bool OpensCalendar(const QKeyEvent *key)
    {
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_F4)
            return modifiers == Qt::NoModifier;
        return (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && modifiers == Qt::AltModifier;
    }

    // The edit opens its calendar on a press on its arrow, and only there.
    void PressArrow()
    {
        QStyleOptionComboBox option;
        option.initFrom(m_edit);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QPoint arrow =
            m_edit->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, m_edit).center();
        QMouseEvent press(QEvent::MouseButtonPress, arrow, m_edit->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(m_edit, &press);
    }

    QDateTimeEdit *m_edit;
};

} // namespace

void OpenCalendarByKeys(QDateTimeEdit *edit)
{
    edit->installEventFilter(new TCalendarKeys(edit));
}

// ---- Typed times ----

QString UnreadableTimeText(const QString &typed, const QString &displayFormat)
{
    return QStringLiteral("\"%1\" is not a time. Type a time such as %2.")
        .arg(typed.trimmed(), QLocale().toString(QTime(9, 30), displayFormat));
}

std::optional<QTime> ReadTypedTime(const QString &typed, const QTime &shown)
{
    QString text = typed.toLower();
    text.remove(u' ');
    std::optional<bool> pm;
    for (const char *half : {"am", "pm", "a", "p"}) {
        if (text.endsWith(QLatin1StringView(half))) {
            pm = half[0] == 'p';
            text.chop(qsizetype(qstrlen(half)));
            break;
        }
    }
    const bool shownPm = shown.isValid() && shown.hour() >= 12;
    if (text.isEmpty()) {
        // A lone letter moves the time shown into that half of the day.
        if (!pm || !shown.isValid())
            return std::nullopt;
        return QTime(shown.hour() % 12 + (*pm ? 12 : 0), shown.minute());
    }
    static const QRegularExpression withColon(QStringLiteral("^(\\d{1,2}):(\\d{0,2})$"));
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    int hour = 0;
    int minute = 0;
    bool fourDigits = false;
    if (const QRegularExpressionMatch match = withColon.match(text); match.hasMatch()) {
        hour = match.captured(1).toInt();
        minute = match.captured(2).toInt();
    } else if (digits.match(text).hasMatch()) {
        // "9", "12": the hour; "930": 9:30; "1045": 10:45.
        const qsizetype hourDigits = text.size() <= 2 ? text.size() : text.size() - 2;
        hour = text.left(hourDigits).toInt();
        minute = text.mid(hourDigits).toInt();
        fourDigits = text.size() == 4;
    } else {
        return std::nullopt;
    }
    if (minute > 59)
        return std::nullopt;
    if (pm) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        return QTime(hour % 12 + (*pm ? 12 : 0), minute);
    }
    if (hour > 23)
        return std::nullopt;
    // Four digits in a row, and hours past 12 or 0, are the 24-hour clock;
    // otherwise the time keeps the half of the day shown.
    if (fourDigits || hour == 0 || hour > 12)
        return QTime(hour, minute);
    return QTime(hour % 12 + (shownPm ? 12 : 0), minute);
}

namespace {

// Typing over a 12-hour time edit's hour (or over all of it) types a whole
// time: the keys of that run are read by ReadTypedTime, against the time
// shown when the run began. Typing into a minute or the half of the day is
// left to the edit, but for "a" or "p".
class TTypedTimeKeys : public QObject {
public:
    explicit TTypedTimeKeys(QTimeEdit *edit) : QObject(edit), m_edit(edit)
    {
        // A click starts the typing afresh; it lands on the edit's line.
        if (auto *line = edit->findChild<QLineEdit *>())
            line->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!(m_edit->displayedSections() & QDateTimeEdit::AmPmSection))
            return false;
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
            m_typed.clear();
            return false;
        }
        if (event->type() == QEvent::FocusOut && watched == m_edit) {
            LeaveUnreadRun(static_cast<QFocusEvent *>(event)->reason());
            return false;
        }
        // Keys reach the edit first, then its line.
        if (event->type() != QEvent::KeyPress || watched != m_edit)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift on its way to ":" (or any key that only modifies) goes on with the run.
        switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock: return false;
        default: break;
        }
        const QString text = key->text().toLower();
        const bool plain = !(key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
        const bool half = text == u"a" || text == u"p";
        const bool timeKey = plain && text.size() == 1 && (text.at(0).isDigit() || text == u":" || half);
        if (key->key() == Qt::Key_Backspace && plain && !m_typed.isEmpty()) {
            m_typed.chop(1);
            Show(m_typed.isEmpty() ? std::optional<QTime>(m_before) : ReadTypedTime(m_typed, m_before));
            return true;
        }
        if (!timeKey) {
            // "m" after "a" or "p" ends what the letter began.
            const bool trailingM = plain && text == u"m" && m_halfJustTaken;
            m_halfJustTaken = false;
            if (trailingM || text == u" ")
                return trailingM;
            // Any other key ends the run: a run that names no time is
            // refused (Escape only drops it), and the key does nothing more.
            if (IsUnread()) {
                if (key->key() == Qt::Key_Escape) {
                    m_edit->setTime(m_before);
                    m_typed.clear();
                    return false;
                }
                Refuse();
                return true;
            }
            m_typed.clear();
            return false;
        }
        m_halfJustTaken = false;
        if (m_typed.isEmpty()) {
            m_before = m_edit->time();
            m_wholeTime = m_edit->currentSection() == QDateTimeEdit::HourSection || WholeTextSelected();
        }
        if (!m_wholeTime && !half)
            return false;
        m_typed += text;
        const std::optional<QTime> read = ReadTypedTime(m_wholeTime ? m_typed : text, m_before);
        // The letter ends the time: what it ends must be one.
        if (half && !read) {
            Refuse();
            return true;
        }
        Show(read);
        if (half) {
            m_typed.clear();
            m_halfJustTaken = true;
            m_edit->setSelectedSection(QDateTimeEdit::AmPmSection);
        }
        return true;
    }

private:
    bool WholeTextSelected() const
    {
        const QLineEdit *line = m_edit->findChild<QLineEdit *>();
        return line && line->hasSelectedText() && line->selectedText() == line->text();
    }

    // A run over the whole time whose keys name no time ("25", "1260").
    bool IsUnread() const { return m_wholeTime && !m_typed.isEmpty() && !ReadTypedTime(m_typed, m_before); }

    // The time shown before the run stays, and the user is told; the edit
    // keeps the focus, its hour selected to be typed again.
    void Refuse()
    {
        const QString typed = std::exchange(m_typed, QString());
        m_edit->setTime(m_before);
        ShowMessageBox(MessageKind::Warning, UnreadableTimeText(typed, m_edit->displayFormat()), m_edit);
        m_edit->setFocus();
        m_edit->setSelectedSection(QDateTimeEdit::HourSection);
    }

    // Focus gone with a run that names no time: the time before stays, and
    // the user is told once the move is done, as for a date.
    void LeaveUnreadRun(Qt::FocusReason reason)
    {
        if (!IsUnread())
            return;
        const QString typed = std::exchange(m_typed, QString());
        m_edit->setTime(m_before);
        if (!MovedByUser(reason))
            return;
        QTimer::singleShot(0, m_edit, [edit = m_edit, typed] {
            const QWidget *modal = QApplication::activeModalWidget();
            if (edit->isVisible() && (!modal || modal == edit->window()))
                ShowMessageBox(MessageKind::Warning, UnreadableTimeText(typed, edit->displayFormat()), edit);
        });
    }

    // The time read so far, with the part being typed selected; text that
    // reads as no time yet leaves the time as it is.
    void Show(std::optional<QTime> time)
    {
        if (time)
            m_edit->setTime(*time);
        const bool minutes = m_typed.contains(u':') || m_typed.size() >= 3;
        m_edit->setSelectedSection(minutes ? QDateTimeEdit::MinuteSection : QDateTimeEdit::HourSection);
    }

    QTimeEdit *m_edit;
    QString m_typed;      // the keys of the run since it began
    QTime m_before;       // the time shown when it began
    bool m_wholeTime = false;
    bool m_halfJustTaken = false;
};

} // namespace

void TakeTypedHalfOfDay(QTimeEdit *edit)
{
    edit->installEventFilter(new TTypedTimeKeys(edit));
}

// ---- SelectSectionOnClick ----

namespace {

class TSectionClickSelector : public QObject {
public:
    explicit TSectionClickSelector(QDateTimeEdit *edit) : QObject(edit), m_edit(edit) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // A drag selects what it covers; a click the part under it.
            auto *line = qobject_cast<QLineEdit *>(watched);
            if (line && !line->hasSelectedText() && m_edit->currentSection() != QDateTimeEdit::NoSection)
                m_edit->setSelectedSection(m_edit->currentSection());
        }
        return false;
    }

private:
    QDateTimeEdit *m_edit;
};

} // namespace

void SelectSectionOnClick(QDateTimeEdit *edit)
{
    if (auto *line = edit->findChild<QLineEdit *>())
        line->installEventFilter(new TSectionClickSelector(edit));
}

} // namespace korv
