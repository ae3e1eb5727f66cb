/*
 * Fills a list with manufacturers in their stored order and lets the user move them, tick which
 * ones are shown, or return to the order by name. Editing changes only the list widget and two
 * flags, m_modified and m_defaultsInEffect; the settings stay as they were until ApplyChanges
 * writes the list back as positions and refreshes the registered pages that are open. m_filling is
 * set while the code itself changes the list, so that the list's signals are not taken for edits
 * by the user.
 */
#include "fProductOptions.h"
#include "ui_fProductOptions.h"

#include "Registry.h"
#include "dmApplication.h"
#include "fBase.h"
#include "fMain.h"
#include "kxProductStructure.h"
#include "qelRegFuncs.h"
#include "qelSettings.h"
#include "uSettingKeys.h"
#include "widgets/ImageManifest.h"

#include <QListWidget>
#include <QToolButton>

#include <algorithm>

namespace korv {
namespace {

constexpr int ProductOptionsPanelImageIndex = 45;
constexpr int ManufacturerIdRole = Qt::UserRole;

// Built on the first call, so a page class can be registered from another file's static
// initialisation, whatever order the files are initialised in.
std::vector<const QMetaObject *> &RefreshedPages()
{
    static std::vector<const QMetaObject *> pages;
    return pages;
}

QString RankName(int manufacturerId)
{
    return QString::number(manufacturerId);
}

// Each manufacturer has two values under the same key: id 12 keeps its rank in "12" and its shown
// flag in "12chk". Changing either form orphans the stored values.
QString ShownName(int manufacturerId)
{
    return QString::number(manufacturerId) + QStringLiteral("chk");
}

struct RankedManufacturer {
    int id;
    QString name;
    int rank;
    bool shown;
};

} // namespace

TProductOptionsFrame::TProductOptionsFrame(QWidget *parent)
    : TOptionsBaseFrame(parent), m_ui(std::make_unique<Ui::TProductOptionsFrame>())
{
    m_ui->setupUi(this);
    m_ui->PanelImage->setPixmap(Images48().Pixmap(ProductOptionsPanelImageIndex));
    // The setting holds the opposite of the flag: it is true once the user has an order or check
    // marks of their own.
    m_defaultsInEffect = !RankedSetting.Get(*ApplicationData()->GetRankSettings());

    connect(m_ui->ManufacturerList, &QListWidget::itemChanged, this, [this] { ItemChanged(); });
    connect(m_ui->ManufacturerList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(m_ui->UpButton, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
    connect(m_ui->DownButton, &QToolButton::clicked, this, [this] { MoveSelected(1); });
    connect(m_ui->DefaultsButton, &QToolButton::clicked, this, [this] { RestoreDefaults(); });

    FillManufacturers();
    m_ui->UniversalCheckBox->setChecked(UniversalProductsSetting.Get(*ApplicationData()->GetSettings()));
    UpdateButtons();
}

TProductOptionsFrame::~TProductOptionsFrame() = default;

int TProductOptionsFrame::CompareRanks(int rank1, const QString &name1, int rank2, const QString &name2)
{
    // -1 means no rank, not the smallest one: rank 5 against -1 gives -1, so the ranked
    // manufacturer comes first although its number is larger. Ranks 0 and 2 also give -1, and -1
    // against -1 falls through to the names.
    const bool ranked1 = rank1 != -1, ranked2 = rank2 != -1;
    if (ranked1 != ranked2)
        return ranked1 ? -1 : 1;
    if (ranked1 && rank1 != rank2)
        return rank1 < rank2 ? -1 : 1;
    return name1.compare(name2, Qt::CaseSensitive);
}

void TProductOptionsFrame::RegisterRefreshedPage(const QMetaObject *pageClass)
{
    // A class registered twice would have its page refreshed twice on each store.
    if (std::find(RefreshedPages().begin(), RefreshedPages().end(), pageClass) == RefreshedPages().end())
        RefreshedPages().push_back(pageClass);
}

void TProductOptionsFrame::FillManufacturers()
{
    TkxManufacturerList *manufacturers = ApplicationData()->GetManufacturers();
    // The list belongs to the application data, so it is loaded here only if nothing has marked it
    // loaded before.
    if (!manufacturers->Loaded()) {
        manufacturers->LoadVisible();
        manufacturers->SetLoaded(true);
    }
    TqelSettings &ranks = *ApplicationData()->GetRankSettings();
    std::vector<RankedManufacturer> ordered;
    for (int i = 0; i < manufacturers->GetCount(); ++i) {
        const TkxManufacturer *m = manufacturers->GetItem(i);
        // A manufacturer without stored values gets rank -1 and is shown, so a new one appears
        // ticked below the ranked ones.
        ordered.push_back({m->ManufacturerId, m->Manufacturer, ranks.GetInteger(RankName(m->ManufacturerId), -1),
                           ranks.GetBoolean(ShownName(m->ManufacturerId), true)});
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const RankedManufacturer &a, const RankedManufacturer &b) {
        return CompareRanks(a.rank, a.name, b.rank, b.name) < 0;
    });

    // The items are in the list from their construction on, so setting their data, flags and check
    // state emits itemChanged.
    m_filling = true;
    m_ui->ManufacturerList->clear();
    for (const RankedManufacturer &m : ordered) {
        auto *item = new QListWidgetItem(m.name, m_ui->ManufacturerList);
        item->setData(ManufacturerIdRole, m.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m.shown ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    if (m_ui->ManufacturerList->count() > 0)
        m_ui->ManufacturerList->setCurrentRow(0);
    UpdateButtons();
}

void TProductOptionsFrame::ItemChanged()
{
    if (m_filling)
        return;
    m_modified = true;
    m_defaultsInEffect = false;
    UpdateButtons();
}

void TProductOptionsFrame::MoveSelected(int offset)
{
    QListWidget *list = m_ui->ManufacturerList;
    const int row = list->currentRow();
    const int target = row + offset;
    // No selection is row -1 and is refused, as is a step past either end: of three rows, row 0
    // cannot go to -1 nor row 2 to 3.
    if (row < 0 || target < 0 || target >= list->count())
        return;
    m_filling = true;
    // takeItem hands the item over with its id and check mark, and insertItem gives it back to the
    // list. The target needs no correction for the gap: moving B down in A, B, C leaves A, C, and
    // inserting at 2 gives A, C, B.
    QListWidgetItem *item = list->takeItem(row);
    list->insertItem(target, item);
    m_filling = false;
    // Taking the item out moved the selection, so it is put back on the item; further clicks then
    // move the same one.
    list->setCurrentRow(target);
    m_modified = true;
    m_defaultsInEffect = false;
    UpdateButtons();
}

void TProductOptionsFrame::RestoreDefaults()
{
    QListWidget *list = m_ui->ManufacturerList;
    std::vector<QListWidgetItem *> items;
    m_filling = true;
    while (list->count() > 0)
        items.push_back(list->takeItem(0));
    std::stable_sort(items.begin(), items.end(), [](const QListWidgetItem *a, const QListWidgetItem *b) {
        return a->text().compare(b->text(), Qt::CaseSensitive) < 0;
    });
    for (QListWidgetItem *item : items) {
        item->setCheckState(Qt::Checked);
        list->addItem(item);
    }
    m_filling = false;
    if (list->count() > 0)
        list->setCurrentRow(0);
    m_modified = true;
    // Names in order and every box ticked is also what FillManufacturers shows when nothing is
    // stored. The settings keep the old ranking until ApplyChanges.
    m_defaultsInEffect = true;
    UpdateButtons();
}

void TProductOptionsFrame::UpdateButtons()
{
    const QListWidget *list = m_ui->ManufacturerList;
    const int row = list->currentRow();
    m_ui->UpButton->setEnabled(row > 0);
    m_ui->DownButton->setEnabled(row >= 0 && row < list->count() - 1);
    m_ui->DefaultsButton->setEnabled(!m_defaultsInEffect);
}

bool TProductOptionsFrame::ApplyChanges()
{
    TqelSettings &ranks = *ApplicationData()->GetRankSettings();
    {
        // The old values go and the new ones arrive in one write of the
        // hive: a crash in between cannot lose the ranking.
        RegistryBatch batch(ranks.RootKey());
        TRegistry reg(ranks.RootKey());
        // An exception here leaves the block before Commit and before m_modified is cleared, so
        // the page still counts as modified.
        if (!reg.OpenKey(ranks.KeyPath(), true))
            throw ERegistryException(QStringLiteral("Failed to create key %1").arg(ranks.KeyPath()));
        // Removes entries of manufacturers that are no longer in the list, which the loop below
        // would not overwrite.
        DeleteRegValues(reg);
        reg.CloseKey();
        ranks.Clear(false);
        const QListWidget *list = m_ui->ManufacturerList;
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem *item = list->item(i);
            const int id = item->data(ManufacturerIdRole).toInt();
            // The list B, A, C stores B as 0, A as 1 and C as 2. Unticked manufacturers get a rank
            // too and so keep their place.
            ranks.SetInteger(RankName(id), i);
            ranks.SetBoolean(ShownName(id), item->checkState() == Qt::Checked);
        }
        RankedSetting.Set(ranks, !m_defaultsInEffect);
        ranks.Save();
        batch.Commit();
    }
    UniversalProductsSetting.Set(*ApplicationData()->GetSettings(), m_ui->UniversalCheckBox->isChecked());
    m_modified = false;

    // Comes after the new ranking is committed, so the pages do not redraw from the old one. There
    // may be no main window, and a registered page need not be open.
    if (TMainForm *form = MainForm()) {
        for (const QMetaObject *pageClass : RefreshedPages()) {
            if (TBasePage *page = form->FindPage(pageClass))
                page->RefreshPage();
        }
    }
    return true;
}

bool TProductOptionsFrame::IsModified() const
{
    // List edits stick: moving an item down and up again still counts as modified. The check box
    // is compared with its stored value, so ticking and unticking it does not.
    return m_modified ||
           m_ui->UniversalCheckBox->isChecked() != UniversalProductsSetting.Get(*ApplicationData()->GetSettings());
}

} // namespace korv
