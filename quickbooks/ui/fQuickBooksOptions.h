#pragma once

#include "fOptionsBase.h"

#include <functional>
#include <memory>

namespace Ui {
class TQuickBooksOptions;
}

namespace korv {

// The QuickBooks options: four panels, three of which open a sub-frame in
// this frame's place and the fourth the set-up wizard. The host stays open
// while a sub-frame is applied or cancelled; the panels then show again.
class TQuickBooksOptions : public TOptionsBaseFrame {
    Q_OBJECT

public:
    explicit TQuickBooksOptions(QWidget *parent = nullptr);
    ~TQuickBooksOptions() override;

    bool ApplyChanges() override;
    bool CancelChanges() override;
    // Only an open sub-frame has anything to apply.
    bool IsModified() const override;

    // "QBFileName" is set.
    static bool HasCompanyFile();
    // Applies and frees the open sub-frame, then opens a new one of that kind.
    template <class T> T *ShowOptionsFrame()
    {
        auto *frame = new T(this);
        ShowFrame(frame);
        return frame;
    }
    TOptionsBaseFrame *SubFrame() const { return m_subFrame; }
    void UpdatePanels();

private:
    void ShowFrame(TOptionsBaseFrame *frame);
    void CloseSubFrame();
    void WizardPanelClick();

    std::unique_ptr<Ui::TQuickBooksOptions> m_ui;
    TOptionsBaseFrame *m_subFrame = nullptr;
};

} // namespace korv
