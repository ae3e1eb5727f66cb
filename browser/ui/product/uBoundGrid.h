#pragma once

#include <QList>
#include <QString>

namespace korv {

class DataGrid;
class TDADataSource;

// A grid column bound to a field of a data source, with its caption (the
// field's display label when empty).
struct TBoundColumn {
    QString Field;
    QString Caption;
};

// Shows the source's fields in the grid, only those listed and in that
// order, read-only, the preview field (when given) as the preview line under
// each row; binding again replaces the earlier binding. The grid's row n is
// the source's row n.
void BindGridFields(DataGrid *grid, TDADataSource *source, const QList<TBoundColumn> &columns,
                    const QString &previewField = QString());

// The source row of the grid's focused row; -1 when none or a group row.
int FocusedSourceRow(const DataGrid *grid);

} // namespace korv
