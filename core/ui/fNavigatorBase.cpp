/*
 * Gives navigation group frames their starting size, a filled base-colour background and Tab-key
 * focus.
 */
#include "fNavigatorBase.h"

namespace korv {

TNavigatorBaseFrame::TNavigatorBaseFrame(QWidget *owner) : QFrame(owner)
{
    resize(308, 398);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::TabFocus);
}

} // namespace korv
