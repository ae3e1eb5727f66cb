/*
 * Edits the texts of the scheduler's appointment labels and show-time-as states, along with two
 * display switches. Each combo box holds the working texts and a line edit beside it renames the
 * selected item. The constructor fills the boxes, ties the edits to them and keeps a snapshot of
 * all texts. IsModified compares against that snapshot, while the switches are compared with their
 * settings. ApplyChanges stores everything and takes a new snapshot.
 */
#include "fSchedulerOptions.h"

#include "fSchedulingOptions.h"
#include "widgets/ColourSwatch.h"
#include "widgets/FlowPanel.h"
#include "dmScheduling.h"
#include "kxScheduling_Intf.h"
#include "uSettingKeys.h"
#include "widgets/Scheduler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace korv {
namespace {

QIcon Swatch(const QColor &color)
{
    return ColourSwatch(color, QSize(14, 14));
}

// Selecting an item shows its text in the edit; typing renames the item.
void BindEdit(QComboBox *box, QLineEdit *edit)
{
    // Without a selection the edit is emptied and disabled, so there is no text to type that would
    // belong to no item.
    const auto show = [box, edit] {
        const bool selected = box->currentIndex() >= 0;
        edit->setEnabled(selected);
        edit->setText(selected ? box->currentText() : QString());
    };
    QObject::connect(box, &QComboBox::currentIndexChanged, edit, show);
    // Listens to textEdited, which only the user's typing fires. The setText in show therefore
    // does not write back into the box when another item is selected.
    QObject::connect(edit, &QLineEdit::textEdited, box, [box](const QString &text) {
        if (box->currentIndex() >= 0)
            box->setItemText(box->currentIndex(), text);
    });
    // Called once by hand because the boxes are already filled and positioned before they are
    // bound, so no index change comes to fill the edit.
    show();
}

// Rebuilds a box's items and keeps the user's position. Position 2 is restored if the new list has
// at least three items; with two items it becomes 1, and with none it becomes -1. Clearing and
// filling move the index, so a bound edit picks up the new text even when the position ends where
// it was.
void Refill(QComboBox *box, const std::function<void()> &fill)
{
    const int position = box->currentIndex();
    box->clear();
    fill();
    box->setCurrentIndex(position < box->count() ? position : box->count() - 1);
}

} // namespace

TSchedulerOptions::TSchedulerOptions(QWidget *parent) : TOptionsBaseFrame(parent)
{
    setObjectName(QStringLiteral("SchedulerOptions"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AddOptionsFrameHeader(
        this, QStringLiteral("Scheduler Options"),
        QStringLiteral("Click to customize various aspects of the display of the elctronic scheduler."), 76));

    auto *grid = new QGridLayout;
    // Builds one line of the grid. The widget pointers are taken by reference, so each call fills
    // the members passed to it, and these are unset until their row has been built.
    const auto row = [this, grid](int at, const QString &caption, const char *name, QComboBox *&box, QLineEdit *&edit,
                                  QPushButton *&defaults, const char *editName, const char *buttonName) {
        box = new QComboBox(this);
        box->setObjectName(QLatin1StringView(name));
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1StringView(editName));
        defaults = new QPushButton(QStringLiteral("Defaults"), this);
        defaults->setObjectName(QLatin1StringView(buttonName));
        grid->addWidget(new QLabel(caption, this), at, 0);
        grid->addWidget(box, at, 1);
        grid->addWidget(edit, at, 2);
        grid->addWidget(defaults, at, 3);
    };
    row(0, QStringLiteral("Appointment Label:"), "LabelComboBox", m_labels, m_labelEdit, m_defaultLabels, "LabelEdit",
        "DefaultLabelsButton");
    row(1, QStringLiteral("Show Time As:"), "ShowTimeAsComboBox", m_states, m_stateEdit, m_defaultStates,
        "ShowTimeAsEdit", "DefaultShowTimeAsButton");
    layout->addLayout(grid);
    m_allDayAbove = new QCheckBox(QStringLiteral("Show All-Day events above the scheduler"), this);
    m_allDayAbove->setObjectName(QStringLiteral("AllDayAboveCheckBox"));
    m_buttons = new QCheckBox(QStringLiteral("Show Next and Previous Appointment buttons on the scheduler"), this);
    m_buttons->setObjectName(QStringLiteral("ButtonsCheckBox"));
    layout->addWidget(m_allDayAbove);
    layout->addWidget(m_buttons);
    layout->addStretch();

    // The boxes are filled and positioned before BindEdit, whose first update then shows the
    // selected item's text.
    FillLabels();
    m_labels->setEnabled(m_labels->count() > 0);
    m_labels->setCurrentIndex(m_labels->count() > 0 ? 0 : -1);
    FillStates();
    m_states->setCurrentIndex(0);
    BindEdit(m_labels, m_labelEdit);
    BindEdit(m_states, m_stateEdit);
    connect(m_defaultLabels, &QPushButton::clicked, this, &TSchedulerOptions::DefaultLabelsButtonClick);
    connect(m_defaultStates, &QPushButton::clicked, this, &TSchedulerOptions::DefaultShowTimeAsButtonClick);

    TqelSettings &settings = *SchedulingData()->GetSettings();
    m_allDayAbove->setChecked(AllDayEventsAboveSetting.Get(settings));
    m_buttons->setChecked(SchedulerNavigationButtonsSetting.Get(settings));
    // Taken last, when both boxes are complete, so that a freshly opened frame does not count as
    // modified.
    m_appliedTexts = Texts();
}

