/*
 * Edits the vehicle tab of an appointment by walking a tree of make, model, year, body type, trim
 * and chassis, with one combo box per level. Choosing at one level refills the next, which takes
 * its first entry and refills the one below it, down to the chassis that carries the vehicle id.
 * Selections made by code hold back the combo's change signal and start the same cascade by hand.
 * The appointment itself stores names, not tree entries, so loading one finds its way back through
 * the tree by text.
 */
#include "fScheduledJob.h"
#include "ui_fScheduledJob.h"

#include "dmScheduling.h"
#include "fInstallerSelect.h"
#include "kxCommon_Intf.h"
#include "kxScheduling_Intf.h"
#include "kxVehicleList.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"
#include "uVehicleState.h"
#include "widgets/ImageManifest.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace korv {
namespace {

constexpr int DisplayImageIndex = 34; // the main window's "Vehicle Information"

// One source shared by all frames. Its functions start empty, and each one is tested on its own,
// so a source that sets just VehicleList leaves the other lookups with the application's services.
TJobVehicleSource &Source()
{
    static TJobVehicleSource source;
    return source;
}

// Null when neither a source nor the application services exist; FillMakes then leaves the six
// levels empty.
TkxVehicleList *VehicleList()
{
    if (Source().VehicleList)
        return Source().VehicleList();
    return ApplicationServices() ? ApplicationServices()->GetVehicleList() : nullptr;
}

kxVehicle2 *CurrentVehicle()
{
    if (Source().CurrentVehicle)
        return Source().CurrentVehicle();
    IVehicleState *vehicles = VehicleState();
    return vehicles ? vehicles->GetCurrentVehicle() : nullptr;
}

// Falls back to -1, which LoadFromEvent reads as no vehicle to start from; 0 counts as a real id.
int CurrentVehicleId()
{
    if (Source().CurrentVehicleId)
        return Source().CurrentVehicleId();
    const IVehicleState *vehicles = VehicleState();
    return vehicles ? vehicles->CurrentVehicleId() : -1;
}

const QString RightHandDrive = QStringLiteral("RIGHT HAND DRIVE");
const QString LeftHandDrive = QStringLiteral("LEFT HAND DRIVE");

// Null when nothing is selected. The item data is an untyped pointer and the cast checks nothing,
// so T must be the entry type that FillLevel stored in that same combo.
template <class T> T *Chosen(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? nullptr : static_cast<T *>(combo->currentData().value<void *>());
}

// Fills a level's combo with its list's entries, loading an empty list first.
template <class List, class Name>
void FillLevel(QComboBox *combo, List *list, const std::function<void()> &load, Name name)
{
    BusyCursorScope busy;
    // clear and addItem move the current index. With the signal let through, each would start the
    // cascade on a half-filled combo; the caller fills the next level itself once this one is
    // done.
    const QSignalBlocker blocker(combo);
    combo->clear();
    // A null list means nothing is chosen one level up. The combo stays empty at index -1, so the
    // next level gets a null list in turn.
    if (!list)
        return;
    if (list->GetCount() == 0)
        load();
    // The combo borrows the entries: the tree owns them, and they must outlive the items that
    // point to them.
    for (int i = 0; i < list->GetCount(); ++i)
        combo->addItem(name(list->GetItem(i)), QVariant::fromValue<void *>(list->GetItem(i)));
    combo->setCurrentIndex(list->GetCount() > 0 ? 0 : -1);
}

} // namespace

// Lookups made from now on use the new source. A frame reads its makes in the constructor, so the
// source has to be set before the frame is created.
void SetJobVehicleSource(TJobVehicleSource source)
{
    Source() = std::move(source);
}

