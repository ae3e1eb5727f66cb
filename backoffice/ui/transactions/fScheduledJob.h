#pragma once

// The vehicle tab of an appointment: its vehicle picked level by level from
// the vehicle tree, the vehicle's details, the notes and the technicians.

#include <QFrame>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace korv {

class TInstallerSelectFrame;
class TSchedulerEvent;
class TkxVehicleList;
class kxVehicle2;

// Where the frame finds the vehicle tree and the main window's vehicle;
// the application data module unless tests put their own in.
struct TJobVehicleSource {
    std::function<TkxVehicleList *()> VehicleList;
    std::function<kxVehicle2 *()> CurrentVehicle;
    std::function<int()> CurrentVehicleId;   // -1 while none is shown
    std::function<void(int vehicleId)> ShowVehicle;
};
void SetJobVehicleSource(TJobVehicleSource source);

class TScheduledJobFrame : public QFrame {
    Q_OBJECT

public:
    explicit TScheduledJobFrame(QWidget *parent = nullptr);

    void LoadFromEvent(TSchedulerEvent *event);
    void SaveToEvent(TSchedulerEvent &event);
    void FillFromCustomerVehicle(const QString &customerListId);
    void SelectVehicle(kxVehicle2 &vehicle);
    bool IsVehicleComplete() const;
    int GetSelectedVehicleId() const;
    QString GetVehicleDescription() const;
    void DisplayActionExecute();
    void DisplayActionUpdate();

    QComboBox *MakeComboBox() const { return m_make; }
    QComboBox *ModelComboBox() const { return m_model; }
    QComboBox *YearComboBox() const { return m_year; }
    QComboBox *BodyTypeComboBox() const { return m_bodyType; }
    QComboBox *TrimLevelComboBox() const { return m_trim; }
    QComboBox *ChassisComboBox() const { return m_chassis; }
    QLabel *ChassisLabel() const { return m_chassisLabel; }
    QLineEdit *ColorEdit() const { return m_color; }
    QLineEdit *VINNumberEdit() const { return m_vin; }
    QLineEdit *OdometerEdit() const { return m_odometer; }
    QLineEdit *LicenseEdit() const { return m_license; }
    QLineEdit *StockEdit() const { return m_stock; }
    QLineEdit *ROEdit() const { return m_ro; }
    QPlainTextEdit *NotesMemo() const { return m_notes; }
    TInstallerSelectFrame *InstallerSelect() const { return m_installers; }
    QAction *DisplayAction() const { return m_displayAction; }
    QLabel *DisplayImage() const { return m_displayImage; }

private:
    void FillMakes();
    void FillModels();
    void FillYears();
    void FillBodyTypes();
    void FillTrims();
    void FillChassis();
    // Selects the item of that text (case ignored), none when it is missing.
    static void SelectText(QComboBox *combo, const QString &text);
    void SetChassisText(bool rightHandDrive);
    // Selects without the change signal, then fills the levels below.
    void SelectAndFill(QComboBox *combo, const QString &text, void (TScheduledJobFrame::*fill)());

    QComboBox *m_make, *m_model, *m_year, *m_bodyType, *m_trim, *m_chassis;
    QLabel *m_chassisLabel;
    QLineEdit *m_color, *m_vin, *m_odometer, *m_license, *m_stock, *m_ro;
    QPlainTextEdit *m_notes;
    TInstallerSelectFrame *m_installers;
    QAction *m_displayAction;
    QLabel *m_displayLabel;
    QLabel *m_displayImage;
    TSchedulerEvent *m_event = nullptr;
    bool m_makeModified = false;
};

} // namespace korv
