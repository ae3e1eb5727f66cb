/*
 * Edits the install bays in a grid: how many there are, their captions, pictures and default
 * technicians, and how many a page shows. The grid holds the edits, with m_rowIds giving each
 * row's bay id, m_remembered the rows as they stood before the count was lowered, and m_pending
 * the technicians chosen but not applied. Nothing reaches the scheduling data until ApplyChanges.
 * The technicians' editor is supplied from outside through SetDefaultInstallersEditor, and without
 * it the "..." buttons do nothing.
 */
#include "fBayOptions.h"

#include "fSchedulingOptions.h"
#include "widgets/FlowPanel.h"
#include "dmScheduling.h"
#include "kxScheduling_Intf.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uSettingKeys.h"
#include "widgets/ImageManifest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korv {
namespace {

const QString BayTerm = QStringLiteral("Install bay");
// The bay pictures, by a bay's image value.
const int BayImages[] = {77, 78, 98, 103, 106, 107, 108, 109};

// One editor shared by all frames. As a function-local static it is built on first use, so it can
// be set from other start-up code in any order.
TDefaultInstallersEditor &InstallersEditor()
{
    static TDefaultInstallersEditor editor;
    return editor;
}

// Rows count from 0 and captions from 1: row 0 becomes "Install bay #1".
QString DefaultCaption(int row)
{
    return BayTerm + QStringLiteral(" #%1").arg(row + 1);
}

TqelSettings &Settings()
{
    // Needs the scheduling data and its settings to exist, as neither pointer is checked.
    return *SchedulingData()->GetSettings();
}

} // namespace

void SetDefaultInstallersEditor(TDefaultInstallersEditor editor)
{
    InstallersEditor() = std::move(editor);
}

const TDefaultInstallersEditor &DefaultInstallersEditor()
{
    return InstallersEditor();
}

