#pragma once

#include <QDialog>
#include <QFlags>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace korv {

// Modal results; buttons and command links answer one of these (or a
// number of the caller's own).
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
};

enum class TaskDialogIcon { None, Information, Warning, Error, Confirmation, Shield };

enum class TaskDialogButton {
    Ok = 0x01,
    Yes = 0x02,
    No = 0x04,
    Cancel = 0x08,
    Retry = 0x10,
    Abort = 0x20,
    Ignore = 0x40,
    Close = 0x80,
};
Q_DECLARE_FLAGS(TaskDialogButtons, TaskDialogButton)

struct TaskDialogCommandLink {
    QString caption;
    QString info;  // the explanatory line below the caption
    int modalResult = mrNone;
    int value = -1;  // the caller's own number for the link
};

struct TaskDialogResult {
    int modalResult = mrNone;
    int commandLink = -1;  // index of the link chosen; -1 for a button or closing
    int value = -1;        // that link's value
    bool verificationChecked = false;
};

// A task dialog: title, main instruction, content, icon, command links with
// explanatory lines, common buttons, verification check box, expandable
// text, footer with links, progress bar. Described by setters, then run
// modally (Execute) or shown without waiting (Show). Texts set while the
// dialog is shown update it at once (progress, expandable detail lines).
//
// Before Execute opens a window it asks the answerer, if one is set: an
// answer is taken as the user's and no window opens. Tests and unattended
// runs answer dialogs that way instead of waiting for a click.
class TaskDialog : public QObject {
    Q_OBJECT

public:
    explicit TaskDialog(QObject *parent = nullptr);
    ~TaskDialog() override;

    void SetTitle(const QString &title);
    QString Title() const { return m_title; }
    // Plain text.
    void SetInstruction(const QString &instruction);
    QString Instruction() const { return m_instruction; }
    // Plain text, or rich text (links as <a href="...">) when it looks like
    // it; PlainText shows any text as it stands.
    void SetContent(const QString &content, Qt::TextFormat format = Qt::AutoText);
    QString Content() const { return m_content; }
    void SetMainIcon(TaskDialogIcon icon);
    TaskDialogIcon MainIcon() const { return m_mainIcon; }
    // A coloured band across the top, above the instruction.
    void SetHeader(const QString &text, TaskDialogIcon icon = TaskDialogIcon::None);
    QString HeaderText() const { return m_headerText; }

    void SetCommonButtons(TaskDialogButtons buttons);
    TaskDialogButtons CommonButtons() const { return m_buttons; }
    // Returns the index of the new link.
    int AddCommandLink(const QString &caption, const QString &info, int modalResult, int value = -1);
    void ClearCommandLinks();
    const QList<TaskDialogCommandLink> &CommandLinks() const { return m_links; }
    // The button or link with this result is the default one.
    void SetDefaultResult(int modalResult);
    int DefaultResult() const { return m_defaultResult; }
    // What Escape and the window's close box answer (mrCancel unless set).
    void SetCancelResult(int modalResult);
    int CancelResult() const { return m_cancelResult; }
    // When false, Escape and the close box do nothing.
    void SetAllowCancel(bool allow);

    void SetVerificationText(const QString &text);
    QString VerificationText() const { return m_verificationText; }
    void SetVerificationChecked(bool checked);
    bool VerificationChecked() const { return m_verificationChecked; }

    void SetExpandedText(const QString &text);
    QString ExpandedText() const { return m_expandedText; }
    void SetExpandCaptions(const QString &expand, const QString &collapse);
    void SetExpanded(bool expanded);
    bool Expanded() const { return m_expanded; }
    // Shows the expandable text in the footer instead of below the content.
    void SetExpandedInFooter(bool inFooter);

    void SetFooter(const QString &text, TaskDialogIcon icon = TaskDialogIcon::None);
    QString FooterText() const { return m_footerText; }

    void SetProgressBar(bool visible, bool marquee = false);
    bool HasProgressBar() const { return m_progressVisible; }
    void SetProgressRange(int minimum, int maximum);
    void SetProgress(int position);
    int Progress() const { return m_progress; }

    void SetWidth(int pixels);
    void SetTopMost(bool topMost);
    // Links in the content and footer open http, https, mailto and local
    // files with the desktop; off, they only emit LinkActivated.
    void SetOpenLinks(bool open);

    TaskDialogResult Execute(QWidget *parent = nullptr);
    // Without waiting; a modal one keeps input from the other windows while
    // the caller works and handles events. Unless activated, the keyboard
    // stays with the window that has it.
    void Show(QWidget *parent = nullptr, Qt::WindowModality modality = Qt::NonModal, bool activate = true);
    void Close();
    bool IsShowing() const;
    TaskDialogResult Result() const { return m_result; }
    // The window while the dialog is shown (for tests and callers that place it).
    QDialog *Window() const { return m_window.data(); }

    using Answerer = std::function<std::optional<TaskDialogResult>(const TaskDialog &)>;
    // Returns the answerer it replaces.
    static Answerer SetAnswerer(Answerer answerer);

signals:
    void ButtonClicked(int modalResult);
    void LinkActivated(const QString &url);
    void Closed();

private:
    friend class TaskDialogWindow;
    void BuildWindow(QWidget *parent);
    void UpdateWindow();
    // Sizes the window to its contents, never taller than its screen.
    void FitWindow();
    void Finish(const TaskDialogResult &result);
    void EndWindow(int modalResult);
    void Cancel();
    void OnLink(const QString &url);

    QString m_title;
    QString m_instruction;
    QString m_content;
    Qt::TextFormat m_contentFormat = Qt::AutoText;
    TaskDialogIcon m_mainIcon = TaskDialogIcon::None;
    QString m_headerText;
    TaskDialogIcon m_headerIcon = TaskDialogIcon::None;
    TaskDialogButtons m_buttons;
    QList<TaskDialogCommandLink> m_links;
    int m_defaultResult = mrNone;
    int m_cancelResult = mrCancel;
    bool m_allowCancel = true;
    QString m_verificationText;
    bool m_verificationChecked = false;
    QString m_expandedText;
    QString m_expandCaption;
    QString m_collapseCaption;
    bool m_expanded = false;
    bool m_expandedInFooter = false;
    QString m_footerText;
    TaskDialogIcon m_footerIcon = TaskDialogIcon::None;
    bool m_progressVisible = false;
    bool m_marquee = false;
    int m_progressMin = 0;
    int m_progressMax = 100;
    int m_progress = 0;
    int m_width = 0;
    bool m_topMost = false;
    bool m_openLinks = true;
    TaskDialogResult m_result;
    QPointer<QDialog> m_window;
};

// Sets an answerer for its lifetime and puts the previous one back.
class ScopedTaskDialogAnswerer {
public:
    explicit ScopedTaskDialogAnswerer(TaskDialog::Answerer answerer)
        : m_previous(TaskDialog::SetAnswerer(std::move(answerer)))
    {
    }
    ~ScopedTaskDialogAnswerer() { TaskDialog::SetAnswerer(std::move(m_previous)); }
    ScopedTaskDialogAnswerer(const ScopedTaskDialogAnswerer &) = delete;
    ScopedTaskDialogAnswerer &operator=(const ScopedTaskDialogAnswerer &) = delete;

private:
    TaskDialog::Answerer m_previous;
};

// The standard icon of a kind (theme icon, else the style's).
QIcon TaskDialogIconImage(TaskDialogIcon icon);

} // namespace korv

Q_DECLARE_OPERATORS_FOR_FLAGS(korv::TaskDialogButtons)
