/*
 * Holds the lines of an estimate, work order or invoice as a Qt table model and keeps their
 * amounts, tax codes and totals in step with each edit. Load fills the lines from a QuickBooks
 * component and Save writes the used ones back. In between, items enter through FillLine, and
 * edits of rate, quantity or amount end in RecalculatePercentageLines, since percentage and
 * subtotal lines depend on the lines above them. Money is rounded to whole cents before it is
 * added up. PrepareEdit is meant to run before a cell edit, so that the edit itself need not wait
 * for QuickBooks.
 */
#include "uTransactionLines.h"

#include "dmScheduling.h"
#include "ibqComponents.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uItemGroupPrice.h"
#include "uQBConnection.h"
#include "uQBConst.h"
#include "uQBInventoryGroups.h"
#include "uQBInventoryItems.h"
#include "uQBMoney.h"
#include "uQBSalesTaxCodes.h"
#include "uQBClasses.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace korv {
namespace {

// headerData indexes this by column number, so the order has to follow the model's column
// constants; a column added in between needs its caption at the same place.
const char *const Captions[] = {"Item Id",     "Quantity",   "Item",          "Group Id",
                                "Group",       "Description", "Class Id",     "Class",
                                "Rate",        "Rate Percent", "Rate",        "Amount",
                                "Price Level Id", "Price Level", "Tax Code Id", "Tax Code",
                                "Quantifiable", "Markup Rate", "Markup Rate Percent", ""};

// A boolean, true when absent. CheckOnHand stores false once the user has asked not to be warned
// again.
const QString OnHandWarningKey = QStringLiteral("OnHandWarning");
// An integer where -1, also the default, means that the notice may still be shown;
// SetCustomerTaxCode stores 1 to silence it.
const QString TaxCodeNoticeKey = QStringLiteral("ShowTaxCodeChangedDialog");
const QString ItemGroupType = QStringLiteral("Item Group");

// A number typed by the user: "." always, else the user's locale.
std::optional<double> ParseNumber(const QString &text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // The plain form is tried first, so "1.234" is read as 1.234 even where the user's locale
    // groups thousands with a dot; "1,5" fails here and is left to the locale.
    double value = trimmed.toDouble(&ok);
    if (!ok)
        value = QLocale().toDouble(trimmed, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// For display only: the text follows the user's locale and must not be sent to QuickBooks.
QString Money(double value)
{
    return QLocale().toString(value, 'f', 2);
}

qint64 Cents(double value)
{
    // Rounds rather than truncates, because an amount such as 0.29 may be stored slightly below
    // its value and would otherwise lose a cent.
    return qint64(std::llround(value * 100.0));
}

// QuickBooks keeps a line's quantity and rate to five decimals.
constexpr double FactorScale = 100'000;

double KeptFactor(double value)
{
    // Adding 0.0 turns a negative zero into plain zero: -0.000001 rounds to -0.0 and would
    // otherwise show as "-0".
    return std::round(value * FactorScale) / FactorScale + 0.0;
}

// A line's amount as QuickBooks works it out: quantity times rate, each as
// kept, multiplied exactly and rounded once to cents, halves away from zero.
double LineAmount(double quantity, double rate)
{
    // Both factors become whole hundred-thousandths, so the product is exact, and 128 bits give it
    // room. 3 times 1.115 is 300000 * 111500 = 33450000000; half of perCent added and the division
    // done gives 335 cents, 3.35.
    const __int128 product = __int128(std::llround(quantity * FactorScale)) * std::llround(rate * FactorScale);
    constexpr qint64 perCent = 100'000'000; // 10^5 * 10^5 / 10^2
    const __int128 cents = (product >= 0 ? product + perCent / 2 : product - perCent / 2) / perCent;
    return double(qint64(cents)) / 100.0;
}

// A percentage of an amount as QuickBooks works out a percentage line: the
// percentage to four decimals times the amount in cents, rounded once to
// cents, halves away from zero.
double PercentOf(double percent, double base)
{
    // For -10 % of 25.25 the product is -100000 * 2525 = -252500000. Half of whole is subtracted
    // because the product is negative, and the division gives -253 cents, -2.53.
    const __int128 product = __int128(std::llround(percent * 10'000)) * std::llround(base * 100);
    constexpr qint64 whole = 1'000'000; // 100 % in ten-thousandths of a percent
    const __int128 cents = (product >= 0 ? product + whole / 2 : product - whole / 2) / whole;
    return double(qint64(cents)) / 100.0;
}

// "0.####" with "." and no trailing zeros: 12.5, -10, 2.25.
QString QBNumber(double value)
{
    QString text = QString::number(value, 'f', 4);
    // The test for a dot stops the trimming at the whole number: "10.0000" shrinks to "10." and
    // then "10", but not on to "1".
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text;
}

std::optional<double> OptionalNumber(const QString &text)
{
    // Blank text stays apart from a zero, so that Save can write an absent markup back as absent.
    // Text that is no number gives 0.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text.trimmed().toDouble();
}

} // namespace

TTransactionLineModel::TTransactionLineModel(TSchedulingData &data, QObject *parent)
    : QAbstractTableModel(parent), m_data(data), m_lines(EmptyLinesBelow),
      m_stockCheck(std::make_unique<TQBInventoryItemList>())
{
    // The stock check has a list of its own, apart from the shared item cache, so single items can
    // be read again from QuickBooks without refilling or changing that cache.
    m_stockCheck->SetConnection(m_data.GetQBConnection());
}

TTransactionLineModel::~TTransactionLineModel() = default;

// --- The table ---------------------------------------------------------------------

int TTransactionLineModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows; Qt asks with a valid parent for these and expects 0.
    return parent.isValid() ? 0 : Count();
}

int TTransactionLineModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TTransactionLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(Captions[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant TTransactionLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const TTransactionLine &line = Line(index.row());
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case QuantityColumn:
        case RateColumn:
        case DisplayRateColumn:
        case AmountColumn:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    const bool edit = role == Qt::EditRole;
    if (role != Qt::DisplayRole && !edit)
        return {};
    switch (index.column()) {
    case ItemIdColumn: return line.ItemId;
    case QuantityColumn:
        // The edit role gives the bare number and the display role the user's locale form, where a
        // quantity of 0 shows as blank.
        if (edit)
            return line.Quantity;
        return line.Quantity == 0 ? QString() : QLocale().toString(line.Quantity, 'f', QLocale::FloatingPointShortest);
    case ItemNameColumn: return line.ItemName;
    case GroupIdColumn: return line.GroupId;
    case GroupNameColumn: return line.GroupName;
    case DescriptionColumn: return line.Description;
    case ClassIdColumn: return line.ClassId;
    case ClassNameColumn: return line.ClassName;
    case RateColumn: return line.Rate ? QVariant(edit ? QVariant(*line.Rate) : QVariant(Money(*line.Rate))) : QVariant();
    case RatePercentColumn: return line.RatePercent;
    // The text kept by RefreshDisplayRate serves both roles, so an editor opens with a percentage
    // still carrying its "%", which EditRate needs to tell it from a price.
    case DisplayRateColumn: return line.DisplayRate;
    case AmountColumn:
        if (!line.Amount)
            return {};
        return edit ? QVariant(*line.Amount) : QVariant(Money(*line.Amount));
    case PriceLevelIdColumn: return line.PriceLevelId;
    case PriceLevelNameColumn: return line.PriceLevelName;
    case TaxCodeIdColumn: return line.TaxCodeId;
    case TaxCodeNameColumn: return line.TaxCodeName;
    case QuantifiableColumn: return line.Quantifiable ? QVariant(*line.Quantifiable) : QVariant();
    case MarkupColumn: return line.Markup ? QVariant(*line.Markup) : QVariant();
    case MarkupPercentColumn: return line.MarkupPercent ? QVariant(*line.MarkupPercent) : QVariant();
    case ItemTaxCodeIdColumn: return line.ItemTaxCodeId;
    default: return {};
    }
}

Qt::ItemFlags TTransactionLineModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || m_readOnly)
        return flags;
    switch (index.column()) {
    case QuantityColumn:
        // A percentage line takes its amount from the line above and a subtotal from the lines
        // before it, so a quantity would have no effect on either.
        if (Line(index.row()).IsPercentage() || Line(index.row()).IsSubtotal())
            return flags;
        return flags | Qt::ItemIsEditable;
    case DisplayRateColumn:
    case AmountColumn:
        if (Line(index.row()).IsSubtotal())
            return flags;
        return flags | Qt::ItemIsEditable;
    case ItemNameColumn:
    case DescriptionColumn:
    case ClassNameColumn:
    case TaxCodeNameColumn:
        return flags | Qt::ItemIsEditable;
    default:
        return flags;
    }
}

bool TTransactionLineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An earlier refusal is forgotten first, so an error text found after the call belongs to this
    // edit.
    m_lastError.clear();
    if (!index.isValid() || role != Qt::EditRole || m_readOnly)
        return false;
    const int row = index.row();
    switch (index.column()) {
    case QuantityColumn: {
        // The flags refuse these lines too, but setData can be called without asking the flags.
        if (Line(row).IsPercentage() || Line(row).IsSubtotal())
            return false;
        const auto quantity = value.typeId() == QMetaType::QString ? ParseNumber(value.toString())
                                                                     : std::optional<double>(value.toDouble());
        // Blank text is accepted and counts as 0; only text that is present and unreadable is
        // refused.
        if (!value.toString().trimmed().isEmpty() && !quantity) {
            m_lastError = QStringLiteral("\"%1\" is not a valid quantity.").arg(value.toString());
            return false;
        }
        // False because a cell edit is under way: the stock is then checked only if PrepareEdit or
        // an earlier check has read the item.
        SetQuantity(row, quantity.value_or(0), false);
        return true;
    }
    case DisplayRateColumn:
        return !Line(row).IsSubtotal() && EditRate(row, value.toString());
    case AmountColumn:
        return !Line(row).IsSubtotal() && EditAmount(row, value.toString());
    case DescriptionColumn:
        At(row).Description = value.toString();
        Changed(row, row);
        return true;
    // Typed text does not choose an item: blank text clears the line, and other text is accepted
    // without a change. Items are put on a line through AddItemToLine.
    case ItemNameColumn:
        if (value.toString().trimmed().isEmpty())
            ClearLine(row);
        return true;
    default:
        return false;
    }
}

void TTransactionLineModel::Changed(int firstRow, int lastRow)
{
    if (Count() == 0)
        return;
    // A last row below zero or beyond the end means through to the last line, so a caller can
    // announce the whole table without knowing its length.
    if (lastRow < 0 || lastRow >= Count())
        lastRow = Count() - 1;
    emit dataChanged(index(firstRow, 0), index(lastRow, ColumnCount - 1));
}

void TTransactionLineModel::SetLineCount(int count)
{
    // Rows are added or dropped at the bottom only, and dropped rows lose their contents. Each
    // resize stands between the begin and end calls that Qt needs to keep its views and persistent
    // indexes right.
    count = std::max(count, 0);
    if (count > Count()) {
        beginInsertRows({}, Count(), count - 1);
        m_lines.resize(std::size_t(count));
        endInsertRows();
    } else if (count < Count()) {
        beginRemoveRows({}, count, Count() - 1);
        m_lines.resize(std::size_t(count));
        endRemoveRows();
    }
}

void TTransactionLineModel::InsertLines(int row, int count)
{
    if (count <= 0)
        return;
    // Inserting can move the stored lines, so a reference obtained from At or Line before this
    // call must not be used after it.
    beginInsertRows({}, row, row + count - 1);
    m_lines.insert(m_lines.begin() + row, std::size_t(count), TTransactionLine{});
    endInsertRows();
}

// --- Formatting ----------------------------------------------------------------------

QString TTransactionLineModel::FormatRate(double rate)
{
    // As kept, so that a rate taken again from its cell is the same rate.
    return FormatQBDecimal(rate);
}

QString TTransactionLineModel::FormatPercent(double percent)
{
    // "0.0###": the percentage to the four decimals QuickBooks keeps, so a
    // rate of 8.125 % shows as kept and works out as shown.
    QString text = QString::number(percent, 'f', 4);
    // One decimal always stays: 8.125 gives "8.125%" and 10 gives "10.0%".
    while (text.endsWith(u'0') && !text.endsWith(QStringLiteral(".0")))
        text.chop(1);
    return text + u'%';
}

void TTransactionLineModel::RefreshDisplayRate(TTransactionLine &line)
{
    // Has to run after each change of Rate or RatePercent, since the shown text is stored and not
    // derived on reading. A percentage other than 0 wins over the rate, and a subtotal shows
    // neither.
    if (line.IsSubtotal()) {
        line.DisplayRate.clear();
        return;
    }
    line.DisplayRate = line.RatePercent != 0 ? FormatPercent(line.RatePercent) : FormatRate(line.Rate.value_or(0));
}

// --- Items -----------------------------------------------------------------------------

TQBInventoryItem *TTransactionLineModel::CachedItem(const QString &listId)
{
    TQBInventoryItemList *items = m_data.GetInventoryItems();
    // A stale list is refilled here, which may mean waiting for QuickBooks and may replace
    // entries; code that holds an item of the list or is inside an edit uses KnownItem instead.
    if (!items->IsFresh())
        m_data.PopulateInventoryItems();
    const int index = items->IndexOfListID(listId);
    return index < 0 ? nullptr : items->GetItem(index);
}

const TQBInventoryItem *TTransactionLineModel::KnownItem(const QString &listId) const
{
    // Looks only at what is cached and does not refill, so an item missing from a stale list gives
    // null.
    const TQBInventoryItemList *items = m_data.GetInventoryItems();
    const int index = items->IndexOfListID(listId);
    return index < 0 ? nullptr : items->GetItem(index);
}

void TTransactionLineModel::PrepareEdit(int row)
{
    // The lists are filled even when the row is empty or out of range, since the edit about to
    // begin may still need them for items and tax.
    if (!m_data.GetInventoryItems()->IsFresh())
        m_data.PopulateInventoryItems();
    if (!m_data.GetSalesTaxCodes()->IsFresh())
        m_data.PopulateSalesTaxCodes();
    if (row < 0 || row >= Count() || !Line(row).IsUsed())
        return;
    const QString listId = Line(row).ItemId;
    // Each item is read once and then reused until Load clears the list. Its presence here is also
    // what lets SetQuantity check the stock during an edit.
    if (m_stockCheck->IndexOfListID(listId) < 0) {
        TQBInventoryItem *item = m_stockCheck->AddNew();
        item->ListID = listId;
        item->Refresh(listId);
    }
}

void TTransactionLineModel::FillLine(int row, const TQBInventoryItem &item, std::optional<double> quantity)
{
    // Read with the item, so that the totals never read them inside an edit.
    if (!m_data.GetSalesTaxCodes()->IsFresh())
        m_data.PopulateSalesTaxCodes();
    TTransactionLine &line = At(row);
    line.ItemId = item.ListID;
    line.ItemName = item.GetDisplayName();
    line.ItemKind = ItemTypeFromDisplayName(item.ItemType);
    line.Description = item.SalesDesc;
    // A subtotal has no quantity. Otherwise a given one, such as a group member's, wins; a
    // quantity already on the line is kept when its item is replaced; and only an empty quantity
    // becomes 1.
    if (line.IsSubtotal())
        line.Quantity = 0;
    else if (quantity)
        line.Quantity = KeptFactor(*quantity);
    else if (line.Quantity == 0)
        line.Quantity = 1;
    // The item's price is in cents: 1999 becomes a rate of 19.99. A subtotal gets no rate at all,
    // which Save writes as empty rather than as 0.
    line.Rate = line.IsSubtotal() ? std::nullopt : std::optional<double>(double(item.SalesPrice) / 100.0);
    line.RatePercent = line.ItemKind == QStringLiteral("ItemSalesTaxGroupRet") ? TaxGroupRate(item) : item.TaxRate;
    RefreshDisplayRate(line);
    line.Quantifiable = line.ItemKind != QStringLiteral("ItemSalesTaxRet") &&
                        line.ItemKind != QStringLiteral("ItemSalesTaxGroupRet") && !line.IsSubtotal();
    // Depends on the quantity, rate and percentage set above. The percentage form looks at the
    // lines over this row, so they have to be filled already.
    line.Amount = line.RatePercent != 0 ? PercentageAmount(row, line.RatePercent)
                                        : LineAmount(line.Quantity, line.Rate.value_or(0));
    line.TaxCodeId = item.SalesTaxCodeListID;
    // The item's own code is kept beside the one in use, because ChooseTaxCode may replace
    // TaxCodeId with the customer's and needs the item's code again when the customer changes.
    line.ItemTaxCodeId = item.SalesTaxCodeListID;
    line.TaxCodeName = item.SalesTaxCodeFullName;
    ChooseTaxCode(row);
    ApplyDefaultClass(line);
    if (line.IsSubtotal())
        WorkOutSubtotals();
    Changed(row, row);
    // Comes last because the expansion inserts rows, after which the reference to this line may no
    // longer be valid.
    if (item.ItemType == ItemGroupType)
        ExpandItemGroup(row);
}

// A sales tax group charges the sum of its members' rates (the items as
// read with the group: no refill while the group's own entry is in use).
double TTransactionLineModel::TaxGroupRate(const TQBInventoryItem &group) const
{
    double rate = 0;
    for (const QString &member : group.TaxItemListIDs)
        if (const TQBInventoryItem *item = KnownItem(member))
            rate += item->TaxRate;
    return rate;
}

void TTransactionLineModel::ExpandItemGroup(int row)
{
    BusyCursorScope busy;
    if (!m_data.GetInventoryItems()->IsFresh())
        m_data.PopulateInventoryItems();
    // A copy, since the rows inserted below can move the line it is read from.
    const QString groupId = Line(row).ItemId;
    const TQBInventoryGroup *group = m_data.FindItemGroup(groupId);
    if (!group)
        return;
    // The members go directly below the group line; the lines that were
    // there move down.
    int next = row;
    for (int i = 0; i < group->Items.Count(); ++i) {
        const TQBGroupItem *member = group->Items.GetItem(i);
        const TQBInventoryItem *item = CachedItem(member->ItemListID);
        // A member missing from the item list is passed over before next advances, so it leaves no
        // blank row in the group.
        if (!item)
            continue;
        ++next;
        InsertLines(next, 1);
        FillLine(next, *item, member->Quantity);
        // The check follows the filling, because it takes the quantity from the line itself when
        // none is passed.
        CheckOnHand(item->ListID, next);
    }
}

void TTransactionLineModel::AddItemToLine(int row, const TQBInventoryItem &item)
{
    FillLine(row, item);
    // One more line, so that an empty one stays below.
    SetLineCount(Count() + 1);
    // The lines below may be percentages or subtotals that rest on the new amount.
    RecalculatePercentageLines();
}

void TTransactionLineModel::ClearLine(int row)
{
    // The row stays in place as an empty one, unlike in DeleteLine, so the rows below keep their
    // numbers.
    At(row) = TTransactionLine{};
    Changed(row, row);
    RecalculatePercentageLines();
}

void TTransactionLineModel::DeleteLine(int row)
{
    if (row < 0 || row >= Count())
        return;
    beginRemoveRows({}, row, row);
    m_lines.erase(m_lines.begin() + row);
    endRemoveRows();
    // The grid keeps at least one row, so there is still a place to enter an item after the last
    // line is deleted.
    if (Count() == 0)
        SetLineCount(1);
    RecalculatePercentageLines();
}

// --- Rates and amounts ------------------------------------------------------------------

double TTransactionLineModel::PercentageAmount(int row, double percent) const
{
    // An empty line is none that QuickBooks sees.
    double base = 0;
    // Takes the nearest used line above that is not itself a percentage, so percentages in a row
    // do not compound: under 200.00, lines of -10 % and -5 % give -20.00 and -10.00. With no such
    // line the base is 0.
    for (int above = row - 1; above >= 0; --above) {
        const TTransactionLine &line = Line(above);
        if (line.IsUsed() && !line.IsPercentage()) {
            base = line.Amount.value_or(0);
            break;
        }
    }
    return PercentOf(percent, base);
}

void TTransactionLineModel::RecalculateLineAmount(int row, const QString &valueText)
{
    TTransactionLine &line = At(row);
    const QString text = valueText.trimmed();
    // The text alone decides the kind of amount: blank gives 0, a trailing "%" a share of the line
    // above, and anything else a rate times the line's quantity. A number that cannot be read
    // counts as 0, so callers check it first.
    if (text.isEmpty()) {
        line.Amount = 0;
    } else if (text.endsWith(u'%')) {
        line.Amount = PercentageAmount(row, ParseNumber(text.chopped(1)).value_or(0));
    } else {
        line.Amount = LineAmount(line.Quantity, ParseNumber(text).value_or(0));
    }
}

void TTransactionLineModel::RecalculatePercentageLines()
{
    // An edit can change amounts on several lines further down, so the whole table is announced
    // and not one row.
    WorkOutSubtotals();
    Changed();
}

// A payment lowers what is owed whichever sign it was typed with, as
// QuickBooks keeps it: its rate and amount below zero.
void TTransactionLineModel::KeepPaymentNegative(TTransactionLine &line)
{
    // Rate and amount are turned separately, as either can be absent, and a value already below
    // zero is left alone. A payment typed as 50 is kept as -50.
    if (line.Rate && *line.Rate > 0)
        line.Rate = -*line.Rate;
    if (line.Amount && *line.Amount > 0)
        line.Amount = -*line.Amount;
    RefreshDisplayRate(line);
}

// Top down, so that a percentage under a subtotal takes the subtotal's new
// amount: each subtotal totals the lines above it back to the previous one.
void TTransactionLineModel::WorkOutSubtotals()
{
    // Kept in whole cents. Lines of 100.00 and 50.00 give a subtotal of 150.00; a -10 % line under
    // it then takes -15.00, and that alone starts the next subtotal.
    qint64 sinceSubtotal = 0;
    for (int row = 0; row < Count(); ++row) {
        TTransactionLine &line = At(row);
        if (line.IsSubtotal()) {
            line.Amount = double(sinceSubtotal) / 100.0;
            sinceSubtotal = 0;
            // A subtotal does not go into the following one, or the lines above it would count
            // twice.
            continue;
        }
        // The order matters: the percentage is worked out first, then a payment's sign is set, and
        // only then is the amount added to the running total.
        if (line.IsPercentage())
            line.Amount = PercentageAmount(row, line.RatePercent);
        if (line.IsPayment())
            KeepPaymentNegative(line);
        if (line.IsUsed())
            sinceSubtotal += Cents(line.Amount.value_or(0));
    }
}

bool TTransactionLineModel::EditRate(int row, const QString &text)
{
    m_lastError.clear();
    QString value = text.trimmed();
    const bool percent = value.endsWith(u'%');
    if (percent) {
        // The line's kind as read when it was filled: no exchange inside an edit.
        if (Line(row).ItemKind == QStringLiteral("ItemInventoryRet")) {
            m_lastError = QStringLiteral("You cannot use a percentage with inventory items.");
            return false;
        }
    }
    if (value.isEmpty())
        value = QStringLiteral("0");
    const auto number = ParseNumber(percent ? value.chopped(1) : value);
    if (!number) {
        m_lastError = QStringLiteral("\"%1\" is not a valid rate.").arg(text.trimmed());
        return false;
    }
    TTransactionLine &line = At(row);
    // A line has either a percentage or a rate, so setting one puts the other at 0. A rate left
    // beside the percentage would come into the amount as soon as the quantity is set.
    if (percent) {
        line.RatePercent = *number;
        line.Rate = 0;
    } else {
        line.Rate = KeptFactor(*number);
        line.RatePercent = 0;
    }
    RefreshDisplayRate(line);
    // FormatPercent writes the number with a dot and at most four decimals, which ParseNumber
    // reads the same in any locale.
    RecalculateLineAmount(row, percent ? FormatPercent(*number) : value);
    RecalculatePercentageLines();
    return true;
}

void TTransactionLineModel::EditQuantity(int row, double quantity)
{
    // Called from outside a cell edit, so the stock may be read from QuickBooks if it is not known
    // yet.
    SetQuantity(row, quantity, true);
}

// From an edit (mayRead false) the stock is checked only when it was read
// before the edit began.
void TTransactionLineModel::SetQuantity(int row, double quantity, bool mayRead)
{
    TTransactionLine &line = At(row);
    line.Quantity = KeptFactor(quantity);
    // Works from the rate alone; a percentage line gets its amount from RecalculatePercentageLines
    // at the end.
    line.Amount = LineAmount(line.Quantity, line.Rate.value_or(0));
    // Announced before the stock check, which can read from QuickBooks or ask the user something.
    Changed(row, row);
    if (line.IsUsed() && (mayRead || m_stockCheck->IndexOfListID(line.ItemId) >= 0))
        CheckOnHand(line.ItemId, row, quantity);
    RecalculatePercentageLines();
}

bool TTransactionLineModel::EditAmount(int row, const QString &text)
{
    m_lastError.clear();
    const QString trimmed = text.trimmed();
    const auto amount = trimmed.isEmpty() ? std::optional<double>(0) : ParseNumber(trimmed);
    if (!amount) {
        m_lastError = QStringLiteral("\"%1\" is not a valid amount.").arg(trimmed);
        return false;
    }
    TTransactionLine &line = At(row);
    line.Amount = *amount;
    // The typed amount stands and the rate follows from it: 100.00 for a quantity of 3 gives
    // 33.33333, and three times that rounds to 100.00 again. With a quantity of 0 or less the
    // amount itself becomes the rate, which also avoids a division by zero.
    line.Rate = KeptFactor(line.Quantity > 0 ? *amount / line.Quantity : *amount);
    // Without this the line would still be a percentage, and the recalculation below would write
    // over the typed amount.
    line.RatePercent = 0;
    RefreshDisplayRate(line);
    RecalculatePercentageLines();
    return true;
}

// --- Tax codes and classes ---------------------------------------------------------------

bool TTransactionLineModel::IsTaxable(const QString &taxCodeListId) const
{
    const TQBSalesTaxCodeList *codes = m_data.GetSalesTaxCodes();
    const int index = codes->IndexOfListID(taxCodeListId);
    // A code that is not in the list counts as taxable, and so does an empty one unless the list
    // holds it; callers that want no code to mean no tax have to test for that themselves.
    return index < 0 || codes->GetItem(index)->IsTaxable;
}

void TTransactionLineModel::GiveTaxCode(TTransactionLine &line, const QString &listId)
{
    TQBSalesTaxCodeList *codes = m_data.GetSalesTaxCodes();
    const int index = codes->IndexOfListID(listId);
    // An unknown or empty code leaves the line with the code it has, rather than blanking it.
    if (index < 0)
        return;
    line.TaxCodeId = codes->GetItem(index)->ListID;
    line.TaxCodeName = codes->GetItem(index)->Name;
}

void TTransactionLineModel::ChooseTaxCode(int row, bool readStale)
{
    TTransactionLine &line = At(row);
    // Tested before anything else, so that a customer's code does not reach a line that is not
    // taxed.
    if (line.IsNeverTaxed()) {
        line.TaxCodeId.clear();
        line.TaxCodeName.clear();
        return;
    }
    // Any other item without a code of its own takes the customer's: a code
    // that is not cached counts as taxable.
    if (m_customerTaxCode.isEmpty()) {
        GiveTaxCode(line, line.ItemTaxCodeId);
        return;
    }
    // With readStale false the cached codes are used as they are, so the choice does not wait for
    // QuickBooks.
    if (readStale && !m_data.GetSalesTaxCodes()->IsFresh())
        m_data.PopulateSalesTaxCodes();
    // The customer's code applies when the item is taxable or the customer is not. Only a
    // non-taxable item sold to a taxable customer keeps its own code, so the customer's code does
    // not make it taxable.
    if (IsTaxable(line.ItemTaxCodeId) || !IsTaxable(m_customerTaxCode))
        GiveTaxCode(line, m_customerTaxCode);
    else
        GiveTaxCode(line, line.ItemTaxCodeId);
}

void TTransactionLineModel::SetCustomerTaxCode(const QString &taxCodeListId, bool readStale)
{
    TqelSettings &settings = *m_data.GetSettings();
    // The conditions run from cheap to visible: the prompt comes only when the code really
    // differs, used lines exist, the notice is not silenced and prompts are set. Its answer
    // decides only whether the notice returns; the codes change either way.
    if (taxCodeListId.compare(m_customerTaxCode, Qt::CaseInsensitive) != 0 && CountItemLines() > 0 &&
        settings.GetInteger(TaxCodeNoticeKey, -1) == -1 && m_prompts && m_prompts->TaxCodesChanged())
        settings.SetInteger(TaxCodeNoticeKey, 1);
    // Set before the loop, because ChooseTaxCode reads it for each line.
    m_customerTaxCode = taxCodeListId;
    for (int row = 0; row < Count(); ++row)
        if (Line(row).IsUsed())
            ChooseTaxCode(row, readStale);
    Changed();
}

void TTransactionLineModel::SetLineTaxCode(int row, const QString &listId, const QString &name)
{
    // ItemTaxCodeId is left alone, so the choice holds for this line only until SetCustomerTaxCode
    // next runs and chooses again.
    At(row).TaxCodeId = listId;
    At(row).TaxCodeName = name;
    Changed(row, row);
}

void TTransactionLineModel::SetLineClass(int row, const QString &listId, const QString &fullName)
{
    // The name matters as much as the id: Save clears the class of a line whose class name is
    // empty.
    At(row).ClassId = listId;
    At(row).ClassName = fullName;
    Changed(row, row);
}

void TTransactionLineModel::ApplyDefaultClass(TTransactionLine &line)
{
    if (m_defaultClass.isEmpty())
        return;
    TQBClassList *classes = m_data.GetClasses();
    if (!classes->IsFresh())
        m_data.PopulateClasses();
    // A default class that is no longer in the list is passed over, and the line keeps the class
    // it had.
    const int index = classes->IndexOfListID(m_defaultClass);
    if (index < 0)
        return;
    line.ClassId = classes->GetItem(index)->ListID;
    line.ClassName = classes->GetItem(index)->FullName;
}

// --- Stock and scanning -------------------------------------------------------------------

void TTransactionLineModel::CheckOnHand(const QString &itemListId, int row, std::optional<double> quantity)
{
    const TQBInventoryItem *cached = KnownItem(itemListId);
    // An item group has no stock of its own; its members are checked one by one as ExpandItemGroup
    // adds them. With the warning switched off nothing is read either.
    if ((cached && cached->ItemType == ItemGroupType) ||
        !m_data.GetSettings()->GetBoolean(OnHandWarningKey, true))
        return;
    TQBInventoryItem *item = nullptr;
    const int index = m_stockCheck->IndexOfListID(itemListId);
    if (index >= 0) {
        item = m_stockCheck->GetItem(index);
    } else {
        item = m_stockCheck->AddNew();
        item->ListID = itemListId;
        item->Refresh(itemListId);
    }
    // Tested after the reading, so the item is already in the list and a later quantity edit can
    // check it without an exchange.
    if (m_suppressOnHand)
        return;
    // Only inventory parts and assemblies keep a quantity on hand; a type
    // not read (or not known) is taken for none.
    const QString element = ItemTypeFromDisplayName(item->ItemType);
    // Turning the name into an element and back shows whether the type was recognised: only a type
    // that survives the round trip counts as known.
    const bool known = ItemTypeDisplayName(element).compare(item->ItemType, Qt::CaseInsensitive) == 0;
    if (!known || (element != QStringLiteral("ItemInventoryRet") && element != QStringLiteral("ItemInventoryAssemblyRet")))
        return;
    // The request covers the whole transaction: this row's quantity, the passed one if given, plus
    // the other rows with the same item. Lines of 3 and 4 of one item ask for 7.
    int requested = int(std::lround(quantity ? *quantity : Line(row).Quantity));
    for (int other = 0; other < Count(); ++other)
        if (other != row && Line(other).ItemId.compare(item->ListID, Qt::CaseInsensitive) == 0)
            requested += int(std::lround(Line(other).Quantity));
    // A work order loaded from QuickBooks is already counted on sales orders.
    const int held = int(std::lround(m_loadedOrderQuantities.value(item->ListID.toLower(), 0)));
    // With 10 on hand and 8 on sales orders, 5 of them from this order, others hold 3 and 7 are
    // available, so keeping the 5 passes. Without the deduction only 2 would seem free, and the
    // unchanged order would raise the warning.
    const int onOtherOrders = std::max(0, item->QuantityOnSalesOrder - held);
    const int available = std::max(0, item->QuantityOnHand - onOtherOrders);
    if (available - requested >= 0)
        return;
    const QString content =
        QStringLiteral("You don't have sufficient quantity available to sell %1 of the item:\n%2").arg(requested).arg(item->Name);
    const QString details = QStringLiteral("Quantity on hand: %1\nQuantity on other Work Orders: %2\nQuantity available: %3")
                                .arg(item->QuantityOnHand)
                                .arg(onOtherOrders)
                                .arg(available);
    // A true answer switches the warning off in the settings, so for all items and later
    // transactions as well. The quantity stays as entered in either case.
    if (m_prompts && m_prompts->InsufficientInventory(content, details))
        m_data.GetSettings()->SetBoolean(OnHandWarningKey, false);
}

int TTransactionLineModel::ScanUpc(const QString &code, int focusedRow)
{
    TQBInventoryItemList *items = m_data.GetInventoryItems();
    if (!items->IsFresh())
        m_data.PopulateInventoryItems();
    const TQBInventoryItem *item = nullptr;
    // The scanned text is compared with the item names first, ignoring case; only when none
    // matches is it looked up as a product code.
    for (int i = 0; i < items->Count() && !item; ++i)
        if (items->GetItem(i)->Name.compare(code, Qt::CaseInsensitive) == 0)
            item = items->GetItem(i);
    if (!item) {
        const QString listId = m_data.FindProductByUpc(code);
        if (listId.isEmpty()) {
            if (m_prompts)
                m_prompts->UpcNotFound();
            return -1;
        }
        // The lookup gives only a ListID. A product that is not among the cached items cannot be
        // put on a line, so the scan ends with -1.
        item = CachedItem(listId);
        if (!item)
            return -1;
    }
    // An item already listed gets one more on its first line instead of a new line, and that row
    // is returned. A new item fills the focused row, and the row below it is returned, ready for
    // the next scan.
    for (int row = 0; row < Count(); ++row) {
        TTransactionLine &line = At(row);
        if (line.ItemId.compare(item->ListID, Qt::CaseInsensitive) != 0)
            continue;
        // The floor matters for a line with a negative quantity: -3 becomes 0, not -2.
        line.Quantity = std::max(0.0, line.Quantity + 1);
        line.Amount = LineAmount(line.Quantity, line.Rate.value_or(0));
        // The focused line is given up for the scan only while it holds
        // nothing.
        if (row != focusedRow && !Line(focusedRow).IsUsed())
            ClearLine(focusedRow);
        Changed(row, row);
        RecalculatePercentageLines();
        CheckOnHand(item->ListID, row);
        return row;
    }
    // Copied because adding the item can refill the item list when a group is expanded, after
    // which the item pointer may no longer be valid.
    const QString listId = item->ListID;
    AddItemToLine(focusedRow, *item);
    // The row returned below has to exist, so one more is added if the filled row has ended up as
    // the last.
    if (focusedRow >= Count() - 1)
        SetLineCount(Count() + 1);
    CheckOnHand(listId, focusedRow);
    return focusedRow + 1;
}

// --- Totals ---------------------------------------------------------------------------------

int TTransactionLineModel::CountItemLines() const
{
    return int(std::count_if(m_lines.begin(), m_lines.end(), [](const TTransactionLine &l) { return l.IsUsed(); }));
}

double TTransactionLineModel::GetSubtotal() const
{
    qint64 cents = 0;
    // Subtotal lines repeat what stands above them: 100.00, 50.00 and their subtotal give 150.00,
    // not 300.00.
    for (const TTransactionLine &line : m_lines)
        if (line.IsUsed() && !line.IsSubtotal())
            cents += Cents(line.Amount.value_or(0));
    return double(cents) / 100.0;
}

double TTransactionLineModel::GetTaxableSubtotal() const
{
    qint64 cents = 0;
    // The empty code is tested before IsTaxable, which takes a code it cannot find for taxable. A
    // discount with a taxable code counts with its negative amount and so lowers the taxed sum.
    for (const TTransactionLine &line : m_lines)
        if (line.IsUsed() && !line.IsNeverTaxed() && !line.TaxCodeId.isEmpty() && IsTaxable(line.TaxCodeId))
            cents += Cents(line.Amount.value_or(0));
    return double(cents) / 100.0;
}

double TTransactionLineModel::GetSalesTax(double ratePercent) const
{
    // Rounded once on the sum and not line by line: 8.25 % of 99.99 is 8.249175, which gives 8.25.
    return PercentOf(ratePercent, GetTaxableSubtotal());
}

// --- The integrator ---------------------------------------------------------------------------

void TTransactionLineModel::Load(TibqTransaction &transaction, TTransactionKind kind)
{
    const int count = transaction.ItemCount();
    // Read before the reset begins, so that views are not left in the middle of a reset while
    // QuickBooks answers.
    if (!m_data.GetSalesTaxCodes()->IsFresh())
        m_data.PopulateSalesTaxCodes();
    beginResetModel();
    // Old lines are replaced entirely, and empty ones follow the loaded ones for new entries.
    m_lines.assign(std::size_t(count + EmptyLinesBelow), TTransactionLine{});
    // Items are read fresh again for the stock check.
    m_stockCheck->Clear();
    // Cleared for each kind but filled only for a sales order, so quantities of an earlier order
    // do not count in the stock check of the next transaction.
    m_loadedOrderQuantities.clear();
    for (int i = 0; i < count; ++i) {
        TTransactionLine &line = m_lines[std::size_t(i)];
        line.ItemId = transaction.ItemProperty(i, QStringLiteral("ItemId"));
        line.ItemName = transaction.ItemProperty(i, QStringLiteral("ItemName"));
        line.GroupId = transaction.ItemProperty(i, QStringLiteral("ItemGroupId"));
        line.GroupName = transaction.ItemProperty(i, QStringLiteral("ItemGroupName"));
        line.Description = transaction.ItemProperty(i, QStringLiteral("ItemDescription"));
        QString quantity = transaction.Config(QStringLiteral("Items[%1].Quantity").arg(i));
        if (quantity.trimmed().isEmpty())
            quantity = QStringLiteral("0");
        // Read with a dot whatever the user's locale, as Save writes it; the blank replaced above
        // gives 0.
        line.Quantity = KeptFactor(quantity.trimmed().toDouble());
        // The rate as QuickBooks keeps it, not rounded to cents.
        const QString rate = transaction.ItemProperty(i, QStringLiteral("ItemRate")).trimmed();
        if (!rate.isEmpty())
            line.Rate = KeptFactor(rate.toDouble());
        line.RatePercent = transaction.ItemProperty(i, QStringLiteral("ItemRatePercent")).trimmed().toDouble();
        RefreshDisplayRate(line);
        if (kind != TTransactionKind::Estimate) {
            line.PriceLevelId = transaction.ItemProperty(i, QStringLiteral("ItemPriceLevelId"));
            line.PriceLevelName = transaction.ItemProperty(i, QStringLiteral("ItemPriceLevelName"));
        }
        line.ClassId = transaction.ItemProperty(i, QStringLiteral("ItemClassId"));
        line.ClassName = transaction.ItemProperty(i, QStringLiteral("ItemClassName"));
        // The amount is taken as QuickBooks gives it, not worked out from quantity and rate, and a
        // missing one stays absent.
        if (!transaction.ItemProperty(i, QStringLiteral("ItemAmount")).trimmed().isEmpty())
            line.Amount = double(transaction.ItemCents(i, QStringLiteral("ItemAmount"))) / 100.0;
        line.TaxCodeId = transaction.ItemProperty(i, QStringLiteral("ItemTaxCodeId"));
        // The code read with the line stands in as the item's own from here on, so a change of
        // customer decides from it and not from the item list.
        line.ItemTaxCodeId = line.TaxCodeId;
        line.TaxCodeName = transaction.ItemProperty(i, QStringLiteral("ItemTaxCodeName"));
        // An item that is no longer in the list leaves the kind empty; the line still keeps its
        // id, name and amounts as read.
        const TQBInventoryItem *item = line.ItemId.isEmpty() ? nullptr : CachedItem(line.ItemId);
        line.ItemKind = item ? ItemTypeFromDisplayName(item->ItemType) : QString();
        line.Quantifiable = line.ItemKind != QStringLiteral("ItemSalesTaxRet") &&
                        line.ItemKind != QStringLiteral("ItemSalesTaxGroupRet") && !line.IsSubtotal();
        // Only possible once ItemKind is set above. The rate is dropped and the shown text, made
        // earlier with that rate, is made again.
        if (line.IsSubtotal()) {
            line.Rate.reset();
            RefreshDisplayRate(line);
        }
        if (kind == TTransactionKind::Estimate) {
            line.Markup = OptionalNumber(transaction.ItemProperty(i, QStringLiteral("ItemMarkupRate")));
            line.MarkupPercent = OptionalNumber(transaction.ItemProperty(i, QStringLiteral("ItemMarkupRatePercent")));
        }
        // Keys are in lower case because ListIDs are compared without regard to case. Two lines of
        // one item add up: 2 and 3 are held as 5.
        if (kind == TTransactionKind::SalesOrder && line.IsUsed())
            m_loadedOrderQuantities[line.ItemId.toLower()] += line.Quantity;
    }
    endResetModel();
}

namespace {

// A line's reference names one entry. The line is written over the one read
// with the transaction at its place, whose name may be another entry's (an
// item changed, a line deleted above): the ListID goes alone, the name only
// where there is no ListID, and an empty pair clears the reference.
void SetLineRef(TibqTransaction &transaction, int line, const char *field, const QString &listId, const QString &name)
{
    const QString prefix = QLatin1StringView(field);
    // Both parts are written even when empty, since a value left unset would keep what was read at
    // that place.
    transaction.SetItemProperty(line, prefix + QStringLiteral("Id"), listId);
    transaction.SetItemProperty(line, prefix + QStringLiteral("Name"), listId.isEmpty() ? name : QString());
}

} // namespace

void TTransactionLineModel::Save(TibqTransaction &transaction, TTransactionKind kind)
{
    // Has to equal the number of lines written below, as n runs over exactly the used lines; a
    // lower count than before drops the surplus items.
    transaction.SetItemCount(CountItemLines());
    const bool orderOrInvoice = kind != TTransactionKind::Estimate;
    const bool version41 = orderOrInvoice && m_data.GetQBConnection()->SupportsVersion41();
    // The place in the transaction, apart from the row: with rows 0 and 2 used and row 1 empty,
    // row 2 is written as item 1.
    int n = 0;
    for (const TTransactionLine &line : m_lines) {
        if (!line.IsUsed())
            continue;
        SetLineRef(transaction, n, "Item", line.ItemId, line.ItemName);
        SetLineRef(transaction, n, "ItemGroup", line.GroupId, line.GroupName);
        transaction.SetItemProperty(n, QStringLiteral("ItemDescription"), line.Description);
        // Quantities and rates cross with "." whatever the user's locale, to
        // the decimals QuickBooks keeps, so they give the line's amount again.
        if (line.Quantifiable.value_or(true))
            transaction.Config(QStringLiteral("Items[%1].Quantity=%2").arg(n).arg(FormatQBDecimal(line.Quantity)));
        else
            transaction.SetItemProperty(n, QStringLiteral("Quantity"), QString());
        // An absent rate is written as empty, not as 0, which keeps a subtotal free of a rate.
        if (line.Rate)
            transaction.SetItemProperty(n, QStringLiteral("ItemRate"), FormatQBDecimal(*line.Rate));
        else
            transaction.SetItemProperty(n, QStringLiteral("ItemRate"), QString());
        // Decimals and discounts (below 0) too.
        transaction.SetItemProperty(n, QStringLiteral("ItemRatePercent"),
                                    line.RatePercent != 0 ? QBNumber(line.RatePercent) : QString());
        if (version41) {
            // Raised before the price level is written, and only when the connection supports it;
            // otherwise price levels are not sent at all.
            transaction.QBXMLVersion = QStringLiteral("4.1");
            SetLineRef(transaction, n, "ItemPriceLevel", line.PriceLevelId, line.PriceLevelName);
        }
        // An empty class name clears the reference even if an id is still on the line, so blanking
        // the name is enough to remove the class.
        SetLineRef(transaction, n, "ItemClass", line.ClassName.isEmpty() ? QString() : line.ClassId, line.ClassName);
        // Handed over in whole cents, so no locale or binary fraction comes into the amount.
        if (line.Amount)
            transaction.SetItemCents(n, QStringLiteral("ItemAmount"), Cents(*line.Amount));
        else
            transaction.SetItemProperty(n, QStringLiteral("ItemAmount"), QString());
        SetLineRef(transaction, n, "ItemTaxCode", line.TaxCodeId, line.TaxCodeName);
        // Load reads markups for estimates only, so they are written back for estimates only.
        if (kind == TTransactionKind::Estimate) {
            transaction.SetItemProperty(n, QStringLiteral("ItemMarkupRate"), line.Markup ? QBNumber(*line.Markup) : QString());
            transaction.SetItemProperty(n, QStringLiteral("ItemMarkupRatePercent"),
                                        line.MarkupPercent ? QBNumber(*line.MarkupPercent) : QString());
        }
        // Advances after a used line only, which closes the gaps that empty rows leave.
        ++n;
    }
}

} // namespace korv
