/*
 * Runs a small modal-style form that collects one name and keeps its OK button in step with the
 * text. The constructor builds the widgets, wires them up and publishes the instance through a
 * file-level pointer, which the destructor withdraws.
 */
#include "fAddFavorite.h"

#include "qelVistaFuncs.h"
#include "uApplicationWindow.h"
#include "widgets/ImageManifest.h"

#include "ui_fAddFavorite.h"

#include <QPushButton>

namespace korv {
namespace {

constexpr int HeaderImageIndex = 17;

TAddFavoriteForm *g_addFavoriteForm = nullptr;

} // namespace

TAddFavoriteForm *AddFavoriteForm()
{
    return g_addFavoriteForm;
}

TAddFavoriteForm::TAddFavoriteForm(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::TAddFavoriteForm>())
{
    m_ui->setupUi(this);
    FormCreate();
    g_addFavoriteForm = this;
}

TAddFavoriteForm::~TAddFavoriteForm()
{
    // A newer dialog may have replaced the pointer; its registration must survive this one's end.
    if (g_addFavoriteForm == this)
        g_addFavoriteForm = nullptr;
}

void TAddFavoriteForm::FormCreate()
{
    SetVistaFonts(this);
    SetDialogHeader(m_ui->HeaderPanel, m_ui->HeaderLabel, m_ui->HeaderImage, Images32().Pixmap(HeaderImageIndex));
    SetDialogHelpButton(m_ui->HelpButton, NoHelpContext);
    connect(m_ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Also fires for SetFavoriteName, so a preset name enables OK, while "  " trims to nothing and
    // disables it.
    connect(m_ui->NameEdit, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_ui->OKButton->setEnabled(!text.trimmed().isEmpty()); });
    // The signal comes only on a change, so the starting state is set here.
    m_ui->OKButton->setEnabled(false);
    m_ui->NameEdit->setFocus();
}

QString TAddFavoriteForm::FavoriteName() const
{
    // Returned untrimmed: " Van " keeps its spaces.
    return m_ui->NameEdit->text();
}

void TAddFavoriteForm::SetFavoriteName(const QString &name)
{
    m_ui->NameEdit->setText(name);
    m_ui->NameEdit->selectAll();
}

} // namespace korv
