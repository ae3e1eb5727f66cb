/*
 * Edits three QuickBooks choices straight from the application settings: the constructor fills the
 * widgets through LoadSettings, IsModified compares them with what is stored, and ApplyChanges
 * writes them back. No copy of the loaded values is kept, so a choice changed and then changed
 * back counts as unmodified.
 */
#include "fQuickBooksAdvancedOptions.h"
#include "ui_fQuickBooksAdvancedOptions.h"

#include "Exception.h"
#include "kxApplicationContext.h"
#include "uQBConnection.h"
#include "uQBSchedulingServices.h"
#include "uSettingKeys.h"

#include <QIcon>

namespace korv {
TQuickBooksAdvancedOptions::TQuickBooksAdvancedOptions(QWidget *parent)
    : TOptionsBaseFrame(parent), m_ui(std::make_unique<Ui::TQuickBooksAdvancedOptions>())
{
    m_ui->setupUi(this);
    m_ui->HeaderPanel->setBackgroundRole(QPalette::Base);
    m_ui->HeaderImage->setPixmap(QIcon::fromTheme(QStringLiteral("configure")).pixmap(48, 48));
    // The item's index is the stored value: 1 is "Automatically Open". Reordering the items would
    // change the meaning of settings already saved. They must be added before LoadSettings selects
    // one.
    m_ui->PromptComboBox->addItems({QStringLiteral("Prompt to Open"), QStringLiteral("Automatically Open"),
                                    QStringLiteral("Do Nothing")});
    LoadSettings();
}

TQuickBooksAdvancedOptions::~TQuickBooksAdvancedOptions() = default;

void TQuickBooksAdvancedOptions::LoadSettings()
{
    // Memos can be written only from qbXML 3.0 on (this may ask QuickBooks once).
    m_ui->UpdateMemoCheckBox->setEnabled(RequireQBSchedulingData().GetQBConnection()->SupportsVersion30());
    TqelSettings &settings = *ApplicationContext()->GetSettings();
    m_ui->PromptComboBox->setCurrentIndex(QBPromptSetting.Get(settings));
    m_ui->KeepOpenCheckBox->setChecked(KeepQBOpenSetting.Get(settings));
    // Set even when the box is disabled, so ApplyChanges then writes the stored choice back
    // unchanged.
    m_ui->UpdateMemoCheckBox->setChecked(UpdateWorkOrdersSetting.Get(settings));
}

bool TQuickBooksAdvancedOptions::IsModified() const
{
    TqelSettings &settings = *ApplicationContext()->GetSettings();
    return m_ui->PromptComboBox->currentIndex() != QBPromptSetting.Get(settings) ||
           m_ui->KeepOpenCheckBox->isChecked() != KeepQBOpenSetting.Get(settings) ||
           m_ui->UpdateMemoCheckBox->isChecked() != UpdateWorkOrdersSetting.Get(settings);
}

bool TQuickBooksAdvancedOptions::ApplyChanges()
{
    TqelSettings &settings = *ApplicationContext()->GetSettings();
    QBPromptSetting.Set(settings, m_ui->PromptComboBox->currentIndex());
    KeepQBOpenSetting.Set(settings, m_ui->KeepOpenCheckBox->isChecked());
    settings.Save();
    // The two choices above are already saved, so they stay stored even if this call throws.
    if (m_ui->KeepOpenCheckBox->isChecked())
        RequireQBSchedulingData().ApplyConnectionString();
    UpdateWorkOrdersSetting.Set(settings, m_ui->UpdateMemoCheckBox->isChecked());
    settings.Save();
    return true;
}

} // namespace korv
