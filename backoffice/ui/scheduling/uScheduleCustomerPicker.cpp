/*
 * Adapts the customer selection page to the interface the schedule search expects. Queries are
 * passed on to the page, while a double click, Enter or Esc in its tree comes back through the
 * OnChosen and OnCancel callbacks.
 */
#include "uScheduleCustomerPicker.h"

#include "fCustomerSelect.h"
#include "uQBCustomers.h"

#include <QKeyEvent>
#include <QTreeView>

namespace korv {

// The page is created under the given parent and the picker keeps a plain pointer, so the picker
// must not be used once that parent is gone.
TScheduleCustomerPicker::TScheduleCustomerPicker(QWidget *parent) : m_page(new TCustomerSelectPage(parent))
{
    connect(m_page, &TCustomerSelectPage::CustomerDoubleClicked, this, [this] {
        if (OnChosen)
            OnChosen();
    });
    m_page->CustomerTreeList()->installEventFilter(this);
}

QWidget *TScheduleCustomerPicker::Widget()
{
    return m_page;
}

void TScheduleCustomerPicker::ExpandAll()
{
    m_page->CustomerTreeList()->expandAll();
}

bool TScheduleCustomerPicker::HasSelectedCustomer()
{
    return m_page->GetSelectedCustomer() != nullptr;
}

QString TScheduleCustomerPicker::SelectedFullName()
{
    return m_page->GetSelectedFullName();
}

QString TScheduleCustomerPicker::SelectCustomerNamed(const QString &text)
{
    const TQBCustomer *customer = m_page->SelectCustomerNamed(text);
    // No match gives an empty string, so callers need no null check.
    return customer ? customer->FullName : QString();
}

bool TScheduleCustomerPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter && key->key() != Qt::Key_Escape)
        return QObject::eventFilter(watched, event);
    // Acted on at the key's release, so the key does not reach the edit the
    // drop-down closes onto.
    if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat()) {
        const auto &handler = enter ? OnChosen : OnCancel;
        if (handler)
            handler();
    }
    // Presses and auto-repeats of these keys are swallowed too, so the tree does not react to them
    // itself.
    return true;
}

void RegisterScheduleCustomerPicker()
{
    // Each call of the factory makes a new picker with a page of its own under the given parent.
    SetScheduleCustomerPickerFactory(
        [](QWidget *parent) { return std::make_unique<TScheduleCustomerPicker>(parent); });
}

} // namespace korv
