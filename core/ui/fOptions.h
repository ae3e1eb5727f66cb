#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QAction;

namespace Ui {
class TOptionsForm;
}

namespace korv {

class TOptionsBaseFrame;

// The dialog "Application Options": a list of topics, each opening its page
// in place of the list. OK stores the open page and returns to the list
// (and closes the dialog when no page is open); Cancel drops the open page
// (or closes the dialog); Apply stores the page and keeps it open.
class TOptionsForm : public QDialog {
    Q_OBJECT

public:
    explicit TOptionsForm(QWidget *parent = nullptr);
    ~TOptionsForm() override;

    // Shows the dialog modally (or asks the answerer) and returns the result.
    int ShowModal();

    // Creates a page with the given parent.
    using TFrameFactory = std::function<TOptionsBaseFrame *(QWidget *parent)>;
    // Stores the open page first; when it refuses, the user is told and
    // the page stays (false). Then shows the new page.
    bool ShowFrame(const TFrameFactory &create);
    template <class T>
    T *ShowFrame()
    {
        return ShowFrame([](QWidget *parent) -> TOptionsBaseFrame * { return new T(parent); })
                   ? static_cast<T *>(Frame())
                   : nullptr;
    }
    TOptionsBaseFrame *Frame() const { return m_frame.get(); }

    QAction *OkAction() const { return m_okAction; }
    QAction *ApplyAction() const { return m_applyAction; }

    void OkActionExecute();
    void CancelButtonClick();
    void ApplyActionUpdate();
    void ApplyActionExecute();
    void HelpButtonClick();
    void ShowHelp(int context);

    int GetHelpContext() const { return 1; }

    // Stands in for the modal loop (tests): given the form as created, it
    // may drive the form's controls and answers the modal result.
    using Answerer = std::function<int(TOptionsForm &form)>;
    static Answerer SetAnswerer(Answerer answerer);

    // Opens the help for a context; by default the main window's help
    // command, which opens the help file.
    using THelpHandler = std::function<void(int context)>;
    static THelpHandler SetHelpHandler(THelpHandler handler);

public slots:
    // Escape acts as the Cancel button.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FreeFrame();
    void SaveConfirmedSettings();

    std::unique_ptr<Ui::TOptionsForm> m_ui;
    QAction *m_okAction = nullptr;
    QAction *m_applyAction = nullptr;
    std::unique_ptr<TOptionsBaseFrame> m_frame;
};

} // namespace korv
