/*
 * Runs a small state machine around one edit and one button. The flags say whether the prompt is
 * shown, whether a text was typed since the last search, and whether results are up; UpdateAction
 * derives the button's label and enabled state from them, so it has to follow each change of them.
 * Keys, focus changes and button clicks lead to RunSearch, CancelSearch or ResetSearchEdit, which
 * call the page's callbacks where needed.
 */
#include "uSearchPanel.h"

#include "widgets/ImageManifest.h"
#include "widgets/ReadableColor.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace korv {
namespace {

constexpr int Margin = 4;
constexpr int EditWidth = 220;

} // namespace

TSearchPanel::TSearchPanel(QWidget *parent)
    : QFrame(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)), m_action(new QAction(this))
{
    setObjectName(QStringLiteral("SearchPanel"));
    m_edit->setObjectName(QStringLiteral("SearchEdit"));
    m_button->setObjectName(QStringLiteral("SearchButton"));
    m_action->setObjectName(QStringLiteral("SearchAction"));
    m_edit->setFixedWidth(EditWidth);
    m_edit->installEventFilter(this);
    m_button->setDefaultAction(m_action);
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setIconSize(Images16().IconSize());
    connect(m_action, &QAction::triggered, this, &TSearchPanel::ExecuteAction);
    connect(m_edit, &QLineEdit::textChanged, this, &TSearchPanel::TextChanged);
    ShowPrompt();
    UpdateAction();
    UpdateAppearance();
}

bool TSearchPanel::IsShowingResults() const
{
    // The page's own answer, when supplied, wins over the panel's flag.
    return ResultsShown ? ResultsShown() : m_resultsShown;
}

QColor TSearchPanel::TextColor() const
{
    return m_edit->palette().color(QPalette::Text);
}

void TSearchPanel::SetEditText(const QString &text)
{
    // setText emits textChanged before it returns, so the flag tells TextChanged that this text
    // came from the program and not the user.
    m_settingText = true;
    m_edit->setText(text);
    m_settingText = false;
}

// The prompt is real text in the edit, so code that reads the edit has to look at m_prompt to tell
// it from a typed text.
void TSearchPanel::ShowPrompt()
{
    SetEditText(QString::fromUtf16(PromptText));
    // A hint, in the look's colour for hints.
    KeepTextReadable(m_edit, QPalette::PlaceholderText);
    m_prompt = true;
}

void TSearchPanel::TextChanged()
{
    if (m_settingText)
        return;
    m_prompt = false;
    KeepTextReadable(m_edit, QPalette::Text);
    // An emptied edit counts as not typed.
    m_typed = !m_edit->text().isEmpty();
    UpdateAction();
}

void TSearchPanel::UpdateAction()
{
    const bool results = IsShowingResults();
    m_action->setEnabled(m_typed || results);
    // After a search for "acme", the edit holding "acme" gives "Cancel", while "acme c" gives
    // "Search".
    const bool cancel = results && !m_prompt
                        && m_edit->text().trimmed().compare(m_searchText, Qt::CaseInsensitive) == 0;
    m_action->setText(cancel ? QStringLiteral("Cancel") : QStringLiteral("Search"));
    m_action->setToolTip(cancel ? QStringLiteral("Cancel Search") : QStringLiteral("Search for Term"));
    m_action->setIcon(Images16().Icon(cancel ? CancelImage : SearchImage));
    // The button's text may have changed its width.
    resizeEvent(nullptr);
}

// An edit emptied while results are shown arrives here with m_typed false, so Enter then cancels
// the search and brings the rows back.
void TSearchPanel::ExecuteAction()
{
    if (m_typed)
        RunSearch();
    else
        CancelSearch();
}

void TSearchPanel::RunSearch()
{
    m_searchText = m_edit->text().trimmed();
    // Set even when nothing is found, so a search without hits can be cancelled too. It is set
    // before OnSearch, which therefore already sees the new state.
    m_resultsShown = true;
    const bool found = OnSearch ? OnSearch(m_searchText) : false;
    KeepTextReadable(m_edit, found ? QColor(Qt::blue) : QColor(Qt::red));
    m_typed = false;
    UpdateAction();
}

void TSearchPanel::CancelSearch()
{
    m_searchText.clear();
    m_resultsShown = false;
    // The prompt is in place before the focus is taken away, so the FocusOut branch finds m_prompt
    // set and does not reset a second time.
    ShowPrompt();
    m_typed = false;
    // Taking the edit's focus away shows the prompt as it is left.
    m_edit->setEnabled(false);
    m_edit->setEnabled(true);
    if (OnCancel)
        OnCancel();
    // Comes after OnCancel because ResultsShown may answer differently once the page has
    // refreshed.
    UpdateAction();
}

// Unlike CancelSearch, this leaves the focus alone and does not call OnCancel.
void TSearchPanel::ResetSearchEdit()
{
    m_searchText.clear();
    m_resultsShown = false;
    if (m_edit->hasFocus()) {
        SetEditText(QString());
        KeepTextReadable(m_edit, QPalette::Text);
        m_prompt = false;
    } else {
        ShowPrompt();
    }
    m_typed = false;
    UpdateAction();
}

void TSearchPanel::FocusSearch()
{
    m_edit->setFocus(Qt::OtherFocusReason);
}

void TSearchPanel::UpdateAppearance()
{
    setFixedHeight(m_edit->sizeHint().height() + 2 * Margin);
}

bool TSearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (m_prompt) {
                SetEditText(QString());
                KeepTextReadable(m_edit, QPalette::Text);
                m_prompt = false;
                UpdateAction();
            }
            break;
        case QEvent::FocusOut:
            if (!m_prompt && m_edit->text().trimmed().isEmpty())
                ResetSearchEdit();
            break;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                // Accepting the ShortcutOverride makes Qt deliver the key to the edit as a
                // KeyPress instead of firing a shortcut. That KeyPress is then swallowed, and the
                // work is done on release.
                event->accept();
                return event->type() == QEvent::KeyPress;
            }
            break;
        }
        case QEvent::KeyRelease: {
            const auto *key = static_cast<QKeyEvent *>(event);
            // A held key sends repeated releases; only the final one acts.
            if (key->isAutoRepeat())
                break;
            if (key->key() == Qt::Key_Escape) {
                CancelSearch();
                // clear() bypasses SetEditText on purpose of state: TextChanged runs and drops the
                // prompt, so the focus returns to an empty edit.
                m_edit->clear();
                m_edit->setFocus(Qt::OtherFocusReason);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                UpdateAction();
                if (m_action->isEnabled())
                    m_action->trigger();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// A null event is a call from UpdateAction to lay out again, with nothing for the base class to
// handle.
void TSearchPanel::resizeEvent(QResizeEvent *event)
{
    if (event)
        QFrame::resizeEvent(event);
    const QSize button = m_button->sizeHint();
    m_button->setGeometry(width() - button.width() - Margin, Margin, button.width(), m_edit->sizeHint().height());
    // Placed from the right edge. At width 400 with a button of 70, the button starts at 326 and
    // the edit at 102, ending at 322, which leaves a gap of 4.
    m_edit->move(width() - button.width() - m_edit->width() - 2 * Margin, Margin);
}

} // namespace korv
