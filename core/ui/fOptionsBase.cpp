/*
 * Supplies the defaults an options page inherits: a starting size, apply and cancel that succeed,
 * and help context 0.
 */
#include "fOptionsBase.h"

namespace korv {
namespace {

constexpr int DesignedWidth = 340;
constexpr int DesignedHeight = 268;

} // namespace

TOptionsBaseFrame::TOptionsBaseFrame(QWidget *parent) : QWidget(parent)
{
    resize(DesignedWidth, DesignedHeight);
}

TOptionsBaseFrame::~TOptionsBaseFrame() = default;

bool TOptionsBaseFrame::ApplyChanges()
{
    return true;
}

bool TOptionsBaseFrame::CancelChanges()
{
    return true;
}

// A page that doesn't override this keeps the dialog's Apply enabled.
bool TOptionsBaseFrame::IsModified() const
{
    return true;
}

int TOptionsBaseFrame::GetHelpContext() const
{
    return 0;
}

} // namespace korv
