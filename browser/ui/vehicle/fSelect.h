#pragma once

#include "fBase.h"

#include <array>
#include <any>
#include <memory>

class QComboBox;
class QLabel;

namespace korv {

class FlowPanel;
class TImageEx;
class TScrollBoxEx;
class TVehicleSelectors;
class TkxMessageReceiver;
class kxVehicle2;

// "Vehicle Selection": six cascading boxes from make down to chassis. The
// last choice becomes the selected vehicle and is announced (code 10) to
// every view but this one; "Go" shows it.
class TSelectPage : public TBasePage {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSelectPage(QWidget *owner);
    ~TSelectPage() override;

    void PageActivated() override;
    void UpdateAppearance() override;
    void RefreshPage() override;
    bool CanRefresh() override { return true; }

    // Fills the make box without announcing; the cascade chooses the first
    // vehicle of the first branch.
    void FillMakes();
    // Moves the boxes to the vehicle level by level, announcing nothing.
    void SyncToVehicle(kxVehicle2 *vehicle);

    // Boxes and labels by level (TVehicleSelectors::Level).
    QComboBox *Box(int level) const { return m_boxes.at(level); }
    QLabel *Label(int level) const { return m_labels.at(level); }
    QLabel *DisplayLabel() const { return m_displayLabel; }
    TImageEx *DisplayImage() const { return m_displayImage; }
    FlowPanel *HelpPanel() const { return m_helpPanel; }
    TVehicleSelectors *Selectors() const { return m_selectors; }
    TkxMessageReceiver *Receiver() const { return m_receiver.get(); }
    bool IsUpdating() const { return m_updating; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SelectVehicle();
    void LayoutRows();
    void HandleDispatchedMessage(int code, const std::any &object);

    FlowPanel *m_helpPanel;
    TScrollBoxEx *m_scrollBox;
    std::array<QLabel *, 6> m_labels{};
    std::array<QComboBox *, 6> m_boxes{};
    TImageEx *m_displayImage;
    QLabel *m_displayLabel;
    TVehicleSelectors *m_selectors;
    std::unique_ptr<TkxMessageReceiver> m_receiver;
    bool m_updating = false;
};

} // namespace korv
