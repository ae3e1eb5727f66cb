#pragma once

#include "fOptionsBase.h"

#include <QString>

#include <memory>

class QCommandLinkButton;

namespace Ui {
class TInterfaceOptionsFrame;
}

namespace korv {

// The interface page: advanced toolbars and data grids on or off, the
// default layouts at the next start, and forgetting remembered prompt
// answers.
class TInterfaceOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT

public:
    explicit TInterfaceOptionsFrame(QWidget *parent = nullptr);
    ~TInterfaceOptionsFrame() override;

    bool ApplyChanges() override;
    bool IsModified() const override;
    int GetHelpContext() const override { return 5; }

    bool AdvancedBars() const { return m_advancedBars; }
    bool AdvancedGrids() const { return m_advancedGrids; }

    void BarPanelClick();
    void GridPanelClick();
    void RecyclePanelClick();
    void PromptPanelClick();

    // Shows a toolbar or grid panel in its enabled or disabled state.
    void UpdatePanel(QCommandLinkButton *panel, bool enabled, int enabledImage, int disabledImage);
    void ResetPromptOptOuts();

private:
    bool RecycleGreyed() const;
    bool PromptGreyed() const;

    std::unique_ptr<Ui::TInterfaceOptionsFrame> m_ui;
    bool m_advancedBars = false;
    bool m_advancedGrids = false;
    // The design texts (the enabled state) of the toolbar and grid panels.
    QString m_barTitle;
    QString m_barCaption;
    QString m_gridTitle;
    QString m_gridCaption;
};

} // namespace korv
