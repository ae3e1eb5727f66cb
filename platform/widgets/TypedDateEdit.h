#pragma once

// Date and time editors that take what is typed on the keyboard.

#include <QDateEdit>
#include <QTime>

#include <optional>

class QDateTimeEdit;
class QTimeEdit;

namespace korv {

// A date edit that takes a whole date typed over it, as a line edit would:
// in the format it shows, the locale's short and long formats, "16 Dec 2026"
// or "2026-12-16", with one or two digits for day and month and two or four
// for the year. Tab leaves it. Text that names no date is refused with a
// sentence and stays to be mended; it never silently becomes another date.
class TTypedDateEdit : public QDateEdit {
    Q_OBJECT

public:
    explicit TTypedDateEdit(QWidget *parent = nullptr);

    // The date the text names, in any of the formats above; null when none.
    QDate DateOfText(const QString &text) const;
    // Takes typed text the edit has not taken yet (before reading date()
    // when focus may not have left). False, after saying why and focusing
    // the edit, when the text names no date; told not to say why, false and
    // nothing more (the text stays).
    bool TakeTypedDate(bool sayWhy = true);
    // The refusal of the text.
    QString UnreadableText(const QString &text) const;

protected:
    // Empty text stands for no date (the minimum date).
    virtual bool AllowsEmpty() const { return false; }

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The text as the field holds it: none for the empty field.
    bool IsBlank(const QString &text) const;
    bool IsReadable(const QString &text) const;
    void Refuse(const QString &text);

    bool m_refusing = false;
};

// Has every typed date edit under root take its typed text (TakeTypedDate)
// before a window reads them: false, after the refusal, at the first whose
// text names no date.
bool TakeTypedDates(const QWidget *root);

// For a window closed without saving: takes every typed text under root
// that names a date and says nothing of text that names none. False when
// such text was left.
bool TakeReadableTypedDates(const QWidget *root);

// Alt+Down, Alt+Up and F4 open a date edit's calendar, as they open a
// drop-down list; they never step its date. Without a calendar they do nothing.
void OpenCalendarByKeys(QDateTimeEdit *edit);

// A time typed over a 12-hour time edit: digits with at most one colon,
// then "a" or "p" (or "am", "pm") for the half of the day; blanks ignored.
// "930a" 9:30 AM, "12a" midnight, "1230p" 12:30 PM. Without a letter: four
// digits in a row are the 24-hour clock ("0930", "2130"), as are hours past
// 12 ("19", "14:30"); any other time keeps the half of the day of `shown`
// ("10:45" over 8:00 PM is 10:45 PM). A lone letter moves `shown` into that
// half. Nothing when the text names no time ("ab", "13p", "7:60").
std::optional<QTime> ReadTypedTime(const QString &typed, const QTime &shown);

// The refusal of typed text that names no time, with an example in the
// edit's format.
QString UnreadableTimeText(const QString &typed, const QString &displayFormat);

// In a time edit on the 12-hour clock, typing over the hour (or over the
// whole time) types a whole time, read by ReadTypedTime as each key comes;
// "a" or "p" typed anywhere in it takes the time into that half of the day.
// Keys that end with no time read ("25", "1260" then Tab, Enter or a click
// away) are refused: the time shown before stays and the user is told.
void TakeTypedHalfOfDay(QTimeEdit *edit);

// A click into a date or time edit selects the part (hour, minute, day ...)
// under it, so that digits typed next replace that part as in a desktop
// time editor, instead of going in beside the digits already there.
void SelectSectionOnClick(QDateTimeEdit *edit);

} // namespace korv
