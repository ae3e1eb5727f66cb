/*
 * Builds a dialog with a header, a read-only text box and a Close button. It loads no text itself:
 * the caller fills the box through NotesMemo() before showing the dialog.
 */
#include "fNotes.h"

#include "qelVistaFuncs.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korv {

namespace {

constexpr int NotesImage = 26;

} // namespace

TNotesForm::TNotesForm(QWidget *parent)
    : QDialog(parent), m_memo(new QPlainTextEdit), m_close(new QPushButton(QStringLiteral("Close")))
{
    setObjectName(QStringLiteral("NotesForm"));
    setWindowTitle(QStringLiteral("Notes"));
    auto *header = new GizmoHeader(QStringLiteral("Application Notes"));
    header->setObjectName(QStringLiteral("HeaderPanel"));
    header->SetIcon(Images32().Icon(NotesImage), 32);
    m_memo->setObjectName(QStringLiteral("NotesMemo"));
    m_memo->setReadOnly(true);
    m_close->setObjectName(QStringLiteral("PngBitBtn1"));
    // The text can't be edited, so there is nothing to accept, and closing always ends as a
    // rejection, just as Escape does in a QDialog.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(m_memo, 1);
    layout->addLayout(buttons);
    resize(420, 300);
    SetVistaFonts(this);
    // Enter closes the window, since the button is the default and has the focus.
    m_close->setDefault(true);
    m_close->setFocus();
}

} // namespace korv
