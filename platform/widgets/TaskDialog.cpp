/*
 * Shows a task dialog built from the settings kept in TaskDialog and reports how it was answered.
 * Execute() first offers the question to the global answerer and otherwise waits in a modal
 * window; Show() returns at once and answers by signals. Both make a new window in BuildWindow(),
 * UpdateWindow() copies the changeable settings into it, and FitWindow() gives it its size.
 * Buttons, links and the cancel rule meet in Finish(), which stores the result, emits
 * ButtonClicked, ends the window and emits Closed.
 */
#include "TaskDialog.h"

#include "DesktopOpen.h"


#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace korv {
namespace {

// One answerer shared by all dialogs of the program. As a static inside a function it is made on
// first use, so it can be set even while other statics are being initialised.
TaskDialog::Answerer &GlobalAnswerer()
{
    static TaskDialog::Answerer answerer;
    return answerer;
}

struct ButtonInfo {
    TaskDialogButton button;
    QDialogButtonBox::StandardButton standard;
    int modalResult;
};

// The order of the rows is the order in which buttons are created, and so decides which is first
// when no default result matches: with No and Cancel set and no links, No becomes the default.
// Where they stand on screen is up to QDialogButtonBox.
constexpr ButtonInfo kButtons[] = {
    {TaskDialogButton::Ok, QDialogButtonBox::Ok, mrOk},
    {TaskDialogButton::Yes, QDialogButtonBox::Yes, mrYes},
    {TaskDialogButton::No, QDialogButtonBox::No, mrNo},
    {TaskDialogButton::Retry, QDialogButtonBox::Retry, mrRetry},
    {TaskDialogButton::Abort, QDialogButtonBox::Abort, mrAbort},
    {TaskDialogButton::Ignore, QDialogButtonBox::Ignore, mrIgnore},
    {TaskDialogButton::Cancel, QDialogButtonBox::Cancel, mrCancel},
    {TaskDialogButton::Close, QDialogButtonBox::Close, mrClose},
};

// The main instruction's colour: a dark blue.
const QColor kInstructionColor(0, 51, 153);

QLabel *WrappedLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::AutoText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With external links opened by the label itself, linkActivated would not be emitted and
    // OnLink() would never get to decide.
    label->setOpenExternalLinks(false);
    return label;
}

// Details can be long (a report, a server's fault): they scroll inside the
// dialog instead of growing it past the screen.
QScrollArea *ExpandedArea(QLabel *label)
{
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("ExpandedArea"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The label wraps to the width of the area, so only the height ever needs scrolling.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setBackgroundRole(QPalette::Base);
    area->viewport()->setBackgroundRole(QPalette::Base);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The area now owns the label, so the two are deleted together.
    area->setWidget(label);
    return area;
}

// The height a window may take on its screen, less an allowance for the
// frame the window manager adds.
int AvailableHeight(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QWIDGETSIZE_MAX;
    // The frame can be measured only once the window is on screen; before that, 40 pixels are
    // assumed. On a screen with 1080 available, a hidden window may take 1040, and a shown one
    // with a frame of 30 above and 5 below 1045. The result is never under 200.
    const QMargins frame = window->isVisible() ? QMargins(window->geometry().left() - window->frameGeometry().left(),
                                                          window->geometry().top() - window->frameGeometry().top(),
                                                          window->frameGeometry().right() - window->geometry().right(),
                                                          window->frameGeometry().bottom() - window->geometry().bottom())
                                               : QMargins();
    const int allowance = frame.top() + frame.bottom() > 0 ? frame.top() + frame.bottom() : 40;
    return qMax(200, screen->availableGeometry().height() - allowance);
}

// A command link marks the focus with a dotted frame inside it, as desktop
// buttons do: the style draws its focus mark only once Tab was pressed in
// the window, and its outline of the default link is no focus mark.
class TCommandLink : public QCommandLinkButton {
public:
    using QCommandLinkButton::QCommandLinkButton;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The style paints first, or it would cover the dotted frame.
        QCommandLinkButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline drawn by drawRect reaches one pixel past the rectangle's width and
        // height, hence 4 at the right and bottom against 3 at the left and top: the gap is 3
        // pixels on each side.
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
};

} // namespace

