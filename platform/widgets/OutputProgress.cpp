#include "OutputProgress.h"

#include "TaskDialog.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace korv {

namespace {
// Events are handled this often while the output runs: often enough to
// paint and to take a click on Cancel, seldom enough to cost nothing.
constexpr qint64 EventIntervalMs = 50;
} // namespace

TOutputProgressWindow::TOutputProgressWindow(const QString &instruction, const QWidget *parent)
    : m_instruction(instruction), m_parent(parent)
{
    m_clock.start();
}

TOutputProgressWindow::~TOutputProgressWindow()
{
    if (m_dialog && m_dialog->IsShowing()) {
        m_closing = true;
        m_dialog->Close();
    }
}

bool TOutputProgressWindow::Step(double done)
{
    if (m_cancelled)
        return false;
    const qint64 now = m_clock.elapsed();
    if (now - m_lastEvents < EventIntervalMs)
        return true;
    m_lastEvents = now;
    if (!m_dialog && now >= ShowAfterMs) {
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
    }
    if (m_dialog)
        m_dialog->SetProgress(int(std::clamp(done, 0.0, 1.0) * 100));
    // Before the window shows nothing may take the user's input: the
    // output's own window could change under it.
    QCoreApplication::processEvents(m_dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !m_cancelled;
}

} // namespace korv
