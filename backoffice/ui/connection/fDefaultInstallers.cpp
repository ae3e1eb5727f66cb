/*
 * Puts up a modal dialog in which the default technicians of one install bay are chosen. The bay's
 * entry is loaded into an embedded selection frame, the dialog runs, and the chosen list goes back
 * into the same entry only after OK. The caller owns the entry and learns from the result whether
 * it was written.
 */
#include "fDefaultInstallers.h"

#include "FormFitter.h"
#include "fInstallerSelect.h"
#include "kxScheduling_Intf.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace korv {

TDefaultInstallersForm::TDefaultInstallersForm(QWidget *parent)
    : QDialog(parent), m_title(new QLabel(this)), m_caption(new QLabel(this)),
      m_installers(new TInstallerSelectFrame(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    // Opens at a size that shows its whole content.
    FitToContent(this);
    setObjectName(QStringLiteral("DefaultInstallersForm"));
    setWindowTitle(QStringLiteral("Assign Default Technicians"));
    const QString bay = QStringLiteral("Install bay");
    const QString technicians = QStringLiteral("Technicians");
    m_title->setObjectName(QStringLiteral("HeaderTitle"));
    m_title->setText(QStringLiteral("Default %1 %2").arg(bay, technicians));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_caption->setObjectName(QStringLiteral("HeaderCaption"));
    m_caption->setWordWrap(true);
    m_caption->setText(QStringLiteral("Use the controls below to build a list of %1 that will be added by default to "
                                      "new appointments made for this %2.")
                           .arg(technicians.toLower(), bay.toLower()));
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("Header"));
    // A plain frame does not paint its own background, so without this the white set in the
    // palette below would not show.
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->addWidget(m_title);
    headerLayout->addWidget(m_caption);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    // The stretch of 1 gives the technician list the extra height when the dialog grows; header
    // and buttons keep theirs.
    layout->addWidget(m_installers, 1);
    layout->addWidget(m_buttons);
    resize(420, 360);
}

bool EditDefaultInstallers(QWidget *parent, kxBayInstallers &entry)
{
    TDefaultInstallersForm form(parent);
    // Loading comes before exec so that the dialog opens with the bay's present technicians.
    form.InstallerSelect()->LoadFromBayInstallers(entry);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Writes straight into the list the entry holds, so GetInstallers must not give null here.
    // This has to happen while the form still lives, as it is destroyed on return.
    form.InstallerSelect()->SaveToArray(*entry.GetInstallers());
    return true;
}

} // namespace korv