// Takes the icon from the desktop's theme and falls back to the widget style's own where the theme
// has none. None gives a null icon, which callers test for before making room for it.
QIcon TaskDialogIconImage(TaskDialogIcon icon)
{
    QStyle *style = QApplication::style();
    switch (icon) {
    case TaskDialogIcon::None:
        return QIcon();
    case TaskDialogIcon::Information:
        return QIcon::fromTheme(QStringLiteral("dialog-information"),
                                style->standardIcon(QStyle::SP_MessageBoxInformation));
    case TaskDialogIcon::Warning:
        return QIcon::fromTheme(QStringLiteral("dialog-warning"), style->standardIcon(QStyle::SP_MessageBoxWarning));
    case TaskDialogIcon::Error:
        return QIcon::fromTheme(QStringLiteral("dialog-error"), style->standardIcon(QStyle::SP_MessageBoxCritical));
    case TaskDialogIcon::Confirmation:
        return QIcon::fromTheme(QStringLiteral("dialog-question"),
                                style->standardIcon(QStyle::SP_MessageBoxQuestion));
    case TaskDialogIcon::Shield:
        return QIcon::fromTheme(QStringLiteral("security-high"), style->standardIcon(QStyle::SP_VistaShield));
    }
    return QIcon();
}

// The window of one showing. Closing it by Escape or the close box goes
// through the dialog's cancel rule.
class TaskDialogWindow : public QDialog {
public:
    TaskDialogWindow(TaskDialog *owner, QWidget *parent) : QDialog(parent), m_owner(owner) {}

    // Does not close the window itself: Cancel() may refuse, and then the window stays open, also
    // for the close box, because QDialog ignores a close after which it is still visible. If
    // Cancel() agrees, the window is ended through Finish(). Once the owner is gone, the plain
    // QDialog behaviour applies.
    void reject() override
    {
        if (m_owner)
            m_owner->Cancel();
        else
            QDialog::reject();
    }

