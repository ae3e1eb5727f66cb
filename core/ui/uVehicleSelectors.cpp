/*
 * Links six drop-down levels so that a choice in one refills the next from a vehicle tree whose
 * lists are loaded when needed. A level's text is the shared state: the chosen row, its id and the
 * tree path are worked out from it on demand. Setting the text updates the boxes and then emits a
 * signal, which fills the level below before the call returns, down to the chassis. The
 * constructor just connects the levels, so the first fill has to come from the caller.
 */
#include "uVehicleSelectors.h"

#include "kxCommon_Intf.h"
#include "kxVehicleList.h"
#include "qelMiscFuncs.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QValidator>

namespace korv {
namespace {

constexpr int IdRole = Qt::UserRole + 1;
constexpr int BoxWidth = 100;
constexpr int DropDownWidth = 220;

// Typing upper-cases and accepts only what leads to an entry of the list.
class TEntryValidator : public QValidator {
public:
    TEntryValidator(const QStandardItemModel *entries, QObject *parent) : QValidator(parent), m_entries(entries) {}

    // Judges the upper-cased input against the captions. With FORD as the one entry, typing fo
    // becomes FO and is Intermediate, FORD is Acceptable and FX is Invalid, so the line edit
    // refuses that keystroke.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        if (input.isEmpty())
            return Intermediate;
        bool prefix = false;
        for (int row = 0; row < m_entries->rowCount(); ++row) {
            const QString caption = m_entries->item(row)->text();
            if (caption.compare(input, Qt::CaseInsensitive) == 0)
                return Acceptable;
            // A prefix is just noted and the search goes on, since a later row may match in full:
            // with F-150 XL before F-150, the input F-150 has to end as Acceptable.
            prefix = prefix || caption.startsWith(input, Qt::CaseInsensitive);
        }
        return prefix ? Intermediate : Invalid;
    }

private:
    const QStandardItemModel *m_entries;
};

// Returns the first node with this id. A null list gives a null node, just as an unknown id does.
template <class List>
auto *FindById(List *list, int id, int (*idOf)(decltype(list->GetItem(0))))
{
    using Node = decltype(list->GetItem(0));
    if (!list)
        return Node(nullptr);
    for (int i = 0; i < list->GetCount(); ++i) {
        if (idOf(list->GetItem(i)) == id)
            return list->GetItem(i);
    }
    return Node(nullptr);
}

} // namespace

// TSelectorLevel -----------------------------------------------------------------

TSelectorLevel::TSelectorLevel(const QString &name, const QString &caption, const QString &hint, QObject *parent)
    : QObject(parent), m_caption(caption), m_hint(hint), m_entries(new QStandardItemModel(this))
{
    setObjectName(name);
}

int TSelectorLevel::Count() const
{
    return m_entries->rowCount();
}

QString TSelectorLevel::EntryCaption(int index) const
{
    return m_entries->item(index)->text();
}

QVariant TSelectorLevel::EntryId(int index) const
{
    return m_entries->item(index)->data(IdRole);
}

// Drops the entries but keeps the text, so ChosenIndex gives -1 until a matching caption is added
// again. Between BeginUpdate and EndUpdate the boxes are left to the final sync.
void TSelectorLevel::Clear()
{
    m_entries->clear();
    if (m_updating == 0)
        SyncBoxes();
}

void TSelectorLevel::AddEntry(const QString &caption, const QVariant &id)
{
    auto *item = new QStandardItem(caption);
    item->setData(id, IdRole);
    m_entries->appendRow(item);
}

void TSelectorLevel::BeginUpdate()
{
    ++m_updating;
}

void TSelectorLevel::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0)
        SyncBoxes();
}

// Stores the text without asking whether an entry matches it. The order counts: Changed comes last
// because the connected Fill calls Path, which reads the new text through ChosenId.
void TSelectorLevel::SetText(const QString &text, bool force)
{
    const QString upper = text.toUpper();
    if (upper == m_text && !force)
        return;
    m_text = upper;
    SyncBoxes();
    emit Changed();
}

