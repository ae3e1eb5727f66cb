#pragma once

#include "fOptionsBase.h"

#include <memory>

namespace Ui {
class TQuickBooksAdvancedOptions;
}

namespace korv {

// When QuickBooks is opened, whether its connection is kept open and
// whether work-order memos follow the schedule.
class TQuickBooksAdvancedOptions : public TOptionsBaseFrame {
    Q_OBJECT

public:
    explicit TQuickBooksAdvancedOptions(QWidget *parent = nullptr);
    ~TQuickBooksAdvancedOptions() override;

    bool ApplyChanges() override;
    bool IsModified() const override;
    int GetHelpContext() const override { return 56; }

    void LoadSettings();

private:
    std::unique_ptr<Ui::TQuickBooksAdvancedOptions> m_ui;
};

} // namespace korv
