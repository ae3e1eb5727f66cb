#pragma once

#include "fInfo.h"
#include "fInstallsBase.h"

namespace korv {

// The Installs tab of the vehicle information page: the current vehicle's
// projects, or one of them, as the vehicle category tree's node chooses.
class TInstallsInfoFrame : public TInstallsBase {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TInstallsInfoFrame(QWidget *owner);

    // The "My Installs" node lists the current vehicle's projects; one of
    // its children shows that project.
    void ShowNode(const TInfoNode &node);
    // The current vehicle's folder (trailing "/"), "" without a usable title.
    static QString CurrentVehicleFolder();
};

// Sheet 3 of the information page, holding the frame.
class TInstallsInfoSheet : public TInfoSheetFrame {
    Q_OBJECT

public:
    explicit TInstallsInfoSheet(QWidget *parent = nullptr);

    void ShowNode(const TInfoNode &node) override;
    TInstallsInfoFrame *InstallsFrame() const { return m_frame; }

private:
    TInstallsInfoFrame *m_frame;
};

} // namespace korv
