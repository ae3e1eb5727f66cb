/*
 * Joins a customer picker to a drop-down edit. Text flows from the edit to the picker's selection,
 * and a click or Enter in the tree sends the customer's full name back through TakeChoice. Width
 * is fitted when the pop-up is about to open and again when another letter loads while it is open.
 */
#include "uCustomerDropDown.h"

#include "fCustomerSelect.h"
#include "uDropDownEdit.h"

#include <QKeyEvent>
#include <QTreeView>

#include <algorithm>

namespace korv {

void FitCustomerPopup(TDropDownEdit *edit, TCustomerSelectPage *picker)
{
    picker->FitColumns();
    // CustomerPopupWidth is the floor: a computed width of 420 is used as it is, 180 becomes 300.
    // The height is left alone.
    edit->SetPopupSize(QSize(std::max(CustomerPopupWidth, edit->PopupWidthFor(picker->WidthShowingColumns())),
                             edit->PopupSize().height()));
}

void KeepCustomerPopupFitted(TDropDownEdit *edit, TCustomerSelectPage *picker)
{
    QObject::connect(picker, &TCustomerSelectPage::LetterShown, edit, [edit, picker] {
        // A closed pop-up needs no fitting here, since PopupInit fits it at the next opening.
        if (edit->IsPopupVisible())
            FitCustomerPopup(edit, picker);
    });
}

TCustomerDropDown::TCustomerDropDown(TDropDownEdit *edit, TCustomerSelectPage *picker, bool openAtTextLetter)
    : QObject(edit), m_edit(edit), m_picker(picker)
{
    m_picker->resize(450, 200);
    m_picker->move(-1000, -1000);
    m_picker->lower();
    m_picker->hide();
    m_edit->SetPopupWidget(m_picker);
    m_edit->SetPopupSize(QSize(CustomerPopupWidth, CustomerPopupHeight));
    // Connected before the edit's owner can connect: the owner reads a
    // picker that already follows the text.
    connect(m_edit, &TDropDownEdit::EditValueChanged, this, [this] { m_picker->SelectCustomerNamed(m_edit->text()); });
    KeepCustomerPopupFitted(m_edit, m_picker);
    connect(m_edit, &TDropDownEdit::PopupInit, this, [this, openAtTextLetter] {
        // The letter is chosen before the fitting, so the width suits the customers of that
        // letter. Empty text names no letter.
        if (openAtTextLetter && !m_edit->text().isEmpty())
            m_picker->ShowNameLetter(m_edit->text());
        FitCustomerPopup(m_edit, m_picker);
    });
    connect(m_edit, &TDropDownEdit::Popup, this, [this] { m_picker->CustomerTreeList()->setFocus(); });
    QTreeView *tree = m_picker->CustomerTreeList();
    tree->installEventFilter(this);
    connect(tree, &QTreeView::clicked, this, [this] { TakeSelectedCustomer(); });
}

void TCustomerDropDown::TakeSelectedCustomer()
{
    // Without a current row the edit keeps its text.
    if (!m_picker->CustomerTreeList()->currentIndex().isValid())
        return;
    m_edit->TakeChoice(m_picker->GetSelectedFullName());
}

bool TCustomerDropDown::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const bool release = event->type() == QEvent::KeyRelease;
    if (press || release) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == m_picker->CustomerTreeList() && (enter || key->key() == Qt::Key_Escape)) {
            // The key acts on its release, but the press is swallowed too, or the tree would
            // handle it itself. Closing on the press would let the release reach whichever widget
            // gets the focus next.
            if (release) {
                if (key->key() == Qt::Key_Escape)
                    m_edit->HidePopup();
                else
                    TakeSelectedCustomer();
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korv
