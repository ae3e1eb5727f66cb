#pragma once

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>

namespace korv::test {

// Clicks just before the character at `index` of a date or time edit, as a
// user clicking into that part of it does.
inline void ClickCharacter(QDateTimeEdit *edit, int index)
{
    QLineEdit *line = edit->findChild<QLineEdit *>();
    int x = 0;
    while (x < line->width() && line->cursorPositionAt(QPoint(x, line->height() / 2)) <= index)
        ++x;
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x - 1, line->height() / 2));
}

} // namespace korv::test