// Flattens both boxes into one list for comparison. Labels A and B with state C give A, B, "", C,
// "", so the end of the labels stays visible and a text moving from one box to the other would
// make a difference.
QStringList TSchedulerOptions::Texts() const
{
    QStringList texts;
    for (const QComboBox *box : {m_labels, m_states}) {
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        texts << QString();   // where the labels end
    }
    return texts;
}

bool TSchedulerOptions::IsModified() const
{
    TqelSettings &settings = *SchedulingData()->GetSettings();
    return m_allDayAbove->isChecked() != AllDayEventsAboveSetting.Get(settings)
        || m_buttons->isChecked() != SchedulerNavigationButtonsSetting.Get(settings) || Texts() != m_appliedTexts;
}

// The colour is drawn as a swatch and also kept as the item's data.
void TSchedulerOptions::FillLabels()
{
    const QList<TSchedulerLabel> &labels = SchedulerLabels();
    for (int i = 0; i < labels.size(); ++i)
        m_labels->addItem(Swatch(SchedulerColor(labels[i].Color)), labels[i].Caption, labels[i].Color);
}

void TSchedulerOptions::FillStates()
{
    const QStringList texts = SchedulerShowTimeAsTexts();
    // The four states are numbered 0 to 3, and that number selects both colour and text. A state
    // that has no text in the list gets an empty one.
    for (int state = 0; state < 4; ++state)
        m_states->addItem(Swatch(SchedulerStateColor(state)), texts.value(state), state);
}

void TSchedulerOptions::DefaultLabelsButtonClick()
{
    // The reset comes before the refill because FillLabels reads the labels from the scheduler.
    // The snapshot is left alone, so the frame counts as modified only if the default texts differ
    // from the applied ones.
    ResetSchedulerLabels();
    Refill(m_labels, [this] { FillLabels(); });
}

void TSchedulerOptions::DefaultShowTimeAsButtonClick()
{
    // Each word is its own default, so key and text are the same. The form with an ampersand is a
    // separate key and has to be reset too.
    for (const char *word : {"Free", "Tentative", "Busy"}) {
        SetSchedulerText(QLatin1StringView(word), QLatin1StringView(word));
        SetSchedulerText(u'&' + QLatin1StringView(word), u'&' + QLatin1StringView(word));
    }
    // Kept out of the loop because the two keys differ in more than the ampersand: one has
    // "office", the other "Office".
    SetSchedulerText(QStringLiteral("Out of office"), QStringLiteral("Out of office"));
    SetSchedulerText(QStringLiteral("&Out of Office"), QStringLiteral("&Out of Office"));
    Refill(m_states, [this] { FillStates(); });
}

bool TSchedulerOptions::ApplyChanges()
{
    TqelSettings &settings = *SchedulingData()->GetSettings();
    AllDayEventsAboveSetting.Set(settings, m_allDayAbove->isChecked());
    SchedulerNavigationButtonsSetting.Set(settings, m_buttons->isChecked());
    // The two switches go to the settings, the texts into the shared scheduling options. Only the
    // label and state captions are touched here; the other options keep the values
    // UpdateSchedulingOptions copied.
    UpdateSchedulingOptions([this](kxSchedulingOptions3 &options) {
        kxInstallLabels &labels = *options.GetInstallLabels();
        // The pointers line the numbered fields up with the box positions, so item 0 goes to
        // Caption1 and item 6 to Caption7. The order must follow the order in which FillLabels
        // adds the items.
        QString *captions[] = {&labels.Caption1, &labels.Caption2, &labels.Caption3, &labels.Caption4,
                               &labels.Caption5, &labels.Caption6, &labels.Caption7};
        // Seven fields are written whatever the box holds. With five labels, itemText gives an
        // empty string for positions 5 and 6, so Caption6 and Caption7 become empty.
        for (int i = 0; i < 7; ++i)
            *captions[i] = m_labels->itemText(i);
        kxShowTimeAs &states = *options.GetShowTimeAs();
        QString *texts[] = {&states.Caption1, &states.Caption2, &states.Caption3, &states.Caption4};
        for (int i = 0; i < 4; ++i)
            *texts[i] = m_states->itemText(i);
    });
    // The stored texts become the new baseline, so IsModified no longer reports them.
    m_appliedTexts = Texts();
    return true;
}

} // namespace korv
