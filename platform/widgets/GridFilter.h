#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace korv {

// Two cell values that both read as numbers, compared as numbers (-1, 0, 1);
// nothing when either does not.
std::optional<int> CompareAsNumbers(const QVariant &a, const QVariant &b);

// A simple condition on one column's value.
enum class FilterOperator { Equals, NotEquals, Contains, BeginsWith, Greater, Less };

struct FilterCondition {
    FilterOperator op = FilterOperator::Equals;
    QString operand;
    bool operator==(const FilterCondition &) const = default;
};

// The criteria of one column, named as in the stored layout: the cell text is
// any of the listed values, and/or it meets the condition.
struct ColumnFilter {
    QString column;
    QStringList values;
    std::optional<FilterCondition> condition;
    bool IsEmpty() const { return values.isEmpty() && !condition; }
    bool operator==(const ColumnFilter &) const = default;
};

// The filter of a grid: every column's criteria must hold (AND). It can be
// switched off without losing the criteria.
class GridFilter {
public:
    bool IsEmpty() const { return m_columns.isEmpty(); }
    bool IsEnabled() const { return m_enabled; }
    // Whether rows are filtered at all.
    bool IsActive() const { return m_enabled && !m_columns.isEmpty(); }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    const QList<ColumnFilter> &Columns() const { return m_columns; }
    const ColumnFilter *Column(const QString &column) const;
    // An empty criterion removes the column's filter.
    void SetColumn(const ColumnFilter &filter);
    void RemoveColumn(const QString &column);
    void Clear();

    // text: the cell as shown; value: the cell's sort value.
    static bool Matches(const ColumnFilter &filter, const QString &text, const QVariant &value);

    // The filter in words, as the filter bar shows it: each column by what
    // `caption` gives for its name, each listed value by what `value` gives
    // and each operand by what `operand` gives (as stored without them).
    using TNameText = std::function<QString(const QString &column)>;
    using TValueText = std::function<QString(const QString &column, const QString &value)>;
    QString Text(const TNameText &caption = {}, const TValueText &value = {}, const TValueText &operand = {}) const;
    static QString OperatorText(FilterOperator op);

    QJsonObject ToJson() const;
    // Throws Exception when the object is not a filter.
    static GridFilter FromJson(const QJsonObject &object);
    // The criteria on their own, as a byte stream.
    QByteArray Save() const;
    // Throws Exception on a damaged stream.
    static GridFilter Restore(const QByteArray &data);

    bool operator==(const GridFilter &) const = default;

private:
    QList<ColumnFilter> m_columns;
    bool m_enabled = true;
};

} // namespace korv