    QPointer<TaskDialog> m_owner;
    QPointer<QPushButton> defaultButton;
    // The header, the expand button and the verification box stay null when BuildWindow() has no
    // text for them, so test these before use. The other parts are always made and are merely
    // hidden when empty.
    QLabel *header = nullptr;
    QLabel *instruction = nullptr;
    QLabel *content = nullptr;
    QLabel *expanded = nullptr;
    QScrollArea *expandedArea = nullptr;
    QToolButton *expandButton = nullptr;
    QProgressBar *progress = nullptr;
    QCheckBox *verification = nullptr;
    QLabel *footerIcon = nullptr;
    QLabel *footer = nullptr;
    QWidget *footerArea = nullptr;

protected:
    // Space answers the default button as Enter does, wherever the focus is
    // on nothing that takes Space itself: a text that Tab reached, or none.
    // Enter on a button or link answers that one, as Space does.
    void keyPressEvent(QKeyEvent *event) override
    {
        // The keypad modifier is masked out so that the keypad's Enter counts too; with Ctrl, Alt
        // or Shift held the key goes on to QDialog.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            !(event->modifiers() & ~Qt::KeypadModifier)) {
            // Command links are push buttons as well and are found here. Without this step QDialog
            // would click the default button even with the focus on another one, as BuildWindow()
            // turns auto-default off. The expand control is a tool button, so Enter on it still
            // answers the default.
            if (auto *focused = qobject_cast<QPushButton *>(focusWidget()); focused && focused->isEnabled()) {
                focused->click();
                return;
            }
        }
        if (event->key() == Qt::Key_Space && !(event->modifiers() & ~Qt::KeypadModifier) && defaultButton &&
            defaultButton->isEnabled() && defaultButton->isVisible()) {
            defaultButton->click();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

TaskDialog::TaskDialog(QObject *parent)
    : QObject(parent),
      m_expandCaption(QStringLiteral("More information")),
      m_collapseCaption(QStringLiteral("Less information"))
{
}

// The window belongs to the parent widget it was shown over, not to this object, so it has to be
// deleted here. The guarded pointer is null if it has already gone.
TaskDialog::~TaskDialog()
{
    delete m_window.data();
}

// Goes straight to the window, as UpdateWindow() does not handle the title.
void TaskDialog::SetTitle(const QString &title)
{
    m_title = title;
    if (m_window)
        m_window->setWindowTitle(title);
}

void TaskDialog::SetInstruction(const QString &instruction)
{
    m_instruction = instruction;
    UpdateWindow();
}

void TaskDialog::SetContent(const QString &content, Qt::TextFormat format)
{
    m_content = content;
    m_contentFormat = format;
    UpdateWindow();
}

void TaskDialog::SetMainIcon(TaskDialogIcon icon)
{
    m_mainIcon = icon;
}

void TaskDialog::SetHeader(const QString &text, TaskDialogIcon icon)
{
    m_headerText = text;
    m_headerIcon = icon;
}

void TaskDialog::SetCommonButtons(TaskDialogButtons buttons)
{
    m_buttons = buttons;
}

// Returns the link's index, counted from 0, which comes back as commandLink in the result when
// that link is clicked. The indexes start again after ClearCommandLinks().
int TaskDialog::AddCommandLink(const QString &caption, const QString &info, int modalResult, int value)
{
    m_links.append({caption, info, modalResult, value});
    return m_links.size() - 1;
}

void TaskDialog::ClearCommandLinks()
{
    m_links.clear();
}

// Compared with the results of links and buttons while the window is built; mrNone means no
// preference.
void TaskDialog::SetDefaultResult(int modalResult)
{
    m_defaultResult = modalResult;
}

void TaskDialog::SetCancelResult(int modalResult)
{
    m_cancelResult = modalResult;
}

void TaskDialog::SetAllowCancel(bool allow)
{
    m_allowCancel = allow;
}

void TaskDialog::SetVerificationText(const QString &text)
{
    m_verificationText = text;
}

void TaskDialog::SetVerificationChecked(bool checked)
{
    m_verificationChecked = checked;
    // The cast holds because BuildWindow() alone sets m_window, and to a TaskDialogWindow. Ticking
    // the box makes its toggled handler write the same value back, which changes nothing.
    if (auto *window = static_cast<TaskDialogWindow *>(m_window.data()); window && window->verification)
        window->verification->setChecked(checked);
}

void TaskDialog::SetExpandedText(const QString &text)
{
    m_expandedText = text;
    UpdateWindow();
}

void TaskDialog::SetExpandCaptions(const QString &expand, const QString &collapse)
{
    m_expandCaption = expand;
    m_collapseCaption = collapse;
    UpdateWindow();
}

// Also the way the expand button toggles the details, so a click and a call from the program take
// the same path, including the new fit of the window.
void TaskDialog::SetExpanded(bool expanded)
{
    m_expanded = expanded;
    UpdateWindow();
}

void TaskDialog::SetExpandedInFooter(bool inFooter)
{
    m_expandedInFooter = inFooter;
}

void TaskDialog::SetFooter(const QString &text, TaskDialogIcon icon)
{
    m_footerText = text;
    m_footerIcon = icon;
    UpdateWindow();
}

void TaskDialog::SetProgressBar(bool visible, bool marquee)
{
    m_progressVisible = visible;
    m_marquee = marquee;
    UpdateWindow();
}

// A maximum below the minimum is raised to it: 10 and 5 give the range 10 to 10, which keeps the
// bounds of SetProgress() in order.
void TaskDialog::SetProgressRange(int minimum, int maximum)
{
    m_progressMin = minimum;
    m_progressMax = qMax(minimum, maximum);
    UpdateWindow();
}

// The position is held to the range in force at this moment, so set the range first: with 0 to
// 100, a position of 150 becomes 100.
void TaskDialog::SetProgress(int position)
{
    m_progress = qBound(m_progressMin, position, m_progressMax);
    UpdateWindow();
}

// Zero or less leaves the width to the content; see the end of BuildWindow() for the lower bound
// used then.
void TaskDialog::SetWidth(int pixels)
{
    m_width = pixels;
}

void TaskDialog::SetTopMost(bool topMost)
{
    m_topMost = topMost;
}

void TaskDialog::SetOpenLinks(bool open)
{
    m_openLinks = open;
}

// Hands back the previous answerer so that a caller can restore it later. An empty one turns
// automatic answers off.
TaskDialog::Answerer TaskDialog::SetAnswerer(Answerer answerer)
{
    return std::exchange(GlobalAnswerer(), std::move(answerer));
}

TaskDialogResult TaskDialog::Execute(QWidget *parent)
{
    m_result = TaskDialogResult();
    m_result.verificationChecked = m_verificationChecked;
    // A copy: the answerer may replace itself while it answers.
    if (const Answerer answerer = GlobalAnswerer()) {
        // An answerer that returns nothing declines the question, and the real window is shown
        // after all. An answer emits the same signals in the same order as a click would, but no
        // window is made.
        if (std::optional<TaskDialogResult> answer = answerer(*this)) {
            m_result = *answer;
            m_verificationChecked = answer->verificationChecked;
            emit ButtonClicked(m_result.modalResult);
            emit Closed();
            return m_result;
        }
    }
    BuildWindow(parent);
    // Guarded, because the window can be destroyed while exec() runs, for example together with
    // its parent; the delete below then does nothing. The result is filled in by Finish() from
    // inside exec().
    QPointer<QDialog> window = m_window;
    window->setWindowModality(Qt::ApplicationModal);
    window->exec();
    delete window.data();
    return m_result;
}

// Does not wait: the answer arrives through ButtonClicked and Closed. A window still up from an
// earlier showing is replaced.
void TaskDialog::Show(QWidget *parent, Qt::WindowModality modality, bool activate)
{
    m_result = TaskDialogResult();
    m_result.verificationChecked = m_verificationChecked;
    BuildWindow(parent);
    // Besides deleting the window, this attribute is how EndWindow() tells a window from Show()
    // from one that Execute() deletes itself.
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    m_window->setWindowModality(modality);
    m_window->show();
}

// Ends the showing without an answer: Closed is emitted but ButtonClicked is not, and the result
// stays as it was when the showing began.
void TaskDialog::Close()
{
    if (!m_window)
        return;
    EndWindow(mrNone);
    emit Closed();
}

bool TaskDialog::IsShowing() const
{
    return m_window && m_window->isVisible();
}

// The result is stored before any signal, so slots already see it. ButtonClicked comes while the
// window still exists, Closed after it has ended.
void TaskDialog::Finish(const TaskDialogResult &result)
{
    m_result = result;
    m_verificationChecked = result.verificationChecked;
    emit ButtonClicked(result.modalResult);
    EndWindow(result.modalResult);
    emit Closed();
}

void TaskDialog::EndWindow(int modalResult)
{
    QPointer<QDialog> window = m_window;
    if (!window)
        return;
    // Read before done(), since the window may not outlive that call.
    const bool shownWithoutWaiting = window->testAttribute(Qt::WA_DeleteOnClose);
    window->done(modalResult);
    // Deleted later, not at once, because this often runs inside the click handler of one of the
    // window's own buttons.
    if (shownWithoutWaiting && window)
        window->deleteLater();
}

// The single rule for Escape, the close box and a call from the program. If cancelling is not
// allowed nothing happens; otherwise it counts as an answer with the cancel result and emits
// ButtonClicked like any button.
void TaskDialog::Cancel()
{
    if (!m_allowCancel)
        return;
    TaskDialogResult result;
    result.modalResult = m_cancelResult;
    result.verificationChecked = m_verificationChecked;
    Finish(result);
}

// Listeners are told of every link first, whatever its form. Opening follows only if switched on
// and only for the four schemes below, so a link such as "#more", which has no scheme, reaches the
// listeners alone.
void TaskDialog::OnLink(const QString &url)
{
    emit LinkActivated(url);
    if (!m_openLinks)
        return;
    const QUrl target(url);
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")
        || scheme == QLatin1String("file"))
        OpenWithDesktopOrNotify(target, m_window.data());
}

void TaskDialog::BuildWindow(QWidget *parent)
{
    // Only one window exists per dialog object; a former one goes without any signal.
    delete m_window.data();
    auto *window = new TaskDialogWindow(this, parent);
    m_window = window;
    window->setObjectName(objectName().isEmpty() ? QStringLiteral("TaskDialog") : objectName());
    window->setWindowTitle(m_title.isEmpty() ? QApplication::applicationDisplayName() : m_title);
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (m_topMost)
        flags |= Qt::WindowStaysOnTopHint;
    // Done while the window is still hidden, because Qt hides a visible window when its flags
    // change.
    window->setWindowFlags(flags);

    auto *outer = new QVBoxLayout(window);
    // No margins here, so the coloured header, main and footer areas reach the window's edges;
    // each area brings its own.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    if (!m_headerText.isEmpty()) {
        auto *band = new QWidget;
        band->setObjectName(QStringLiteral("HeaderArea"));
        band->setAutoFillBackground(true);
        // The #HeaderArea selector keeps the gradient on the band itself and off the labels inside
        // it.
        band->setStyleSheet(QStringLiteral("#HeaderArea { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                           "stop:0 #800000, stop:1 #660033); }"));
        auto *bandLayout = new QHBoxLayout(band);
        bandLayout->setContentsMargins(12, 8, 12, 8);
        if (m_headerIcon != TaskDialogIcon::None) {
            auto *icon = new QLabel;
            icon->setPixmap(TaskDialogIconImage(m_headerIcon).pixmap(24, 24));
            bandLayout->addWidget(icon);
        }
        window->header = new QLabel(m_headerText);
        window->header->setObjectName(QStringLiteral("HeaderLabel"));
        window->header->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 16px;"));
        bandLayout->addWidget(window->header, 1);
        outer->addWidget(band);
    }

    // Upper part on the window colour: icon, instruction, content, links.
    auto *main = new QWidget;
    main->setObjectName(QStringLiteral("MainArea"));
    main->setBackgroundRole(QPalette::Base);
    main->setAutoFillBackground(true);
    auto *mainLayout = new QHBoxLayout(main);
    mainLayout->setContentsMargins(12, 12, 12, 12);
    mainLayout->setSpacing(10);
    if (m_mainIcon != TaskDialogIcon::None) {
        auto *icon = new QLabel;
        icon->setObjectName(QStringLiteral("MainIconLabel"));
        icon->setPixmap(TaskDialogIconImage(m_mainIcon).pixmap(32, 32));
        icon->setAlignment(Qt::AlignTop);
        mainLayout->addWidget(icon, 0, Qt::AlignTop);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    mainLayout->addLayout(column, 1);

    window->instruction = WrappedLabel(QStringLiteral("InstructionLabel"));
    // The instruction may be an error's own message: never markup.
    window->instruction->setTextFormat(Qt::PlainText);
    // A font set in pixels reports a point size of -1, which cannot be scaled, so it gets 16
    // pixels instead. A 9 point font becomes 11.7 points.
    QFont instructionFont = window->instruction->font();
    if (instructionFont.pointSizeF() > 0)
        instructionFont.setPointSizeF(instructionFont.pointSizeF() * 1.3);
    else
        instructionFont.setPixelSize(16);
    window->instruction->setFont(instructionFont);
    // In the palette, not a style sheet, whose colour the look could not
    // make readable on a dark window colour.
    // Its own colour role: on the window colour it would take the lists' text colour.
    window->instruction->setForegroundRole(QPalette::WindowText);
    QPalette instructionPalette = window->instruction->palette();
    instructionPalette.setColor(QPalette::WindowText, kInstructionColor);
    window->instruction->setPalette(instructionPalette);
    column->addWidget(window->instruction);

    window->content = WrappedLabel(QStringLiteral("ContentLabel"));
    connect(window->content, &QLabel::linkActivated, this, &TaskDialog::OnLink);
    column->addWidget(window->content);

    // The details are built either here or in the footer further down, by the same flag, so
    // expanded and expandedArea are set exactly once in each window.
    if (!m_expandedInFooter) {
        window->expanded = WrappedLabel(QStringLiteral("ExpandedLabel"));
        connect(window->expanded, &QLabel::linkActivated, this, &TaskDialog::OnLink);
        window->expandedArea = ExpandedArea(window->expanded);
        column->addWidget(window->expandedArea);
    }

    window->progress = new QProgressBar;
    window->progress->setObjectName(QStringLiteral("ProgressBar"));
    window->progress->setTextVisible(false);
    column->addWidget(window->progress);

    // Links come first and common buttons after them, so without a matching default result the
    // first link is preferred to any button.
    QList<QPushButton *> resultButtons;
    for (int i = 0; i < m_links.size(); ++i) {
        const TaskDialogCommandLink &link = m_links.at(i);
        auto *button = new TCommandLink(link.caption, link.info);
        button->setObjectName(QStringLiteral("CommandLink%1").arg(i));
        button->setProperty("modalResult", link.modalResult);
        connect(button, &QPushButton::clicked, this, [this, i] {
            TaskDialogResult result;
            result.modalResult = m_links.at(i).modalResult;
            result.commandLink = i;
            result.value = m_links.at(i).value;
            result.verificationChecked = m_verificationChecked;
            Finish(result);
        });
        column->addWidget(button);
        resultButtons << button;
    }
    outer->addWidget(main);

    // Lower part on the face colour: expand control, verification, buttons.
    auto *buttonArea = new QWidget;
    buttonArea->setObjectName(QStringLiteral("ButtonArea"));
    auto *buttonLayout = new QHBoxLayout(buttonArea);
    buttonLayout->setContentsMargins(12, 8, 12, 8);
    auto *left = new QVBoxLayout;
    buttonLayout->addLayout(left, 1);
    bool lowerPartUsed = false;
    // The control is made only when there is details text at this point. Its handler reads
    // m_expanded at each click, so it stays right after SetExpanded() was called from elsewhere.
    if (!m_expandedText.isEmpty()) {
        window->expandButton = new QToolButton;
        window->expandButton->setObjectName(QStringLiteral("ExpandButton"));
        window->expandButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        window->expandButton->setAutoRaise(true);
        connect(window->expandButton, &QToolButton::clicked, this, [this] { SetExpanded(!m_expanded); });
        left->addWidget(window->expandButton, 0, Qt::AlignLeft);
        lowerPartUsed = true;
    }
    if (!m_verificationText.isEmpty()) {
        window->verification = new QCheckBox(m_verificationText);
        window->verification->setObjectName(QStringLiteral("VerificationCheckBox"));
        window->verification->setChecked(m_verificationChecked);
        // Keeps the member in step with the box; the results of links, buttons and Cancel() all
        // take the tick from there, not from the widget.
        connect(window->verification, &QCheckBox::toggled, this, [this](bool on) { m_verificationChecked = on; });
        left->addWidget(window->verification, 0, Qt::AlignLeft);
        lowerPartUsed = true;
    }
    if (m_buttons) {
        auto *box = new QDialogButtonBox;
        box->setObjectName(QStringLiteral("ButtonBox"));
        for (const ButtonInfo &info : kButtons) {
            if (!m_buttons.testFlag(info.button))
                continue;
            QPushButton *button = box->addButton(info.standard);
            // Kept on the button for the search for the default below; the click handler carries
            // its own copy.
            button->setProperty("modalResult", info.modalResult);
            const int modalResult = info.modalResult;
            connect(button, &QPushButton::clicked, this, [this, modalResult] {
                TaskDialogResult result;
                result.modalResult = modalResult;
                result.verificationChecked = m_verificationChecked;
                Finish(result);
            });
            resultButtons << button;
        }
        buttonLayout->addWidget(box, 0, Qt::AlignRight | Qt::AlignBottom);
        lowerPartUsed = true;
    }
    // With no details, verification or buttons the strip would be an empty band, so it is hidden.
    buttonArea->setVisible(lowerPartUsed);
    outer->addWidget(buttonArea);

    // Footer below a line: icon and text with links, or the expandable text.
    window->footerArea = new QFrame;
    window->footerArea->setObjectName(QStringLiteral("FooterArea"));
    auto *footerOuter = new QVBoxLayout(window->footerArea);
    footerOuter->setContentsMargins(0, 0, 0, 0);
    footerOuter->setSpacing(0);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    footerOuter->addWidget(line);
    auto *footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(12, 6, 12, 8);
    window->footerIcon = new QLabel;
    window->footerIcon->setObjectName(QStringLiteral("FooterIconLabel"));
    footerRow->addWidget(window->footerIcon, 0, Qt::AlignTop);
    auto *footerColumn = new QVBoxLayout;
    window->footer = WrappedLabel(QStringLiteral("FooterLabel"));
    connect(window->footer, &QLabel::linkActivated, this, &TaskDialog::OnLink);
    footerColumn->addWidget(window->footer);
    if (m_expandedInFooter) {
        window->expanded = WrappedLabel(QStringLiteral("ExpandedLabel"));
        connect(window->expanded, &QLabel::linkActivated, this, &TaskDialog::OnLink);
        window->expandedArea = ExpandedArea(window->expanded);
        footerColumn->addWidget(window->expandedArea);
    }
    footerRow->addLayout(footerColumn, 1);
    footerOuter->addLayout(footerRow);
    outer->addWidget(window->footerArea);

    // Push buttons in a dialog are auto-default from the start, and the default would then move
    // along with the focus. Turned off, it stays on the one chosen below.
    for (QPushButton *button : std::as_const(resultButtons))
        button->setAutoDefault(false);
    // The first button or link with the default result, else the first one:
    // Enter and Space answer it where the focus is on no other button.
    QPushButton *defaultButton = resultButtons.value(0);
    // The first match wins where several share a result. With links for mrYes and mrNo and a
    // default of mrNo, the second link is taken; if nothing matches, the first entry stays.
    for (QPushButton *button : std::as_const(resultButtons)) {
        if (m_defaultResult != mrNone && button->property("modalResult").toInt() == m_defaultResult) {
            defaultButton = button;
            break;
        }
    }
    // Null when the dialog has neither links nor buttons; Space then falls through to QDialog.
    if (defaultButton) {
        defaultButton->setDefault(true);
        defaultButton->setFocus();
    }
    window->defaultButton = defaultButton;

    // Texts and visibility must be in place before the size hint is asked for. The window is still
    // hidden, so UpdateWindow() does not fit it and FitWindow() is called here once the width is
    // known.
    UpdateWindow();
    window->layout()->activate();
    // A width that was set is used as it is, even 300. Otherwise the content decides, with 420 as
    // the least: a hint of 380 gives 420, one of 500 stays.
    const int width = m_width > 0 ? m_width : qMax(420, window->sizeHint().width());
    window->resize(width, window->height());
    FitWindow();
}

// Keeps the current width and works out the height for it. Details that show are measured apart
// from the rest, so that they alone give way when the screen is too low.
void TaskDialog::FitWindow()
{
    auto *window = static_cast<TaskDialogWindow *>(m_window.data());
    if (!window)
        return;
    const int width = window->width();
    QLayout *layout = window->layout();
    const auto heightOf = [&] {
        // Hiding or showing a part leaves the layout's cached sizes out of date, so they are
        // dropped before each measurement. Wrapped labels need the height for this width, not the
        // plain hint.
        layout->invalidate();
        layout->activate();
        return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : window->sizeHint().height();
    };
    const int limit = AvailableHeight(window);
    if (window->expandedArea && window->expandedArea->isVisibleTo(window)) {
        // The rest of the dialog first; the details get what is left.
        window->expandedArea->setVisible(false);
        const int rest = heightOf();
        // Lifts the fixed height left by an earlier fit, which would otherwise still bind the
        // area.
        window->expandedArea->setMinimumHeight(0);
        window->expandedArea->setMaximumHeight(QWIDGETSIZE_MAX);
        window->expandedArea->setVisible(true);
        // Called for its effect, not its value: it lays the window out again so that the area has
        // its real width for the next lines.
        heightOf();
        const int scrollBar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Measured as if the scroll bar were there, so that text which does need it is not cut
        // short by the narrower lines.
        const int textWidth = qMax(100, window->expandedArea->width() - scrollBar);
        const int wanted = window->expanded->heightForWidth(textWidth) + 2;
        // With a limit of 1040 and 300 for the rest, 732 pixels remain: details wanting 900 get
        // 732 and scroll, details wanting 200 get 200. At least three lines of text are kept even
        // if nothing is left.
        const int room = qMax(window->fontMetrics().height() * 3, limit - rest - 8);
        window->expandedArea->setFixedHeight(qMin(wanted, room));
    }
    const int height = qMin(heightOf(), limit);
    // A task dialog keeps the size its content gives it: no frame to drag.
    window->setFixedSize(width, height);
    // Grown below the screen's bottom: back up so that the buttons show.
    if (window->isVisible()) {
        if (const QScreen *screen = window->screen()) {
            const QRect available = screen->availableGeometry();
            const QRect frame = window->frameGeometry();
            // A frame ending at 1100 on a screen ending at 1079 moves up by 21, but never above
            // the top of the available area.
            if (frame.bottom() > available.bottom())
                window->move(window->x(), qMax(available.top(), window->y() - (frame.bottom() - available.bottom())));
        }
    }
}

// Does nothing without a window, so the setters may be called at any time; the values are then
// picked up when one is built.
void TaskDialog::UpdateWindow()
{
    auto *window = static_cast<TaskDialogWindow *>(m_window.data());
    if (!window)
        return;
    window->instruction->setText(m_instruction);
    window->instruction->setVisible(!m_instruction.isEmpty());
    window->content->setTextFormat(m_contentFormat);
    window->content->setText(m_content);
    window->content->setVisible(!m_content.isEmpty());
    bool refit = false;
    if (window->expanded) {
        window->expanded->setText(m_expandedText);
        const bool show = m_expanded && !m_expandedText.isEmpty();
        // Compared before the visibility changes below. isVisibleTo() answers as if the window
        // were shown, so it also works while the window is still hidden.
        refit = show != window->expandedArea->isVisibleTo(window);
        window->expanded->setVisible(show);
        window->expandedArea->setVisible(show);
    }
    if (window->expandButton) {
        window->expandButton->setText(m_expanded ? m_collapseCaption : m_expandCaption);
        window->expandButton->setArrowType(m_expanded ? Qt::UpArrow : Qt::DownArrow);
    }
    window->progress->setVisible(m_progressVisible);
    // Qt shows a busy indicator for the range 0 to 0; the real range is kept in the members and
    // returns when the marquee is turned off.
    if (m_marquee)
        window->progress->setRange(0, 0);
    else
        window->progress->setRange(m_progressMin, m_progressMax);
    window->progress->setValue(m_progress);
    const bool footerExpanded = m_expandedInFooter && m_expanded && !m_expandedText.isEmpty();
    window->footer->setText(m_footerText);
    window->footer->setVisible(!m_footerText.isEmpty());
    // The icon accompanies the footer text only; details shown in the footer without such a text
    // appear without it.
    window->footerIcon->setVisible(m_footerIcon != TaskDialogIcon::None && !m_footerText.isEmpty());
    if (m_footerIcon != TaskDialogIcon::None)
        window->footerIcon->setPixmap(TaskDialogIconImage(m_footerIcon).pixmap(16, 16));
    window->footerArea->setVisible(!m_footerText.isEmpty() || footerExpanded);
    // Only details appearing or going away change the size here, so frequent progress updates do
    // not lay the window out anew.
    if (refit && window->isVisible())
        FitWindow();
}

} // namespace korv
