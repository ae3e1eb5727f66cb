/*
 * Lays out the vehicle check-in panel of a work order page and puts the customer's name under its
 * signature line. The constructor builds the fixed parts once through BuildCheckIn; FillExtra then
 * only sets the text of a label made there, taking the name from the source's transaction.
 */
#include "fWorkOrderPrintPage.h"

#include "ibqComponents.h"

#include <QFrame>
#include <QLabel>

namespace korv {

TWorkOrderPrintPage::TWorkOrderPrintPage(QWidget *parent) : TBasePrintPage(TPrintFormKind::WorkOrder, parent)
{
    BuildCheckIn();
}

void TWorkOrderPrintPage::BuildCheckIn()
{
    QFrame *box = AddPanel("CheckInPanel", QRect(0, 764, 700, 186), QStringLiteral("Vehicle Check-In (X - See Comments)"));
    static const char *const items[4][5] = {
        {"Horn", "Interior Panels", "Signals", "Exterior Lights", "Power Windows"},
        {"Glass", "Exterior Panels", "Brake Lights", "Warning Lights", "Power Locks"},
        {"Wipers", "HVAC", "Dash Lights", "Lighter/Power", "OE Remote"},
        {"Seats", "Rear Defog", "Interior Lights", "Tires/Wheels", "SRS System"},
    };
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column) {
            // The fifth column starts at 10 + 4 * 138 = 562 and its square ends at 562 + 108 + 12
            // = 682, still inside the 700 wide panel.
            const int left = 10 + column * 138;
            // The fourth row starts at 22 + 3 * 18 = 76 and its label ends at 90, just above the
            // comments frame at 96.
            const int top = 22 + row * 18;
            AddLabel(box, "", QRect(left, top, 105, 14), QString::fromLatin1(items[row][column]));
            auto *square = new QFrame(box);
            square->setFrameShape(QFrame::Box);
            square->setGeometry(left + 108, top + 1, 12, 12);
        }
    auto *comments = new QFrame(box);
    comments->setObjectName(QStringLiteral("CommentsFrame"));
    comments->setFrameShape(QFrame::Box);
    comments->setGeometry(8, 96, 684, 48);
    AddLabel(comments, "", QRect(4, 2, 200, 14), QStringLiteral("Comments:"), 11, true);
    AddLabel(box, "PermissionLabel", QRect(10, 156, 330, 14),
             QStringLiteral("You have my permission to perform the work stated above."));
    auto *line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(350, 162, 330, 2);
    // Left empty here; FillExtra finds it by this object name, so both places must use the same
    // one.
    AddLabel(box, "SignatureNameLabel", QRect(350, 166, 330, 14), QString(), 11, false, Qt::AlignHCenter | Qt::AlignTop);
}

void TWorkOrderPrintPage::FillExtra(const TPrintPageSource &source)
{
    Label("SignatureNameLabel")->setText(source.Transaction->Property(QStringLiteral("CustomerName")));
}

} // namespace korv
