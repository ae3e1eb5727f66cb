/*
 * Runs a modal dialog that swaps a topic list for one settings page at a time. A topic button goes
 * through ShowFrame, which stores the page already open before replacing it, while OK, Apply and
 * Cancel act on the page held in m_frame. A null m_frame means that the list is showing, and it
 * decides whether OK and Cancel close the dialog or only return to the list. OK and Apply also
 * make the main window take over the settings, and confirmed changes are written through the
 * application context.
 */
#include "fOptions.h"
#include "ui_fOptions.h"

#include "fConnectionOptions.h"
#include "fFolderOptions.h"
#include "fIntegrationOptions.h"
#include "fInterfaceOptions.h"
#include "fMain.h"
#include "fOptionsBase.h"
#include "fProductOptions.h"
#include "fUnitOptions.h"
#include "kxApplicationContext.h"
#include "qelMiscFuncs.h"
#include "qelVistaFuncs.h"
#include "uApplicationWindow.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QCloseEvent>
#include <QCommandLinkButton>
#include <QTimer>

#include <utility>

namespace korv {
namespace {

constexpr int OptionsHeaderImageIndex = 25;
constexpr int IntegrationImageIndex = 114;
constexpr int FolderImageIndex = 39;
constexpr int InterfaceImageIndex = 97;
constexpr int UnitImageIndex = 92;
constexpr int ConnectionImageIndex = 78;
constexpr int OptionsProductImageIndex = 45;
// How often Apply follows the open page's state, as an idle update would.
constexpr int ActionUpdateIntervalMs = 250;

// Returning a reference to the function-local static lets SetAnswerer replace the one instance
// that every dialog's ShowModal reads.
TOptionsForm::Answerer &OptionsAnswerer()
{
    static TOptionsForm::Answerer answerer;
    return answerer;
}

// Null while no main window exists, so callers must check before using it.
QAction *MainHelpAction()
{
    TMainForm *form = MainForm();
    return form ? form->Action(QStringLiteral("HelpAction")) : nullptr;
}

// A button that triggers its action and follows its enabled state.
void OptionsBindButton(QAbstractButton *button, QAction *action)
{
    // The button is the context object of the second connection, so Qt drops the lambda with the
    // button. The action's changed signal reports later changes only, hence the copy of the
    // enabled state at the end.
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    button->setEnabled(action->isEnabled());
}

} // namespace

TOptionsForm::TOptionsForm(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::TOptionsForm>())
{
    m_ui->setupUi(this);
    FormCreate();
}

TOptionsForm::~TOptionsForm()
{
    // The open page goes without being stored.
    m_frame.reset();
}

// Returns the previous answerer so that a caller can put it back afterwards; an empty one restores
// the real modal loop.
TOptionsForm::Answerer TOptionsForm::SetAnswerer(Answerer answerer)
{
    return std::exchange(OptionsAnswerer(), std::move(answerer));
}

TOptionsForm::THelpHandler TOptionsForm::SetHelpHandler(THelpHandler handler)
{
    return korv::SetHelpHandler(std::move(handler));
}

void TOptionsForm::FormCreate()
{
    SetVistaFonts(this);
    SetDialogHeader(m_ui->HeaderPanel, m_ui->HeaderLabel, m_ui->HeaderImage, Images48().Pixmap(OptionsHeaderImageIndex));

    const struct {
        QCommandLinkButton *panel;
        int image;
    } panels[] = {
        {m_ui->IntegrationPanel, IntegrationImageIndex}, {m_ui->FolderPanel, FolderImageIndex},
        {m_ui->InterfacePanel, InterfaceImageIndex},     {m_ui->UnitPanel, UnitImageIndex},
        {m_ui->ConnectionPanel, ConnectionImageIndex},   {m_ui->ProductPanel, OptionsProductImageIndex},
    };
    for (const auto &entry : panels)
        entry.panel->setIcon(Images48().Icon(entry.image));
    connect(m_ui->IntegrationPanel, &QCommandLinkButton::clicked, this,
            [this] { ShowFrame<TIntegrationOptionsFrame>(); });
    connect(m_ui->FolderPanel, &QCommandLinkButton::clicked, this, [this] { ShowFrame<TFolderOptionsFrame>(); });
    connect(m_ui->InterfacePanel, &QCommandLinkButton::clicked, this,
            [this] { ShowFrame<TInterfaceOptionsFrame>(); });
    connect(m_ui->UnitPanel, &QCommandLinkButton::clicked, this, [this] { ShowFrame<TUnitOptionsFrame>(); });
    connect(m_ui->ConnectionPanel, &QCommandLinkButton::clicked, this,
            [this] { ShowFrame<TConnectionOptionsFrame>(); });
    connect(m_ui->ProductPanel, &QCommandLinkButton::clicked, this, [this] { ShowFrame<TProductOptionsFrame>(); });

    m_okAction = new QAction(QStringLiteral("OK"), this);
    m_okAction->setObjectName(QStringLiteral("OkAction"));
    m_applyAction = new QAction(QStringLiteral("Apply"), this);
    m_applyAction->setObjectName(QStringLiteral("ApplyAction"));
    connect(m_okAction, &QAction::triggered, this, &TOptionsForm::OkActionExecute);
    connect(m_applyAction, &QAction::triggered, this, &TOptionsForm::ApplyActionExecute);
    OptionsBindButton(m_ui->OkButton, m_okAction);
    OptionsBindButton(m_ui->ApplyButton, m_applyAction);
    connect(m_ui->CancelButton, &QPushButton::clicked, this, &TOptionsForm::CancelButtonClick);
    connect(m_ui->HelpButton, &QPushButton::clicked, this, &TOptionsForm::HelpButtonClick);

    const QAction *help = MainHelpAction();
    // Decided once at creation: without a main window, or with its help action hidden, the button
    // stays hidden for this dialog's lifetime.
    m_ui->HelpButton->setVisible(help && help->isVisible());

    // Pages take the place of the topics without resizing the dialog.
    m_ui->ClientArea->setMinimumSize(m_ui->ClientArea->minimumSize().expandedTo(m_ui->ClientArea->sizeHint()));

    // Pages are polled through IsModified, so Apply can lag an edit by up to about 250 ms. The
    // direct call below sets the state before the first tick: with no page open, Apply starts
    // disabled.
    auto *updateTimer = new QTimer(this);
    updateTimer->setInterval(ActionUpdateIntervalMs);
    connect(updateTimer, &QTimer::timeout, this, &TOptionsForm::ApplyActionUpdate);
    updateTimer->start();
    ApplyActionUpdate();
}

int TOptionsForm::ShowModal()
{
    if (const Answerer &answerer = OptionsAnswerer())
        return answerer(*this);
    return exec();
}

bool TOptionsForm::ShowFrame(const TFrameFactory &create)
{
    if (m_frame) {
        // Leaving a page stores it; a page that refuses keeps the user on it
        // rather than losing the changes without a word.
        if (!m_frame->ApplyChanges()) {
            ShowMessageBox(MessageKind::Warning,
                           QStringLiteral("The changes on this page could not be applied. Correct them, or press "
                                          "Cancel to discard them, before choosing another topic."),
                           this);
            m_frame->setFocus();
            return false;
        }
        SaveConfirmedSettings();
        // Must precede the creation below, so that the old page is gone before the new one is
        // built in the same client area.
        FreeFrame();
    }
    // The page is both a child of ClientArea and owned by m_frame. Deleting it through m_frame
    // removes it from its parent, so it isn't destroyed twice.
    m_frame.reset(create(m_ui->ClientArea));
    m_ui->ClientLayout->addWidget(m_frame.get(), 0, 0);
    m_ui->TopicPanel->hide();
    m_frame->show();
    m_frame->setFocus();
    ApplyActionUpdate();
    return true;
}

void TOptionsForm::FreeFrame()
{
    m_frame.reset();
    m_ui->TopicPanel->show();
    ApplyActionUpdate();
}

void TOptionsForm::OkActionExecute()
{
    // With the list showing, OK closes the dialog. From an open page it therefore takes two
    // presses: the first stores the page and returns to the list, the second accepts.
    if (!m_frame) {
        accept();
        return;
    }
    bool applied = false;
    {
        // The inner block ends the busy cursor scope before the result is examined and the main
        // window updates itself.
        BusyCursorScope busy;
        applied = m_frame->ApplyChanges();
    }
    // A refusing page stays open with its edits, and nothing is saved.
    if (!applied)
        return;
    if (TMainForm *form = MainForm())
        form->ApplySettings();
    SaveConfirmedSettings();
    FreeFrame();
}

void TOptionsForm::CancelButtonClick()
{
    // Destroys the page without calling ApplyChanges, so its unstored edits are dropped.
    if (m_frame)
        FreeFrame();
    else
        QDialog::reject();
}

void TOptionsForm::reject()
{
    CancelButtonClick();
}

void TOptionsForm::closeEvent(QCloseEvent *event)
{
    // Closing the window ends the dialog even from an open page. done() is used because reject()
    // would only go back to the topic list in that case.
    m_frame.reset();
    done(QDialog::Rejected);
    event->accept();
}

void TOptionsForm::ApplyActionUpdate()
{
    // The null test comes first because the timer also fires while the list is showing.
    m_applyAction->setEnabled(m_frame && m_frame->IsModified());
}

void TOptionsForm::ApplyActionExecute()
{
    if (!m_frame)
        return;
    {
        BusyCursorScope busy;
        m_frame->ApplyChanges();
    }
    if (TMainForm *form = MainForm())
        form->ApplySettings();
    SaveConfirmedSettings();
    // Refreshes Apply at once instead of waiting for the next timer tick; the page stays open.
    ApplyActionUpdate();
}

void TOptionsForm::SaveConfirmedSettings()
{
    // At once, not only at shutdown: a killed program keeps what the user
    // confirmed.
    if (TkxApplicationContext *context = ApplicationContext())
        context->SaveSettings();
}

void TOptionsForm::HelpButtonClick()
{
    // An open page supplies its own context; the topic list uses the dialog's, which is 1.
    ShowHelp(m_frame ? m_frame->GetHelpContext() : GetHelpContext());
}

void TOptionsForm::ShowHelp(int context)
{
    // The namespace qualifier selects the free function; without it this method would call itself.
    korv::ShowHelp(context);
}

} // namespace korv
