#include "fAddFavorite.h"

#include "qelVistaFuncs.h"
#include "uApplicationWindow.h"
#include "widgets/ImageManifest.h"

#include "ui_fAddFavorite.h"

#include <QAction>
#include <QPushButton>

namespace korv {
namespace {

constexpr int HeaderImageIndex = 17;
constexpr int HelpImageIndex = 28;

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
    if (g_addFavoriteForm == this)
        g_addFavoriteForm = nullptr;
}

void TAddFavoriteForm::FormCreate()
{
    SetVistaFonts(this);
    m_ui->HeaderPanel->setBackgroundRole(QPalette::Base);
    QFont headerFont = m_ui->HeaderLabel->font();
    headerFont.setBold(true);
    m_ui->HeaderLabel->setFont(headerFont);
    m_ui->HeaderImage->setPixmap(Images32().Pixmap(HeaderImageIndex));
    m_ui->HelpButton->setIcon(Images16().Icon(HelpImageIndex));
    m_ui->HelpButton->setVisible(VisibleHelpAction() != nullptr);
    connect(m_ui->HelpButton, &QToolButton::clicked, this, &TAddFavoriteForm::HelpButtonClick);
    connect(m_ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->NameEdit, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_ui->OKButton->setEnabled(!text.trimmed().isEmpty()); });
    m_ui->OKButton->setEnabled(false);
    m_ui->NameEdit->setFocus();
}

QString TAddFavoriteForm::FavoriteName() const
{
    return m_ui->NameEdit->text();
}

void TAddFavoriteForm::SetFavoriteName(const QString &name)
{
    m_ui->NameEdit->setText(name);
    m_ui->NameEdit->selectAll();
}

void TAddFavoriteForm::HelpButtonClick()
{
    if (QAction *help = VisibleHelpAction())
        help->trigger();
}

} // namespace korv
