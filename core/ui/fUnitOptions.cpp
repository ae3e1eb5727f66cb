/*
 * Offers metric or imperial units as two radio buttons: the constructor checks the one that is
 * stored, and ApplyChanges writes the choice back.
 */
#include "fUnitOptions.h"
#include "ui_fUnitOptions.h"

#include "dmApplication.h"
#include "qelSettings.h"
#include "uSettingKeys.h"
#include "widgets/ImageManifest.h"

namespace korv {
namespace {

constexpr int PanelImageIndex = 92;

} // namespace

TUnitOptionsFrame::TUnitOptionsFrame(QWidget *parent)
    : TOptionsBaseFrame(parent), m_ui(std::make_unique<Ui::TUnitOptionsFrame>())
{
    m_ui->setupUi(this);
    m_ui->PanelImage->setPixmap(Images48().Pixmap(PanelImageIndex));
    if (MetricSetting.Get(*ApplicationData()->GetSettings()))
        m_ui->MetricRadioButton->setChecked(true);
    else
        m_ui->ImperialRadioButton->setChecked(true);
}

TUnitOptionsFrame::~TUnitOptionsFrame() = default;

bool TUnitOptionsFrame::ApplyChanges()
{
    MetricSetting.Set(*ApplicationData()->GetSettings(), m_ui->MetricRadioButton->isChecked());
    return true;
}

bool TUnitOptionsFrame::IsModified() const
{
    // Compared with the stored value on each call, so switching to the other unit and back leaves
    // the page unmodified.
    return m_ui->MetricRadioButton->isChecked() != MetricSetting.Get(*ApplicationData()->GetSettings());
}

} // namespace korv
