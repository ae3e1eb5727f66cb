/*
 * Finds the appointments of one customer, named in an edit that a popup picker can fill. The
 * picker comes from a registered factory; without one the frame still builds, but a search only
 * clears the results. Typed text moves the picker's selection, a choice in the picker goes back
 * into the edit, and RunSearch turns the text into a full name through the picker before it asks
 * the base class for the sales orders.
 */
#include "fScheduleCustomerSearch.h"

#include "fCustomerSelect.h"
#include "widgets/MessageBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace korv {

namespace {

// The function-local static is built on the first call, so a registration made during static
// initialisation finds it ready.
TScheduleCustomerPickerFactory &PickerFactory()
{
    static TScheduleCustomerPickerFactory factory;
    return factory;
}

constexpr int DropDownWidth = 300;

} // namespace

void SetScheduleCustomerPickerFactory(TScheduleCustomerPickerFactory factory)
{
    PickerFactory() = std::move(factory);
}

bool HasScheduleCustomerPicker()
{
    return bool(PickerFactory());
}

TScheduleCustomerSearchFrame::TScheduleCustomerSearchFrame(QWidget *owner)
    : TScheduleSearchBaseFrame(owner), m_edit(new QLineEdit(this)), m_button(new QToolButton(m_edit)),
      m_dropDown(new QFrame(this, Qt::Popup))
{
    SetUpSearchEdit(m_edit, QStringLiteral("Select Customer to Search"));
    m_button->setObjectName(QStringLiteral("DropDownButton"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setCursor(Qt::ArrowCursor);
    // No stop of its own between the edit and Search: the edit opens the
    // list by keys, as a drop-down list does.
    m_button->setFocusPolicy(Qt::NoFocus);
    // The 18 pixels kept free of text hold the button, which starts at EditWidth - 18 and is 17
    // wide, leaving one pixel at the right edge.
    m_edit->setTextMargins(0, 0, 18, 0);
    m_button->setGeometry(EditWidth - 18, 1, 17, m_edit->sizeHint().height() - 2);
    connect(m_button, &QToolButton::clicked, this, &TScheduleCustomerSearchFrame::OpenDropDown);

    m_dropDown->setObjectName(QStringLiteral("CustomerDropDown"));
    auto *layout = new QVBoxLayout(m_dropDown);
    layout->setContentsMargins(1, 1, 1, 1);
    // The factory is asked once, here: one registered later does not reach this frame, whose
    // m_picker stays null.
    if (PickerFactory())
        m_picker = PickerFactory()(m_dropDown);
    if (m_picker) {
        layout->addWidget(m_picker->Widget());
        m_picker->OnChosen = [this] { CustomerChosen(); };
        m_picker->OnCancel = [this] { CloseDropDown(); };
        // textEdited reports typing but not setText, so the name that CustomerChosen writes does
        // not run back into the picker.
        connect(m_edit, &QLineEdit::textEdited, this, [this] { m_picker->SelectCustomerNamed(GetEditText()); });
    }
    m_dropDown->resize(DropDownWidth, 250);
}

TScheduleCustomerSearchFrame::~TScheduleCustomerSearchFrame() = default;

void TScheduleCustomerSearchFrame::OpenDropDown()
{
    if (m_picker)
        m_picker->ExpandAll();
    m_dropDown->move(m_edit->mapToGlobal(QPoint(0, m_edit->height())));
    m_dropDown->show();
    if (m_picker)
        m_picker->Widget()->setFocus();
}

bool TScheduleCustomerSearchFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Arrow keys can arrive with the keypad modifier set, which would make the exact
        // comparisons below fail.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
            ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && modifiers == Qt::AltModifier)) {
            OpenDropDown();
            return true;
        }
    }
    return TScheduleSearchBaseFrame::eventFilter(watched, event);
}

void TScheduleCustomerSearchFrame::CloseDropDown()
{
    m_dropDown->hide();
}

void TScheduleCustomerSearchFrame::CustomerChosen()
{
    if (!m_picker || !m_picker->HasSelectedCustomer())
        return;
    SetSearchTerm(QString());
    // Through the change handling: the choice counts as typed.
    m_edit->setText(m_picker->SelectedFullName());
    CloseDropDown();
}

void TScheduleCustomerSearchFrame::RunSearch()
{
    ClearResults();
    const QString typed = GetEditText().trimmed();
    // The grey prompt is no name.
    if (!m_picker || typed.isEmpty() || typed == GetPrompt())
        return;
    // The search uses the picker's spelling, not the typed one: "ann lee" is searched as "Ann Lee"
    // if that is the customer's full name.
    const QString fullName = m_picker->SelectCustomerNamed(typed);
    if (fullName.isEmpty())
        ShowMessageBox(MessageKind::Warning, NoCustomerNamedText(typed), this);
    else
        SearchSalesOrders(QString(), fullName);
}

void TScheduleCustomerSearchFrame::Search()
{
    TScheduleSearchBaseFrame::Search();
    CloseDropDown();
}

void TScheduleCustomerSearchFrame::ClearSearch()
{
    TScheduleSearchBaseFrame::ClearSearch();
    CloseDropDown();
}

} // namespace korv
