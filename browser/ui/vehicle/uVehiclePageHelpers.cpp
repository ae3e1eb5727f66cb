/*
 * Small helpers for the vehicle pages: they reach the main window for its edit menu, active page
 * and actions, and do nothing or answer false while there is none.
 */
#include "uVehiclePageHelpers.h"

#include "fBase.h"
#include "fMain.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

namespace korv {

void AssignEditPopups(QWidget *root)
{
    TMainForm *form = MainForm();
    if (!root || !form || !form->EditPopup())
        return;
    QPointer<QMenu> menu = form->EditPopup();
    for (QComboBox *box : root->findChildren<QComboBox *>()) {
        // An editable box is covered by its line edit, which receives the right click; otherwise
        // the box itself does.
        QWidget *target = box->lineEdit() ? static_cast<QWidget *>(box->lineEdit()) : box;
        target->setContextMenuPolicy(Qt::CustomContextMenu);
        // Using the target as context ends the connection with it, and the guarded menu pointer
        // covers a menu deleted earlier.
        QObject::connect(target, &QWidget::customContextMenuRequested, target, [menu, target](const QPoint &at) {
            if (menu)
                menu->popup(target->mapToGlobal(at));
        });
    }
}

void SelectAllLater(QComboBox *box)
{
    // The box may be gone, or no longer editable, by the time the queued call runs.
    QPointer<QComboBox> guarded(box);
    QMetaObject::invokeMethod(
        box,
        [guarded] {
            if (guarded && guarded->lineEdit())
                guarded->lineEdit()->selectAll();
        },
        Qt::QueuedConnection);
}

bool IsActivePage(const TBasePage *page)
{
    TMainForm *form = MainForm();
    return form && page && form->GetActivePage() == page;
}

void RunDisplayInfoAction()
{
    if (TMainForm *form = MainForm()) {
        if (QAction *action = form->Action(QStringLiteral("DisplayInfoAction")))
            action->trigger();
    }
}

QLabel *CreateEmptyPageLabel(QWidget *parent)
{
    auto *label = new QLabel(QString::fromUtf16(EmptyPageText), parent);
    label->setObjectName(QStringLiteral("EmptyPageLabel"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setMargin(16);
    // Mouse events pass through the label to the widget beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->hide();
    return label;
}

} // namespace korv
