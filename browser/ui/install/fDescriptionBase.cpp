/*
 * Runs the modal dialog that asks for a name and a description, and closes it on OK once
 * CheckInstallName finds no problem with the trimmed name. The three dialogs each build their own
 * generated form and pass its widgets to FormCreate, so the shared methods work through m_controls
 * whichever form is on screen. Folder, current name and picture extension have to be set before
 * Execute, because the check on OK reads them.
 */
#include "fDescriptionBase.h"

#include "qelMiscFuncs.h"
#include "qelVistaFuncs.h"
#include "uApplicationWindow.h"
#include "uCustomInstalls.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"

#include "ui_fDescriptionBase.h"
#include "ui_fImageDescription.h"
#include "ui_fInstallDescription.h"

#include <QAction>
#include <QPushButton>

namespace korv {
namespace {

constexpr int DialogHelpContext = 10;

// Built on first use and empty until SetAnswerer fills it; Execute and SetAnswerer share this one
// object through the reference.
TDescriptionBaseForm::Answerer &CurrentAnswerer()
{
    static TDescriptionBaseForm::Answerer answerer;
    return answerer;
}

} // namespace

TDescriptionBaseForm::TDescriptionBaseForm(QWidget *parent)
    : TDescriptionBaseForm(parent, TDerived{})
{
    // The delegated constructor has set only the folder. The form is built here, and -1 stands for
    // a header without a picture.
    m_ui = std::make_unique<Ui::TDescriptionBaseForm>();
    m_ui->setupUi(this);
    FormCreate(ControlsOf(*m_ui), -1, false, 0);
}

// The tag picks the constructor that builds no form. The pointers in m_controls stay null until
// the derived class calls FormCreate, so the name and description methods must not be called
// before that.
TDescriptionBaseForm::TDescriptionBaseForm(QWidget *parent, TDerived)
    : QDialog(parent), m_folder(WithTrailingDelimiter(GetAppDir().trimmed()))
{
}

// Defaulted here, where the ui_ headers make the form type complete, as the unique_ptr needs to
// delete it.
TDescriptionBaseForm::~TDescriptionBaseForm() = default;

void TDescriptionBaseForm::FormCreate(const TControls &controls, int headerPicture, bool withHelp, int helpContext)
{
    m_controls = controls;
    m_helpContext = helpContext;
    // The fonts come before the size is fixed below, since a larger font raises the size hint.
    SetVistaFonts(this);
    SetDialogHeader(m_controls.HeaderPanel, m_controls.HeaderLabel, m_controls.HeaderImage,
                    headerPicture >= 0 ? Images32().Pixmap(headerPicture) : QPixmap());
    if (withHelp)
        SetDialogHelpButton(m_controls.HelpButton, m_helpContext);
    else
        m_controls.HelpButton->hide();
    // A dialog of fixed size, as the desktop's own: no frame to drag.
    setFixedSize(size().expandedTo(sizeHint()));
    connect(m_controls.OkButton, &QPushButton::clicked, this, &TDescriptionBaseForm::OkButtonClick);
    connect(m_controls.CancelButton, &QPushButton::clicked, this, &TDescriptionBaseForm::CancelButtonClick);
    m_controls.NameEdit->setFocus();
}

void TDescriptionBaseForm::SetFolder(const QString &folder)
{
    m_folder = WithTrailingDelimiter(folder.trimmed());
}

// Replaces whatever the name box holds, so a different suggestion has to be set with SetName
// afterwards.
void TDescriptionBaseForm::SetCurrentName(const QString &name)
{
    m_currentName = name;
    SetName(name);
}

void TDescriptionBaseForm::SetPictureExtension(const QString &extension)
{
    m_picture = true;
    m_extension = extension;
}

QString TDescriptionBaseForm::Name() const
{
    return m_controls.NameEdit->text().trimmed();
}

void TDescriptionBaseForm::SetName(const QString &name)
{
    m_controls.NameEdit->setText(name);
    m_controls.NameEdit->selectAll();
}

QString TDescriptionBaseForm::Description() const
{
    return m_controls.DescriptionMemo->toPlainText().trimmed();
}

void TDescriptionBaseForm::SetDescription(const QString &description)
{
    m_controls.DescriptionMemo->setPlainText(description);
}

void TDescriptionBaseForm::Warn(const QString &text)
{
    ShowMessageBox(MessageKind::Warning, text, this);
    m_controls.NameEdit->setFocus();
}

void TDescriptionBaseForm::OkButtonClick()
{
    // On a problem the dialog stays open with its input intact, and the focus is back in the name
    // box.
    const TNameProblem problem = CheckInstallName({m_folder, m_currentName, m_picture, m_extension}, Name());
    if (problem != TNameProblem::None) {
        Warn(NameProblemText(problem, Name()));
        return;
    }
    accept();
}

void TDescriptionBaseForm::CancelButtonClick()
{
    reject();
}

int TDescriptionBaseForm::Execute()
{
    // With an answerer set the dialog is not shown, and the answerer's result stands in for that
    // of exec.
    if (const Answerer &answerer = CurrentAnswerer())
        return answerer(*this);
    return exec();
}

// Hands back the former answerer, so that the caller can restore it.
TDescriptionBaseForm::Answerer TDescriptionBaseForm::SetAnswerer(Answerer answerer)
{
    return std::exchange(CurrentAnswerer(), std::move(answerer));
}

TInstallDescriptionForm::TInstallDescriptionForm(QWidget *parent)
    : TDescriptionBaseForm(parent, TDerived{}), m_form(std::make_unique<Ui::TInstallDescriptionForm>())
{
    m_form->setupUi(this);
    FormCreate(ControlsOf(*m_form), 38, true, DialogHelpContext);
}

TInstallDescriptionForm::~TInstallDescriptionForm() = default;

TImageDescriptionForm::TImageDescriptionForm(QWidget *parent)
    : TDescriptionBaseForm(parent, TDerived{}), m_form(std::make_unique<Ui::TImageDescriptionForm>())
{
    m_form->setupUi(this);
    FormCreate(ControlsOf(*m_form), 40, false, DialogHelpContext);
}

TImageDescriptionForm::~TImageDescriptionForm() = default;

} // namespace korv
