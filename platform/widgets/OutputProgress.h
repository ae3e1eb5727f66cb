#pragma once

#include "BlockingCall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace korv {

class TaskDialog;

// How far a long output (a print, a preview, an export) has come. The
// output calls Step as it goes, with the part of the whole work done (0 to
// 1), and stops when Step answers false: the user cancelled.
class TOutputProgress {
public:
    virtual ~TOutputProgress() = default;
    virtual bool Step(double done) = 0;
    // As Step, while the work waits for a call it cannot follow (a query):
    // the progress shows that it is busy rather than how far it has come.
    virtual bool Wait(double done) { return Step(done); }
    // Takes a Cancel the user gave since the last step, however recent it
    // is; false once the work was cancelled.
    virtual bool TakeInput() { return true; }
};

// Steps the progress, where there is one; false once it was cancelled.
inline bool OutputGoesOn(TOutputProgress *progress, double done)
{
    return !progress || progress->Step(done);
}

// While a call this thread waits for runs elsewhere (RunBlockingCall), the
// progress is stepped where it stands, so that its window shows on time and
// takes Cancel; once cancelled, the wait ends at once with
// EBlockingCallAbandoned and the call is left to finish unseen.
class TProgressWhileBlocked {
public:
    TProgressWhileBlocked(TOutputProgress *progress, double done)
    {
        if (progress)
            m_waiter.emplace([progress, done] {
                if (!progress->Wait(done))
                    throw EBlockingCallAbandoned();
            });
    }

private:
    std::optional<TBlockingCallWaiter> m_waiter;
};

// One part of a larger output: its own 0 to 1 is from..to of the whole.
class TOutputProgressPart : public TOutputProgress {
public:
    TOutputProgressPart(TOutputProgress *whole, double from, double to) : m_whole(whole), m_from(from), m_to(to) {}
    bool Step(double done) override { return OutputGoesOn(m_whole, m_from + done * (m_to - m_from)); }
    bool Wait(double done) override { return !m_whole || m_whole->Wait(m_from + done * (m_to - m_from)); }
    bool TakeInput() override { return !m_whole || m_whole->TakeInput(); }

private:
    TOutputProgress *m_whole;
    double m_from;
    double m_to;
};

// The progress of an output made on the user-interface thread. Once it has
// run for half a second a window shows how far it has come, with Cancel
// (Escape and the close box cancel too); the window is modal, so the
// program keeps painting and answering while its other windows take no
// input. Whenever the output handles events, Escape cancels it, also before
// the window shows, and other input outside its window is dropped.
class TOutputProgressWindow : public TOutputProgress {
public:
    static constexpr int ShowAfterMs = 500;
    // A search the user waits on shows as soon as an output.
    static constexpr int SearchShowsAfterMs = ShowAfterMs;

    // instruction: what is being made ("Exporting the report"). With
    // showAfterMs 0 the window shows at the first step, painted before the
    // work goes on: for work that blocks (a query) before it can step again.
    TOutputProgressWindow(const QString &instruction, const QWidget *parent, int showAfterMs = ShowAfterMs);
    ~TOutputProgressWindow() override;

    bool Step(double done) override;
    bool Wait(double done) override;
    bool Cancelled() const { return m_cancelled; }
    // The same window goes on with the next part of the work, in its words.
    void SetInstruction(const QString &instruction);
    bool TakeInput() override;
    // The work is done: takes the user's input, then closes the window.
    // False when the work was cancelled. Input it kept is given back then.
    bool Finish();
    // Input given outside its window while it handles events (keys, clicks)
    // is kept rather than dropped, and given back in order as it finishes:
    // for a wait that is part of an action the user goes on with after it.
    // Escape still cancels.
    void KeepInput() { m_keepInput = true; }
    // Closes the window and gives back the input it kept, in order, before
    // any given since.
    void CloseAndGiveBackInput();
    // Closes the window, keeping the input kept so far.
    void Close();
    // The window's dialog once it shows; null before.
    TaskDialog *Dialog() const { return m_dialog.get(); }

private:
    class TInputGate;
    struct TKeptInput;
    bool StepOrWait(double done, bool waiting);
    // What a pass of events takes: what reached the program, or all that
    // the display sent until now.
    enum class TakenInput { Reached, AllSent };
    void HandleEvents(TakenInput taken = TakenInput::Reached);
    void ShowWindow();

    QString m_instruction;
    const QWidget *m_parent;
    int m_showAfterMs;
    QElapsedTimer m_clock;
    qint64 m_lastEvents = 0;
    std::unique_ptr<TaskDialog> m_dialog;
    bool m_cancelled = false;
    bool m_closing = false;
    bool m_gated = false;
    // The bar shows a wait (busy) rather than a part done.
    bool m_waiting = false;
    bool m_keepInput = false;
    std::vector<TKeptInput> m_kept;
};

} // namespace korv