TScheduledJobFrame::TScheduledJobFrame(QWidget *parent) : QFrame(parent)
{
    // The local object just names the widgets that setupUi creates. The widgets belong to this
    // frame, so the pointers copied below stay valid after it is gone.
    Ui::TScheduledJobFrame ui;
    ui.setupUi(this);
    m_make = ui.MakeComboBox;
    m_model = ui.ModelComboBox;
    m_year = ui.YearComboBox;
    m_bodyType = ui.BodyTypeComboBox;
    m_trim = ui.TrimLevelComboBox;
    m_chassis = ui.ChassisComboBox;
    m_chassisLabel = ui.ChassisLabel;
    m_color = ui.ColorEdit;
    m_vin = ui.VINNumberEdit;
    m_odometer = ui.OdometerEdit;
    m_license = ui.LicenseEdit;
    m_stock = ui.StockEdit;
    m_ro = ui.ROEdit;
    m_notes = ui.NotesMemo;
    m_installers = ui.InstallerSelect;
    m_displayLabel = ui.DisplayLabel;
    m_displayImage = ui.DisplayImage;

    m_installers->InstallersLabel()->setText(QStringLiteral("Technicians:"));
    m_displayAction = new QAction(QStringLiteral("Display Vehicle Information"), this);
    m_displayAction->setObjectName(QStringLiteral("DisplayAction"));
    m_displayAction->setToolTip(QStringLiteral("Display the selected vehicle's information"));
    m_displayAction->setIcon(Images16().Icon(DisplayImageIndex));
    m_displayAction->setProperty("ImageIndex", DisplayImageIndex);
    m_displayImage->setPixmap(Images16().Pixmap(DisplayImageIndex));
    m_displayLabel->setToolTip(m_displayAction->toolTip());
    if (ApplicationServices())
        m_displayLabel->setStyleSheet(QStringLiteral("color: %1").arg(ApplicationServices()->GetAccentColor().name()));
    connect(m_displayLabel, &QLabel::linkActivated, m_displayAction, &QAction::trigger);
    connect(m_displayAction, &QAction::triggered, this, &TScheduledJobFrame::DisplayActionExecute);
    // The label and the picture are no buttons of the action, so its enabled state is passed on to
    // them here.
    connect(m_displayAction, &QAction::changed, this, [this] {
        m_displayLabel->setEnabled(m_displayAction->isEnabled());
        m_displayImage->setEnabled(m_displayAction->isEnabled());
    });

    // Code that selects a make blocks this signal, so the flag marks a make picked in the box
    // itself. FillFromCustomerVehicle reads it to leave such a pick alone.
    connect(m_make, &QComboBox::currentIndexChanged, this, [this] {
        m_makeModified = true;
        FillModels();
    });
    connect(m_model, &QComboBox::currentIndexChanged, this, &TScheduledJobFrame::FillYears);
    connect(m_year, &QComboBox::currentIndexChanged, this, &TScheduledJobFrame::FillBodyTypes);
    connect(m_bodyType, &QComboBox::currentIndexChanged, this, &TScheduledJobFrame::FillTrims);
    connect(m_trim, &QComboBox::currentIndexChanged, this, &TScheduledJobFrame::FillChassis);
    // The chassis is the last level: nothing is left to fill, but the vehicle id may have changed.
    connect(m_chassis, &QComboBox::currentIndexChanged, this, &TScheduledJobFrame::DisplayActionUpdate);

    FillMakes();
    // The default make just filled is no pick of the user's, so a customer's vehicle may still
    // replace it.
    m_makeModified = false;
}

// --- The vehicle levels -----------------------------------------------------------

void TScheduledJobFrame::FillMakes()
{
    TkxVehicleList *list = VehicleList();
    TkxMakeList *makes = list ? list->GetMakes() : nullptr;
    // Names show in capitals. SelectText ignores case, so a stored "Coupe" still finds "COUPE".
    FillLevel(m_make, makes, [makes] { makes->LoadDown(); }, [](TkxMake *m) { return m->GetName().toUpper(); });
    FillModels();
}

// Without a make the models are emptied, and the calls further down empty the other levels too, so
// no level keeps entries of an earlier choice.
void TScheduledJobFrame::FillModels()
{
    TkxMake *make = Chosen<TkxMake>(m_make);
    TkxModelList *models = make ? make->GetModels() : nullptr;
    FillLevel(m_model, models, [models] { models->LoadDown(); }, [](TkxModel *m) { return m->GetName().toUpper(); });
    FillYears();
}

void TScheduledJobFrame::FillYears()
{
    TkxModel *model = Chosen<TkxModel>(m_model);
    TkxYearList *years = model ? model->GetYears() : nullptr;
    FillLevel(m_year, years, [years] { years->LoadDown(); }, [](TkxYear *y) { return QString::number(y->GetYear()); });
    FillBodyTypes();
}

void TScheduledJobFrame::FillBodyTypes()
{
    TkxYear *year = Chosen<TkxYear>(m_year);
    TkxBodyTypeList *bodyTypes = year ? year->GetBodyTypes() : nullptr;
    FillLevel(m_bodyType, bodyTypes, [bodyTypes] { bodyTypes->LoadDown(); },
              [](TkxBodyType *b) { return b->GetName().toUpper(); });
    FillTrims();
}

void TScheduledJobFrame::FillTrims()
{
    TkxBodyType *bodyType = Chosen<TkxBodyType>(m_bodyType);
    TkxTrimList *trims = bodyType ? bodyType->GetTrims() : nullptr;
    FillLevel(m_trim, trims, [trims] { trims->Load(); }, [](TkxTrim *t) { return t->GetName().toUpper(); });
    // A single trim is already selected by FillLevel, so the box opens up only from two trims on.
    m_trim->setEnabled(m_trim->count() > 1);
    FillChassis();
}

