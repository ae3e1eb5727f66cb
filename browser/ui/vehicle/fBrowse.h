#pragma once

#include "fBase.h"
#include "uVehicleBrowse.h"

#include <any>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QStandardItemModel;
class QToolButton;

namespace korv {

class DataGrid;
class TGridReportLink;
class TSelectorLevel;
class TkxMake;
class TkxMessageReceiver;
class kxVehicle2;

// "Vehicle Browse": every vehicle of one make in a grid grouped by model,
// newest year first. The focused row becomes the selected vehicle and is
// announced (code 10); the first browse of a make rebuilds its whole tree
// and announces that (code 11), so other views refill their lists.
class TBrowsePage : public TBasePage {
    Q_OBJECT

public:
    // The columns of the grid, in order.
    enum Column {
        VehicleIdColumn,
        ModelColumn,
        YearColumn,
        BodyTypeColumn,
        TrimLevelColumn,
        ChassisColumn,
        CreatedColumn,
        UpdatedColumn,
        ModelIdColumn,
        BodyTypeIdColumn,
        ColumnCount
    };

    Q_INVOKABLE explicit TBrowsePage(QWidget *owner);
    ~TBrowsePage() override;

    void PageActivated() override;
    void ApplySettings() override;
    void LoadLayout() override;
    void SaveLayout() override;
    void UpdateAppearance() override;
    void Print() override;
    bool CanPrint() override;
    void RefreshPage() override;
    bool CanRefresh() override { return true; }
    void CopySelection() override;
    bool CanCopy() override;

    // The make box's entries: makes with vehicles, nothing chosen.
    void FillMakes();
    // The make's vehicles in the grid (its whole tree loaded on its first
    // browse); the first row is focused.
    void LoadMakeVehicles(TkxMake *make);
    // The make of the vehicle in the box and its row focused, announcing
    // nothing.
    void SyncToVehicle(kxVehicle2 *vehicle);

    QComboBox *MakeComboBox() const;
    TSelectorLevel *MakeLevel() const { return m_makes; }
    DataGrid *BrowseGrid() const { return m_grid; }
    QStandardItemModel *BrowseModel() const { return m_model; }
    QFrame *HeaderPanel() const { return m_headerPanel; }
    QToolButton *HelpButton() const { return m_helpButton; }
    TkxMessageReceiver *Receiver() const { return m_receiver.get(); }
    // The make chosen in the box, found in the tree by its id.
    TkxMake *ChosenMake() const;
    // The vehicle of the focused row; null on a group row or without one.
    const TVehicleBrowseRow *FocusedRow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void MakeComboBoxPropertiesChange();
    void SelectFocusedVehicle();
    void UpdateWatermark();
    void HandleDispatchedMessage(int code, const std::any &object);
    void FocusSourceRow(int sourceRow);

    QFrame *m_headerPanel;
    QLabel *m_makeLabel;
    QToolButton *m_helpButton;
    TSelectorLevel *m_makes;
    DataGrid *m_grid;
    QStandardItemModel *m_model;
    std::unique_ptr<TGridReportLink> m_reportLink;
    TVehicleBrowseRows m_rows;
    std::unique_ptr<TkxMessageReceiver> m_receiver;
    bool m_updating = false;
};

} // namespace korv