int TSelectorLevel::ChosenIndex() const
{
    for (int row = 0; row < m_entries->rowCount(); ++row) {
        if (m_entries->item(row)->text().compare(m_text, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

// An invalid QVariant means no choice, which keeps that case apart from a valid id of 0.
QVariant TSelectorLevel::ChosenId() const
{
    const int index = ChosenIndex();
    return index >= 0 ? EntryId(index) : QVariant();
}

QWidget *TSelectorLevel::CreateWidget(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(objectName() + QStringLiteral("Holder"));
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *label = new QLabel(m_caption, holder);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("Trim Level:")) + 4);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *box = new QComboBox(holder);
    box->setObjectName(objectName());
    // The steering captions are the longest and all alike: that box takes
    // their width where the font needs more than the others' 100 pixels.
    const int width = objectName() == QLatin1String("ChassisEditItem")
        ? qMax(BoxWidth, box->fontMetrics().horizontalAdvance(QStringLiteral("RIGHT HAND DRIVE")) + 36)
        : BoxWidth;
    box->setFixedWidth(width);
    box->setToolTip(m_hint);
    box->setStatusTip(m_hint);
    box->view()->setMinimumWidth(DropDownWidth);
    label->setBuddy(box);
    layout->addWidget(label);
    layout->addWidget(box);
    m_widgets << holder;
    holder->setVisible(m_visible);
    AttachBox(box);
    return holder;
}

void TSelectorLevel::AttachBox(QComboBox *box)
{
    // Has to come first: a QComboBox has a line edit and a completer only while it is editable,
    // and the calls below use both.
    box->setEditable(true);
    // Without this, pressing Enter on typed text could add a row to the model that the level's
    // boxes share.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setModel(m_entries);
    box->setValidator(new TEntryValidator(m_entries, box));
    box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    box->completer()->setCompletionMode(QCompleter::InlineCompletion);
    // A choice from the list counts at once; typed text when it is left.
    connect(box, &QComboBox::activated, this, [this, box](int index) { Choose(box, box->itemText(index)); });
    connect(box->lineEdit(), &QLineEdit::editingFinished, this,
            [this, box] { Choose(box, box->lineEdit()->text()); });
    m_boxes << box;
    SyncBoxes();
}

QList<QComboBox *> TSelectorLevel::Boxes() const
{
    QList<QComboBox *> boxes;
    for (const QPointer<QComboBox> &box : m_boxes) {
        if (box)
            boxes << box;
    }
    return boxes;
}

// Hides or shows the holders made by CreateWidget. A box the caller passed to AttachBox is not
// touched, so its owner has to follow IsVisible.
void TSelectorLevel::SetVisible(bool visible)
{
    m_visible = visible;
    for (const QPointer<QWidget> &widget : std::as_const(m_widgets)) {
        if (widget)
            widget->setVisible(visible);
    }
}

// Accepts text that equals a caption without regard to case. SetText is not forced, so leaving a
// box whose text is unchanged emits nothing and the levels below keep their choices.
void TSelectorLevel::Choose(QComboBox *box, const QString &typed)
{
    for (int row = 0; row < m_entries->rowCount(); ++row) {
        const QString caption = m_entries->item(row)->text();
        if (caption.compare(typed, Qt::CaseInsensitive) == 0) {
            SetText(caption);
            return;
        }
    }
    Q_UNUSED(box);
    // Not an entry: the box shows the selector's text again.
    SyncBoxes();
}

void TSelectorLevel::SyncBoxes()
{
    const int index = ChosenIndex();
    for (QComboBox *box : Boxes()) {
        // Signals are held back so that writing to the boxes is not taken for a user's choice and
        // does not come back through Choose.
        const QSignalBlocker block(box);
        const QSignalBlocker blockEdit(box->lineEdit());
        box->setCurrentIndex(index);
        // Has to follow setCurrentIndex, which puts the row's own caption in the edit field, or
        // empties it for -1; this restores the upper-cased text.
        box->setEditText(m_text);
        // The start of a long text shows, not its end.
        box->lineEdit()->setCursorPosition(0);
    }
}

// TVehicleSelectors ----------------------------------------------------------------

TVehicleSelectors::TVehicleSelectors(std::function<TkxVehicleList *()> tree, QObject *parent)
    : QObject(parent), m_tree(std::move(tree))
{
    // The rows follow the order of the Level enum, as the loop below uses the level as index.
    // CreateWidget recognises the chassis level by its name.
    const struct {
        const char *name;
        const char *caption;
        const char *hint;
    } rows[LevelCount] = {
        {"MakeEditItem", "Make:", "Vehicle make"},
        {"ModelEditItem", "Model:", "Vehicle model"},
        {"YearEditItem", "Year:", "Vehicle year"},
        {"BodyTypeEditItem", "Body Type:", "Body type"},
        {"TrimLevelEditItem", "Trim Level:", "Vehicle trim level"},
        {"ChassisEditItem", "Chassis:", "Chassis:"},
    };
    for (int level = 0; level < LevelCount; ++level) {
        auto *selector = new TSelectorLevel(QString::fromLatin1(rows[level].name), QString::fromLatin1(rows[level].caption),
                                            QString::fromLatin1(rows[level].hint), this);
        m_levels[level] = selector;
        // The connection is direct, so where the lists have entries, choosing a year has refilled
        // body type, trim and chassis by the time SetText returns.
        if (level + 1 < LevelCount)
            connect(selector, &TSelectorLevel::Changed, this, [this, level] { Fill(level + 1); });
        else
            connect(selector, &TSelectorLevel::Changed, this, &TVehicleSelectors::ChassisChanged);
    }
}

QString TVehicleSelectors::ChassisCaption(bool rightHandDrive)
{
    return rightHandDrive ? QStringLiteral("RIGHT HAND DRIVE") : QStringLiteral("LEFT HAND DRIVE");
}

// Needs all six nodes, as none is tested here. A result of Path with Chassis set meets this,
// because that node is looked up after the five above it were found.
void TVehicleSelectors::AssignPath(const TSelectorPath &path, kxVehicle2 &vehicle)
{
    vehicle.GetMake()->MakeID = path.Make->GetMakeId();
    vehicle.GetMake()->Make = path.Make->GetName();
    vehicle.GetModel()->ModelID = path.Model->GetModelId();
    vehicle.GetModel()->Model = path.Model->GetName();
    vehicle.Year = path.Year->GetYear();
    vehicle.GetBodyType()->BodyTypeID = path.BodyType->GetBodyTypeId();
    vehicle.GetBodyType()->BodyType = path.BodyType->GetName();
    vehicle.Trim = path.Trim->GetName();
    vehicle.RightHandDrive = path.Chassis->RightHandDrive;
    vehicle.VehicleID = path.Chassis->VehicleId;
}

// Walks down from the make and stops at the first level without a choice or a matching node,
// leaving the rest null. Each id is sought under the node found above, so equal ids under another
// parent do not matter.
TSelectorPath TVehicleSelectors::Path() const
{
    TSelectorPath path;
    TkxVehicleList *tree = m_tree();
    if (!tree)
        return path;
    const auto chosen = [this](int level, int &id) {
        const QVariant value = m_levels[level]->ChosenId();
        id = value.toInt();
        return value.isValid();
    };
    int id = 0;
    if (!chosen(MakeLevel, id))
        return path;
    path.Make = FindById(tree->GetMakes(), id, +[](TkxMake *node) { return node->GetMakeId(); });
    if (!path.Make || !chosen(ModelLevel, id))
        return path;
    path.Model = FindById(path.Make->GetModels(), id, +[](TkxModel *node) { return node->GetModelId(); });
    if (!path.Model || !chosen(YearLevel, id))
        return path;
    path.Year = FindById(path.Model->GetYears(), id, +[](TkxYear *node) { return node->GetYear(); });
    if (!path.Year || !chosen(BodyTypeLevel, id))
        return path;
    path.BodyType = FindById(path.Year->GetBodyTypes(), id, +[](TkxBodyType *node) { return node->GetBodyTypeId(); });
    const QVariant trim = m_levels[TrimLevel]->ChosenId();
    if (!path.BodyType || !trim.isValid())
        return path;
    TkxTrimList *trims = path.BodyType->GetTrims();
    // Trims are matched by name, since Fill stores the name as the entry's id; the loop condition
    // ends the search at the first match.
    for (int i = 0; i < trims->GetCount() && !path.Trim; ++i) {
        if (trims->GetItem(i)->GetName() == trim.toString())
            path.Trim = trims->GetItem(i);
    }
    if (!path.Trim || !chosen(ChassisLevel, id))
        return path;
    TkxChassisList *chassis = path.Trim->GetChassis();
    for (int i = 0; i < chassis->GetCount() && !path.Chassis; ++i) {
        if (chassis->GetItem(i)->VehicleId == id)
            path.Chassis = chassis->GetItem(i);
    }
    return path;
}

bool TVehicleSelectors::Complete() const
{
    for (const TSelectorLevel *level : m_levels) {
        if (level->ChosenIndex() < 0)
            return false;
    }
    return true;
}

// Rebuilds one level and chooses its first entry, which runs Fill for the next level inside this
// call. When each level has entries, Fill(MakeLevel) thus calls OnFilled six times, for the
// chassis first and the make last.
void TVehicleSelectors::Fill(int level)
{
    TSelectorLevel *selector = m_levels[level];
    BusyCursorScope busy;
    selector->BeginUpdate();
    // Runs at every way out, including the early returns below, so BeginUpdate is balanced and
    // OnFilled is called even for a level left empty.
    struct Finally {
        TVehicleSelectors *self;
        TSelectorLevel *selector;
        ~Finally()
        {
            selector->EndUpdate();
            if (self->OnFilled)
                self->OnFilled();
        }
    } finally{this, selector};

    // Cleared before Path is called, which therefore stops above this level: filling YearLevel
    // sees a make and a model but no year, whatever the text still says.
    selector->Clear();
    const TSelectorPath path = Path();
    // The parent's list, loaded when still empty, gives the entries.
    const auto add = [selector](auto *list, auto load, auto taken, auto caption, auto id) {
        // A count of 0 stands for not loaded, so a list that is truly empty is asked again at each
        // fill.
        if (list->GetCount() == 0)
            (list->*load)();
        for (int i = 0; i < list->GetCount(); ++i) {
            const auto *node = list->GetItem(i);
            if (taken(node))
                selector->AddEntry(caption(node), id(node));
        }
    };
    const auto all = [](const auto *) { return true; };
    const auto name = [](const auto *node) { return node->GetName(); };
    switch (level) {
    case MakeLevel:
        if (TkxVehicleList *tree = m_tree())
            add(tree->GetMakes(), &TkxMakeList::LoadDown, [](const TkxMake *make) { return make->GetHasVehicles(); },
                [](const TkxMake *make) { return make->GetName().trimmed().toUpper(); },
                [](const TkxMake *make) { return make->GetMakeId(); });
        break;
    case ModelLevel:
        if (path.Make)
            add(path.Make->GetModels(), &TkxModelList::LoadDown,
                [](const TkxModel *model) { return model->GetHasVehicles(); }, name,
                [](const TkxModel *model) { return model->GetModelId(); });
        break;
    case YearLevel:
        if (path.Model)
            add(path.Model->GetYears(), &TkxYearList::LoadDown, all,
                [](const TkxYear *year) { return QString::number(year->GetYear()); },
                [](const TkxYear *year) { return year->GetYear(); });
        break;
    case BodyTypeLevel:
        if (path.Year)
            add(path.Year->GetBodyTypes(), &TkxBodyTypeList::LoadDown, all, name,
                [](const TkxBodyType *bodyType) { return bodyType->GetBodyTypeId(); });
        break;
    case TrimLevel:
        if (path.BodyType)
            add(path.BodyType->GetTrims(), &TkxTrimList::LoadDown, all, name, name);
        break;
    case ChassisLevel:
        if (!path.Trim)
            return;
        add(path.Trim->GetChassis(), &TkxChassisList::Load, all,
            [](const TkxChassis *chassis) { return ChassisCaption(chassis->RightHandDrive); },
            [](const TkxChassis *chassis) { return chassis->VehicleId; });
        break;
    default:
        return;
    }
    // Always a change, even to the same caption, so the next level follows
    // (and a chassis chosen again is announced again).
    if (selector->Count() > 0)
        selector->SetText(selector->EntryCaption(0), true);
    // Decided at the end of the chain, when both lists are known. A single entry is chosen
    // already, so its box is hidden; from two entries on it is shown.
    if (level == ChassisLevel) {
        m_levels[TrimLevel]->SetVisible(m_levels[TrimLevel]->Count() >= 2);
        m_levels[ChassisLevel]->SetVisible(selector->Count() >= 2);
    }
}

} // namespace korv