void TScheduledJobFrame::FillChassis()
{
    TkxTrim *trim = Chosen<TkxTrim>(m_trim);
    TkxChassisList *chassis = trim ? trim->GetChassis() : nullptr;
    FillLevel(m_chassis, chassis, [chassis] { chassis->Load(); },
              [](TkxChassis *c) { return c->RightHandDrive ? RightHandDrive : LeftHandDrive; });
    // A single chassis is hidden but still selected. GetSelectedVehicleId depends on that, as it
    // reads the id from this combo.
    const bool several = m_chassis->count() > 1;
    m_chassis->setVisible(several);
    m_chassisLabel->setVisible(several);
    DisplayActionUpdate();
}

// findText gives -1 for a missing text, and setting that index clears the choice, so the fill that
// follows empties the levels below.
void TScheduledJobFrame::SelectText(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(combo->findText(text.trimmed(), Qt::MatchFixedString));
}

// The blocker ends before the fill starts. Without it the change signal would run the fill a
// second time, and for the make it would also set m_makeModified.
void TScheduledJobFrame::SelectAndFill(QComboBox *combo, const QString &text, void (TScheduledJobFrame::*fill)())
{
    {
        const QSignalBlocker blocker(combo);
        SelectText(combo, text);
    }
    (this->*fill)();
}

void TScheduledJobFrame::SetChassisText(bool rightHandDrive)
{
    SelectText(m_chassis, rightHandDrive ? RightHandDrive : LeftHandDrive);
}

void TScheduledJobFrame::SelectVehicle(kxVehicle2 &vehicle)
{
    // Each selection fills the levels below before the next is chosen.
    SelectAndFill(m_make, vehicle.GetMake()->Make, &TScheduledJobFrame::FillModels);
    SelectAndFill(m_model, vehicle.GetModel()->Model, &TScheduledJobFrame::FillYears);
    SelectAndFill(m_year, QString::number(vehicle.Year), &TScheduledJobFrame::FillBodyTypes);
    SelectAndFill(m_bodyType, vehicle.GetBodyType()->BodyType, &TScheduledJobFrame::FillTrims);
    SelectAndFill(m_trim, vehicle.Trim, &TScheduledJobFrame::FillChassis);
    const QSignalBlocker blocker(m_chassis);
    SetChassisText(vehicle.RightHandDrive);
    // The blocked chassis combo reported nothing, so the action is brought up to date by hand.
    DisplayActionUpdate();
}

// An empty combo has index -1 too, so a level without entries also makes the vehicle incomplete.
bool TScheduledJobFrame::IsVehicleComplete() const
{
    for (const QComboBox *combo : {m_make, m_model, m_year, m_bodyType, m_trim, m_chassis})
        if (combo->currentIndex() < 0)
            return false;
    return true;
}

// The levels above just narrow the choice; the id itself comes from the chassis entry, and -1
// stands for an incomplete vehicle.
int TScheduledJobFrame::GetSelectedVehicleId() const
{
    const TkxChassis *chassis = IsVehicleComplete() ? Chosen<TkxChassis>(m_chassis) : nullptr;
    return chassis ? chassis->VehicleId : -1;
}

// Year first, such as "2012 MAKE MODEL SEDAN BASE". With no trim chosen the join ends in a blank,
// which trimmed removes.
QString TScheduledJobFrame::GetVehicleDescription() const
{
    return QStringList{m_year->currentText(), m_make->currentText(), m_model->currentText(),
                       m_bodyType->currentText(), m_trim->currentText()}
        .join(u' ')
        .trimmed();
}

void TScheduledJobFrame::DisplayActionUpdate()
{
    m_displayAction->setEnabled(GetSelectedVehicleId() >= 0);
}

void TScheduledJobFrame::DisplayActionExecute()
{
    // Asked again because the method is public and can be called while the action is disabled.
    const int id = GetSelectedVehicleId();
    if (id < 0)
        return;
    if (Source().ShowVehicle)
        Source().ShowVehicle(id);
    else if (IVehicleState *vehicles = VehicleState())
        vehicles->ShowVehicle(id);
}

// --- The appointment ------------------------------------------------------------------

