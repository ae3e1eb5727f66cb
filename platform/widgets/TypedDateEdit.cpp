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

// ---- TakeTypedHalfOfDay ----

namespace {

class THalfOfDayKeys : public QObject {
public:
    explicit THalfOfDayKeys(QTimeEdit *edit) : QObject(edit), m_edit(edit)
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
            m_digits.clear();
            return false;
        }
        // Keys reach the edit first, then its line.
        if (event->type() != QEvent::KeyPress || watched != m_edit)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) {
            m_digits.clear();
            return false;
        }
        const QString letter = text.toLower();
        if (letter == u"a" || letter == u"p") {
            TakeHalf(letter == u"p");
            m_digits.clear();
            event->accept();
            return true;
        }
        if (text.size() == 1 && text.at(0).isDigit()) {
            m_digits += text;
            if (m_digits.size() == 4 && TakeFourDigits()) {
                event->accept();
                return true;
            }
        } else if (key->key() == Qt::Key_Backspace) {
            m_digits.chop(1);
        } else if (text != u":" && text != u" ") {
            m_digits.clear();
        }
        return false;
    }

private:
    // Four digits typed in a row are a time on the 24-hour clock, "0930"
    // 9:30 AM and "2130" 9:30 PM, whichever half the time was in before.
    bool TakeFourDigits()
    {
        const QTime time(m_digits.left(2).toInt(), m_digits.mid(2).toInt());
        if (!time.isValid())
            return false;
        m_edit->setTime(time);
        m_edit->setSelectedSection(QDateTimeEdit::AmPmSection);
        return true;
    }

    // The digits typed before the letter, as hours and minutes on the
    // 12-hour clock: "12" is 12:00, "930" 9:30, "1015" 10:15. Invalid when
    // they name no such time.
    QTime TypedTime(bool pm) const
    {
        int hour = -1;
        int minute = 0;
        switch (m_digits.size()) {
        case 1:
        case 2: hour = m_digits.toInt(); break;
        case 3:
        case 4:
            hour = m_digits.left(m_digits.size() - 2).toInt();
            minute = m_digits.right(2).toInt();
            break;
        default: return QTime();
        }
        if (hour < 0 || hour > 12 || minute > 59)
            return QTime();
        return QTime(hour % 12 + (pm ? 12 : 0), minute);
    }

    // The edit's own parser keeps a lone letter as an unfinished "A" that
    // leaving turns into either half: the time typed is read with the half
    // named instead; without digits typed, the time the edit shows.
    void TakeHalf(bool pm)
    {
        QTime time = TypedTime(pm);
        if (!time.isValid()) {
            static const QRegularExpression half(QStringLiteral("\\s*([AaPp][Mm]?)?\\s*$"));
            const QLocale locale = m_edit->locale();
            const QString format = m_edit->displayFormat();
            QString suffix = pm ? locale.pmText() : locale.amText();
            suffix = format.contains(QLatin1String("ap")) ? suffix.toLower() : suffix.toUpper();
            QString text = m_edit->findChild<QLineEdit *>()->text();
            text.remove(half);
            time = locale.toTime(text + u' ' + suffix, format);
        }
        if (!time.isValid()) {
            time = m_edit->time();
            if (pm != (time.hour() >= 12))
                time = time.addSecs(pm ? 12 * 3600 : -12 * 3600);
        }
        m_edit->setTime(time);
        m_edit->setSelectedSection(QDateTimeEdit::AmPmSection);
    }

    QTimeEdit *m_edit;
    QString m_digits;   // typed in a row since the edit was entered or clicked
};

} // namespace

void TakeTypedHalfOfDay(QTimeEdit *edit)
{
    edit->installEventFilter(new THalfOfDayKeys(edit));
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
