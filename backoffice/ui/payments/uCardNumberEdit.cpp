/*
 * Moves a card number between visible text and a hidden hold, with m_typed telling whether the
 * text is the user's own typing or a mask that must not be taken for a number.
 */
#include "uCardNumberEdit.h"

#include "qelStringFuncs.h"

namespace korv {

TCardNumberEdit::TCardNumberEdit(QWidget *parent) : QLineEdit(parent)
{
    // textEdited fires for the user's edits, not for setText, so showing a mask drops no hold.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_held.Clear();
        m_typed = true;
    });
}

void TCardNumberEdit::SetCardNumber(const QString &number)
{
    // The masked text first: its change must not let go of the new hold.
    setText(MaskAllButLastFour(number));
    m_held.Assign(number);
    m_typed = false;
}

void TCardNumberEdit::ClearCardNumber(bool keepMasked)
{
    TakeTypedNumber();
    const QString masked = keepMasked && !m_held.IsEmpty() ? m_held.Masked() : QString();
    m_held.Clear();
    m_typed = false;
    // Asked to keep a mask with nothing held, the box keeps its text as it is.
    if (!keepMasked || !masked.isEmpty())
        setText(masked);
}

void TCardNumberEdit::TakeTypedNumber()
{
    if (!m_held.IsEmpty() || !m_typed)
        return;
    QString typed = text().trimmed();
    if (typed.isEmpty())
        return;
    setText(MaskAllButLastFour(typed));
    m_held.Assign(typed);
    WipeText(typed);
    m_typed = false;
}

TCardSecret TCardNumberEdit::TakeCardNumber()
{
    TakeTypedNumber();
    TCardSecret number(std::move(m_held));
    m_typed = false;
    return number;
}

void TCardNumberEdit::focusOutEvent(QFocusEvent *event)
{
    TakeTypedNumber();
    QLineEdit::focusOutEvent(event);
}

} // namespace korv
