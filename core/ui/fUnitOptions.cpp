#include "fUnitOptions.h"
#include "ui_fUnitOptions.h"

#include "dmApplication.h"
#include "qelSettings.h"
#include "widgets/ImageManifest.h"

namespace korv {
namespace {

constexpr int PanelImageIndex = 92;
const QString MetricKey = QStringLiteral("Metric");

} // namespace

TUnitOptionsFrame::TUnitOptionsFrame(QWidget *parent)
    : TOptionsBaseFrame(parent), m_ui(std::make_unique<Ui::TUnitOptionsFrame>())
{
    m_ui->setupUi(this);
    m_ui->PanelImage->setPixmap(Images48().Pixmap(PanelImageIndex));
    if (ApplicationData()->GetSettings()->GetBoolean(MetricKey, false))
        m_ui->MetricRadioButton->setChecked(true);
    else
        m_ui->ImperialRadioButton->setChecked(true);
}

TUnitOptionsFrame::~TUnitOptionsFrame() = default;

bool TUnitOptionsFrame::ApplyChanges()
{
    ApplicationData()->GetSettings()->SetBoolean(MetricKey, m_ui->MetricRadioButton->isChecked());
    return true;
}

bool TUnitOptionsFrame::IsModified() const
{
    return m_ui->MetricRadioButton->isChecked() != ApplicationData()->GetSettings()->GetBoolean(MetricKey, false);
}

} // namespace korv
