#pragma once

#include "uCardSecret.h"

#include <QLineEdit>

namespace korv {

// A card-number box that shows a number in full only while it is typed:
// a number the program sets, or one the user leaves the box with, shows all
// but its last four characters as "x", and the full number is held in
// memory behind it. Any edit lets go of the held number.
class TCardNumberEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TCardNumberEdit(QWidget *parent = nullptr);

    // Shows the number masked and holds it.
    void SetCardNumber(const QString &number);
    // The full number; empty after an edit until the box is left.
    const TCardSecret &HeldCardNumber() const { return m_held; }
    // Forgets the number: the held copy is overwritten, the box shows it
    // masked (keepMasked) or nothing.
    void ClearCardNumber(bool keepMasked);
    // Takes what was typed as the number, as leaving the box does.
    void TakeTypedNumber();
    // Hands the held number over; the box keeps it masked only.
    TCardSecret TakeCardNumber();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    TCardSecret m_held;
    bool m_typed = false;
};

} // namespace korv
