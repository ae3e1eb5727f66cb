#pragma once

// The dialog "Sales & Scheduling Options": six topic panels; a click opens
// the topic's frame in their place. OK stores the open frame and brings the
// panels back (or closes the dialog when none is open), Apply stores it and
// keeps it, Cancel drops it (or closes the dialog).

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;

namespace korv {

class FlowPanel;
class GizmoHeader;
class TContentScrollArea;
class TOptionsBaseFrame;

class TSchedulingOptionsForm : public QDialog {
    Q_OBJECT

public:
    explicit TSchedulingOptionsForm(QWidget *parent = nullptr);
    ~TSchedulingOptionsForm() override;

    // The open frame (if any) is applied and freed first, whatever it answers.
    using TFrameFactory = std::function<TOptionsBaseFrame *(QWidget *parent)>;
    TOptionsBaseFrame *ShowOptionsFrame(const TFrameFactory &create);
    template <class T> T *ShowOptionsFrame()
    {
        return static_cast<T *>(ShowOptionsFrame([](QWidget *parent) -> TOptionsBaseFrame * { return new T(parent); }));
    }
    TOptionsBaseFrame *Frame() const { return m_frame.get(); }

    FlowPanel *Panel(int index) const { return m_panels[index]; }
    GizmoHeader *Header() const { return m_header; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }
    QPushButton *ApplyButton() const { return m_apply; }
    QPushButton *HelpButton() const { return m_help; }

    void OkActionExecute();
    void ApplyActionExecute();
    void ApplyActionUpdate();
    void CancelButtonClick();
    void HelpButtonClick();
    int GetHelpContext() const { return 43; }

    // Shows the dialog modally, or lets the answerer (tests) drive it.
    int ShowModal();
    using Answerer = std::function<int(TSchedulingOptionsForm &form)>;
    static Answerer SetAnswerer(Answerer answerer);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FreeFrame();

    GizmoHeader *m_header = nullptr;
    FlowPanel *m_panels[6] = {};
    QWidget *m_panelArea = nullptr;
    QWidget *m_frameHost = nullptr;
    TContentScrollArea *m_frameScroll = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
    std::unique_ptr<TOptionsBaseFrame> m_frame;
};

class kxSchedulingOptions3;

// How the frames save the service's options: read them again, change only
// the frame's own fields in a copy, send the copy.
void UpdateSchedulingOptions(const std::function<void(kxSchedulingOptions3 &options)> &change);

// The frames' header: a flow panel across the top of an option frame.
FlowPanel *AddOptionsFrameHeader(QWidget *frame, const QString &title, const QString &text, int image);

} // namespace korv
