#pragma once

#include <QObject>

namespace korv {

class TCustomerSelectPage;
class TDropDownEdit;

// The customer pop-up's least size.
inline constexpr int CustomerPopupWidth = 300;
inline constexpr int CustomerPopupHeight = 250;

// Opens the edit's pop-up wide enough for the picker's letter column and
// every shown column whole (the edit keeps it within the screen), never
// narrower than CustomerPopupWidth.
void FitCustomerPopup(TDropDownEdit *edit, TCustomerSelectPage *picker);
// Fits the edit's open pop-up again each time the picker loads a letter.
void KeepCustomerPopupFitted(TDropDownEdit *edit, TCustomerSelectPage *picker);

// The customer picker as the pop-up of a drop-down edit: parked out of
// sight until it drops down, focused when it shows; the picker follows the
// edit's text (SelectCustomerNamed) before the edit's EditValueChanged
// reaches anyone else; a click or Enter on a customer puts its full name
// into the edit as a choice, Esc closes the pop-up, and the picker swallows
// both keys. With `openAtTextLetter` the pop-up opens at the letter of the
// edit's text. Owned by the edit.
class TCustomerDropDown : public QObject {
    Q_OBJECT

public:
    TCustomerDropDown(TDropDownEdit *edit, TCustomerSelectPage *picker, bool openAtTextLetter);

    void TakeSelectedCustomer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDropDownEdit *m_edit;
    TCustomerSelectPage *m_picker;
};

} // namespace korv