TBayOptions::TBayOptions(QWidget *parent) : TOptionsBaseFrame(parent)
{
    setObjectName(QStringLiteral("BayOptions"));
    const QString plural = PluralOf(BayTerm);
    const QString lower = plural.toLower();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AddOptionsFrameHeader(
        this, QStringLiteral("%1 Options").arg(ProperCaseWords(BayTerm)),
        QStringLiteral("Use the controls below to customize your %1 including number of %1, names and images for %1, "
                       "the number of %1 shown per page, and default employees for %1.")
            .arg(lower),
        110));

    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("BayGrid"));
    m_grid->setHorizontalHeaderLabels({BayTerm, QStringLiteral("Caption"), QStringLiteral("Image"),
                                       QStringLiteral("Default Technicians")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(26);
    m_grid->setWordWrap(false);
    m_grid->setMinimumHeight(112);
    m_grid->horizontalHeader()->setSectionsMovable(false);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Must follow the call above, which sets the mode of every column and would undo this one.
    m_grid->horizontalHeader()->setSectionResizeMode(InstallersColumn, QHeaderView::Stretch);
    // Rows are matched to bay ids by their position in m_rowIds, so a sorted grid would pair
    // captions with the wrong bays.
    m_grid->setSortingEnabled(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnWidth(BayColumn, 100);
    m_grid->setColumnWidth(CaptionColumn, 115);
    m_grid->setColumnWidth(ImageColumn, 60);
    layout->addWidget(m_grid, 1);

    auto *numberRow = new QHBoxLayout;
    m_numberLabel = new QLabel(QStringLiteral("Number of %1:").arg(ProperCaseWords(plural)), this);
    m_numberLabel->setObjectName(QStringLiteral("NumberLabel"));
    m_bays = new QSpinBox(this);
    m_bays->setObjectName(QStringLiteral("BaysSpinEdit"));
    m_bays->setRange(1, 99);
    numberRow->addWidget(m_numberLabel);
    numberRow->addWidget(m_bays);
    numberRow->addStretch();
    layout->addLayout(numberRow);

    m_perPageLabel = new QLabel(QStringLiteral("This option allows you to limit the number of %1 shown per page. This "
                                               "can increase the readability of the schedule if there are a large "
                                               "number of %1.")
                                    .arg(lower),
                                this);
    m_perPageLabel->setObjectName(QStringLiteral("PerPageLabel"));
    m_perPageLabel->setWordWrap(true);
    layout->addWidget(m_perPageLabel);
    auto *limitRow = new QHBoxLayout;
    m_limit = new QCheckBox(QStringLiteral("Limit the number of %1 shown on a page:").arg(lower), this);
    m_limit->setObjectName(QStringLiteral("LimitCheckBox"));
    m_perPage = new QSpinBox(this);
    m_perPage->setObjectName(QStringLiteral("BaysPerPageEdit"));
    m_perPage->setRange(1, 99);
    limitRow->addWidget(m_limit);
    limitRow->addWidget(m_perPage);
    limitRow->addStretch();
    layout->addLayout(limitRow);

    // Loading.
    TSchedulingData &data = *SchedulingData();
    const kxInstallBayArray &held = *data.GetInstallBays();
    data.GetBayInstallers();
    m_bays->setValue(std::max(1, held.Count()));
    // Called by hand because the signals are connected only after loading. The rows must exist
    // before the loop below fills them with the held bays.
    BaysSpinEditPropertiesChange();
    // The second bound matters when more bays are held than the spin box's maximum of 99, since
    // the grid then has fewer rows than the array has bays.
    for (int i = 0; i < held.Count() && i < m_grid->rowCount(); ++i) {
        const kxInstallBay &bay = *held.GetItems(i);
        SetRow(i, bay.BayId, bay.Caption, bay.ImageIndex);
    }
    m_limit->setChecked(LimitBaysSetting.Get(Settings()));
    m_perPage->setValue(std::max(1, BaysPerPageSetting.Get(Settings())));
    LimitCheckBoxClick();

    connect(m_bays, &QSpinBox::valueChanged, this, &TBayOptions::BaysSpinEditPropertiesChange);
    connect(m_limit, &QCheckBox::toggled, this, &TBayOptions::LimitCheckBoxClick);
}

TBayOptions::~TBayOptions() = default;

QComboBox *TBayOptions::ImageBox(int row) const
{
    return qobject_cast<QComboBox *>(m_grid->cellWidget(row, ImageColumn));
}

QLineEdit *TBayOptions::InstallersEdit(int row) const
{
    QWidget *cell = m_grid->cellWidget(row, InstallersColumn);
    return cell ? cell->findChild<QLineEdit *>() : nullptr;
}

QString TBayOptions::RowCaption(int row) const
{
    const QTableWidgetItem *item = m_grid->item(row, CaptionColumn);
    return item ? item->text() : QString();
}

int TBayOptions::RowImage(int row) const
{
    const QComboBox *box = ImageBox(row);
    // A combo box with nothing selected has index -1, which is read as the first picture.
    return box ? std::max(0, box->currentIndex()) : 0;
}

// Works only on a row whose caption item, picture box and technicians cell have already been
// created, since none of them is checked for null. A picture outside 0 to 7 falls back to 0. The
// technicians are looked up by bay id and not by row.
void TBayOptions::SetRow(int row, int bayId, const QString &caption, int image)
{
    m_rowIds[row] = bayId;
    m_grid->item(row, CaptionColumn)->setText(caption);
    ImageBox(row)->setCurrentIndex(image >= 0 && image < 8 ? image : 0);
    InstallersEdit(row)->setText(InstallerNames(bayId));
}

// Takes one more than the largest id among held bays, remembered rows and current rows, so an id
// is not given out twice. With held ids 0, 1 and 2, the fourth row gets 3; SetRow records it
// before the next row asks, so the fifth gets 4.
int TBayOptions::NewBayId() const
{
    int largest = -1;
    const kxInstallBayArray &held = *SchedulingData()->GetInstallBays();
    for (int i = 0; i < held.Count(); ++i)
        largest = std::max(largest, held.GetItems(i)->BayId);
    for (const TRemembered &entry : m_remembered)
        largest = std::max(largest, entry.BayId);
    for (int id : m_rowIds)
        largest = std::max(largest, id);
    return largest + 1;
}

void TBayOptions::BaysSpinEditPropertiesChange()
{
    const int oldCount = m_grid->rowCount();
    const int newCount = m_bays->value();
    // Has to run before setRowCount, which deletes the cells of the dropped rows. All the old rows
    // are saved, those that stay included. Going from 5 rows to 3 and back to 5 thus brings back
    // the captions and pictures of rows 3 and 4.
    if (newCount < oldCount)
        for (int i = 0; i < oldCount; ++i)
            m_remembered[i] = {RowCaption(i), RowImage(i), m_rowIds.value(i, -1)};
    m_grid->setRowCount(newCount);
    m_rowIds.resize(newCount);
    const kxInstallBayArray &held = *SchedulingData()->GetInstallBays();
    for (int i = oldCount; i < newCount; ++i) {
        auto *bay = new QTableWidgetItem(DefaultCaption(i));
        bay->setFlags(Qt::ItemIsEnabled);
        bay->setBackground(palette().button());
        m_grid->setItem(i, BayColumn, bay);
        m_grid->setItem(i, CaptionColumn, new QTableWidgetItem);

        auto *images = new QComboBox;
        images->setIconSize(QSize(16, 16));
        for (int image = 0; image < 8; ++image)
            images->addItem(Images16().Icon(BayImages[image]), QString(), image);
        m_grid->setCellWidget(i, ImageColumn, images);

        auto *cell = new QWidget;
        auto *cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setSpacing(0);
        auto *names = new QLineEdit(cell);
        names->setReadOnly(true);
        auto *ellipsis = new QToolButton(cell);
        ellipsis->setText(QStringLiteral("..."));
        cellLayout->addWidget(names);
        cellLayout->addWidget(ellipsis);
        m_grid->setCellWidget(i, InstallersColumn, cell);
        // The row is searched for at click time by its cell, so no row number is stored in the
        // connection. The button is a child of the cell and goes with it, so the captured pointer
        // is not used after the cell is deleted.
        connect(ellipsis, &QToolButton::clicked, this, [this, cell] {
            for (int row = 0; row < m_grid->rowCount(); ++row)
                if (m_grid->cellWidget(row, InstallersColumn) == cell)
                    InstallersColumnPropertiesButtonClick(row);
        });

        // A held bay keeps its id, a row that was removed and added again gets its earlier one,
        // and only a truly new row gets a fresh one. This matters because m_pending is keyed by
        // id: technicians chosen for a fourth bay are found again after the count goes from 4 to 3
        // and back.
        int id = -1;
        if (i < held.Count())
            id = held.GetItems(i)->BayId;
        else if (m_remembered.contains(i) && m_remembered[i].BayId >= 0)
            id = m_remembered[i].BayId;
        else
            id = NewBayId();
        if (m_remembered.contains(i))
            SetRow(i, id, m_remembered[i].Caption, m_remembered[i].Image);
        else
            SetRow(i, id, DefaultCaption(i), 0);
    }
}

const kxBayInstallers *TBayOptions::InstallersOf(int bayId) const
{
    // A choice not yet applied hides the held entry of the same bay. The pointer returned is
    // borrowed, and null means that the bay has no entry in either place.
    const auto pending = m_pending.find(bayId);
    if (pending != m_pending.end())
        return pending->second.get();
    kxBayInstallersArray &held = *SchedulingData()->GetBayInstallers();
    for (int i = 0; i < held.Count(); ++i)
        if (held.GetItems(i)->Bay == bayId)
            return held.GetItems(i);
    return nullptr;
}

QString TBayOptions::InstallerNames(int bayId) const
{
    const kxBayInstallers *entry = InstallersOf(bayId);
    if (!entry)
        return QString();
    QStringList names;
    // The cast is needed to call GetInstallers on a const entry; the list is only read here.
    kxEmployeeArray &installers = *const_cast<kxBayInstallers *>(entry)->GetInstallers();
    for (int i = 0; i < installers.Count(); ++i)
        names << installers.GetItems(i)->Name;
    // Sorted by name for display only; the entry's own order is unchanged.
    std::sort(names.begin(), names.end());
    return names.join(QStringLiteral(", "));
}

void TBayOptions::InstallersColumnPropertiesButtonClick(int row)
{
    const TDefaultInstallersEditor &editor = InstallersEditor();
    if (!editor || row < 0 || row >= m_grid->rowCount())
        return;
    const int bayId = m_rowIds[row];
    // The editor works on a copy, so cancelling it leaves both the held and the pending
    // technicians as they were. A bay without an entry starts from an empty one, which is why the
    // bay id is set explicitly.
    kxBayInstallers entry;
    if (const kxBayInstallers *current = InstallersOf(bayId))
        entry.Assign(current);
    entry.Bay = bayId;
    if (!editor(this, entry))
        return;
    // Indexing creates an empty pointer the first time a bay is edited; later edits overwrite the
    // same object.
    auto &pending = m_pending[bayId];
    if (!pending)
        pending = std::make_unique<kxBayInstallers>();
    pending->Assign(&entry);
    pending->Bay = bayId;
    InstallersEdit(row)->setText(InstallerNames(bayId));
}

void TBayOptions::LimitCheckBoxClick()
{
    m_perPage->setEnabled(m_limit->isChecked());
}

bool TBayOptions::IsModified() const
{
    const kxInstallBayArray &held = *SchedulingData()->GetInstallBays();
    // Compared first, so that the loop can use one index for both a row and a held bay.
    if (m_grid->rowCount() != held.Count())
        return true;
    for (int i = 0; i < held.Count(); ++i) {
        const kxInstallBay &bay = *held.GetItems(i);
        if (RowCaption(i) != bay.Caption || RowImage(i) != bay.ImageIndex)
            return true;
    }
    return LimitBaysSetting.Get(Settings()) != m_limit->isChecked() ||
           BaysPerPageSetting.Get(Settings()) != m_perPage->value();
}

bool TBayOptions::ApplyChanges()
{
    // A named object, so the busy cursor lasts until the method returns; an unnamed temporary
    // would end at once.
    const BusyCursorScope busy;
    TSchedulingData &data = *SchedulingData();
    kxInstallBayArray bays;
    kxBayInstallersArray installers;
    for (int i = 0; i < m_grid->rowCount(); ++i) {
        auto bay = std::make_unique<kxInstallBay>();
        bay->BayId = m_rowIds[i];
        // An empty caption is replaced by the default one, so row 1 left blank is sent as "Install
        // bay #2".
        bay->Caption = RowCaption(i).isEmpty() ? DefaultCaption(i) : RowCaption(i);
        bay->ImageIndex = RowImage(i);
        bays.Add(std::move(bay));
        // Only the bays kept get their technicians sent.
        if (const kxBayInstallers *entry = InstallersOf(m_rowIds[i]))
            installers.AddNew()->Assign(entry);
    }
    data.SetInstallBays(bays);
    LimitBaysSetting.Set(Settings(), m_limit->isChecked());
    BaysPerPageSetting.Set(Settings(), m_perPage->value());
    data.SetBayInstallers(installers);
    return true;
}

} // namespace korv