void TScheduledJobFrame::LoadFromEvent(TSchedulerEvent *event)
{
    // A null event is remembered as well, but leaves the boxes as they are.
    m_event = event;
    if (!event)
        return;
    const auto text = [event](const char *name) { return event->CustomField(QString::fromLatin1(name)).toString(); };
    // An empty InstallId marks an appointment without saved details: it starts from the vehicle
    // the main window shows, if there is one, and from the bay's default technicians. Otherwise
    // the saved names are selected level by level.
    if (text("InstallId").isEmpty()) {
        if (CurrentVehicleId() >= 0)
            if (kxVehicle2 *vehicle = CurrentVehicle())
                SelectVehicle(*vehicle);
        m_installers->AddBayDefaults(*event);
    } else {
        SelectAndFill(m_make, text("Make"), &TScheduledJobFrame::FillModels);
        SelectAndFill(m_model, text("Model"), &TScheduledJobFrame::FillYears);
        {
            // An empty year keeps the model's first year.
            const QSignalBlocker blocker(m_year);
            if (!text("Year").isEmpty())
                SelectText(m_year, text("Year"));
            FillBodyTypes();
        }
        SelectAndFill(m_bodyType, text("BodyType"), &TScheduledJobFrame::FillTrims);
        SelectAndFill(m_trim, text("TrimLevel"), &TScheduledJobFrame::FillChassis);
        const QSignalBlocker blocker(m_chassis);
        SetChassisText(event->CustomField(QStringLiteral("Chassis")).toBool());
        DisplayActionUpdate();
    }
    m_color->setText(text("Color"));
    m_vin->setText(text("VINNumber"));
    m_odometer->setText(text("Odometer"));
    m_license->setText(text("License"));
    m_notes->setPlainText(text("Notes"));
    m_stock->setText(text("StockNumber"));
    m_ro->setText(text("RONumber"));
    m_installers->LoadFromEvent(*event);
    // Selections made by the load are no user's pick, and an earlier pick no longer counts.
    m_makeModified = false;
}

void TScheduledJobFrame::SaveToEvent(TSchedulerEvent &event)
{
    // The shown texts are stored, capitals included; LoadFromEvent matches them again without
    // regard to case.
    event.SetCustomField(QStringLiteral("Make"), m_make->currentText());
    event.SetCustomField(QStringLiteral("Model"), m_model->currentText());
    event.SetCustomField(QStringLiteral("BodyType"), m_bodyType->currentText());
    event.SetCustomField(QStringLiteral("TrimLevel"), m_trim->currentText());
    // -1 stands for no year, since a blank text would turn into 0.
    event.SetCustomField(QStringLiteral("Year"), m_year->currentIndex() < 0 ? -1 : m_year->currentText().toInt());
    // Stored as a flag: true for right hand drive, false for left hand drive and also when no
    // chassis is chosen.
    event.SetCustomField(QStringLiteral("Chassis"),
                         m_chassis->currentText().compare(RightHandDrive, Qt::CaseInsensitive) == 0);
    event.SetCustomField(QStringLiteral("Color"), m_color->text());
    event.SetCustomField(QStringLiteral("VINNumber"), m_vin->text());
    event.SetCustomField(QStringLiteral("Odometer"), m_odometer->text());
    event.SetCustomField(QStringLiteral("License"), m_license->text());
    event.SetCustomField(QStringLiteral("StockNumber"), m_stock->text());
    event.SetCustomField(QStringLiteral("RONumber"), m_ro->text());
    event.SetCustomField(QStringLiteral("Notes"), m_notes->toPlainText());
    // The technicians go into the scheduling data's current array, not into the event, and are
    // skipped when there is none.
    if (kxEmployeeArray *installers = SchedulingData()->GetCurrentInstallers())
        m_installers->SaveToArray(*installers);
}

void TScheduledJobFrame::FillFromCustomerVehicle(const QString &customerListId)
{
    if (customerListId.isEmpty())
        return;
    const std::unique_ptr<kxScheduledVehicle3> vehicle = SchedulingData()->GetCustomerVehicle(customerListId);
    // Three cases leave the form untouched: no vehicle on file, one without a make, and a make the
    // user has already picked.
    if (!vehicle || vehicle->Make.trimmed().isEmpty() || m_makeModified)
        return;
    SelectAndFill(m_make, vehicle->Make, &TScheduledJobFrame::FillModels);
    SelectAndFill(m_model, vehicle->Model, &TScheduledJobFrame::FillYears);
    SelectAndFill(m_year, QString::number(vehicle->Year), &TScheduledJobFrame::FillBodyTypes);
    SelectAndFill(m_bodyType, vehicle->BodyType, &TScheduledJobFrame::FillTrims);
    SelectAndFill(m_trim, vehicle->TrimLevel, &TScheduledJobFrame::FillChassis);
    {
        const QSignalBlocker blocker(m_chassis);
        SetChassisText(vehicle->RightHandDrive);
    }
    // The details follow together with the vehicle, so they describe the same car. The R.O. number
    // and the technicians are left alone.
    m_color->setText(vehicle->Color);
    m_vin->setText(vehicle->VINNumber);
    m_odometer->setText(vehicle->Odometer);
    m_license->setText(vehicle->License);
    m_stock->setText(vehicle->StockNumber);
    m_notes->setPlainText(vehicle->Notes);
    m_makeModified = false;
    DisplayActionUpdate();
}

} // namespace korv
