#pragma once

#include "fOptionsBase.h"

#include <memory>

namespace Ui {
class TUnitOptionsFrame;
}

namespace korv {

// The units page: imperial or metric measurements in the vehicle views.
class TUnitOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT

public:
    explicit TUnitOptionsFrame(QWidget *parent = nullptr);
    ~TUnitOptionsFrame() override;

    bool ApplyChanges() override;
    bool IsModified() const override;
    int GetHelpContext() const override { return 6; }

private:
    std::unique_ptr<Ui::TUnitOptionsFrame> m_ui;
};

} // namespace korv
