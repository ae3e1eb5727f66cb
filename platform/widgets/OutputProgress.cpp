#include "OutputProgress.h"

#include "TaskDialog.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QWindow>
#include <QWidget>

#include <algorithm>

namespace korv {

namespace {
// Events are handled this often while the output runs: often enough to
// paint and to take a click on Cancel, seldom enough to cost nothing.
constexpr qint64 EventIntervalMs = 50;
// How long a window shown ahead of blocking work waits to be on screen.
constexpr qint64 ExposeWaitMs = 250;
} // namespace

TOutputProgressWindow::TOutputProgressWindow(const QString &instruction, const QWidget *parent, int showAfterMs)
    : m_instruction(instruction), m_parent(parent), m_showAfterMs(showAfterMs)
{
    m_clock.start();
}

TOutputProgressWindow::~TOutputProgressWindow()
{
    Close();
}

void TOutputProgressWindow::Close()
{
    if (m_dialog && m_dialog->IsShowing()) {
        m_closing = true;
        m_dialog->Close();
    }
}

void TOutputProgressWindow::ShowWindow()
{
    m_dialog = std::make_unique<TaskDialog>();
    m_dialog->setObjectName(QStringLiteral("OutputProgressDialog"));
    m_dialog->SetInstruction(m_instruction);
    m_dialog->SetProgressBar(true);
    m_dialog->SetProgressRange(0, 100);
    m_dialog->SetCommonButtons(TaskDialogButton::Cancel);
    m_dialog->SetWidth(385);
    // Cancel, Escape and the close box all stop the output.
    QObject::connect(m_dialog.get(), &TaskDialog::Closed, [this] {
        if (!m_closing)
            m_cancelled = true;
    });
    // A hidden page that prints or exports has no window to show over.
    QWidget *parent = m_parent && m_parent->isVisible() ? m_parent->window() : QApplication::activeWindow();
    m_dialog->Show(parent, Qt::ApplicationModal);
    if (m_showAfterMs > 0)
        return;
    // Shown ahead of work that cannot step for a while: the window is on
    // screen and painted before that work begins.
    QElapsedTimer waited;
    waited.start();
    const QWindow *handle = m_dialog->Window() ? m_dialog->Window()->windowHandle() : nullptr;
    while (handle && !handle->isExposed() && waited.elapsed() < ExposeWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(5);
    }
    if (m_dialog->Window())
        m_dialog->Window()->repaint();
}

bool TOutputProgressWindow::Step(double done)
{
    if (m_cancelled)
        return false;
    const qint64 now = m_clock.elapsed();
    const bool showNow = !m_dialog && now >= m_showAfterMs;
    if (now - m_lastEvents < EventIntervalMs && !showNow)
        return true;
    m_lastEvents = now;
    if (showNow)
        ShowWindow();
    if (m_dialog)
        m_dialog->SetProgress(int(std::clamp(done, 0.0, 1.0) * 100));
    // Before the window shows nothing may take the user's input: the
    // output's own window could change under it.
    QCoreApplication::processEvents(m_dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !m_cancelled;
}

void TOutputProgressWindow::SetInstruction(const QString &instruction)
{
    m_instruction = instruction;
    if (m_dialog) {
        m_dialog->SetInstruction(instruction);
        m_dialog->SetProgress(0);
    }
}

bool TOutputProgressWindow::TakeInput()
{
    if (!m_cancelled && m_dialog && m_dialog->IsShowing())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !m_cancelled;
}

bool TOutputProgressWindow::Finish()
{
    const bool goesOn = TakeInput();
    Close();
    return goesOn;
}

} // namespace korv
