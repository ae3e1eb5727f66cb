/*
 * Shows the vehicles a product has notes for in a grid, with the focused vehicle's note in a memo
 * at its side. RefreshNotes binds the grid to the data module's vehicle notes table and connects
 * the view's focus signal to VehicleViewFocusedRecordChanged, which reads the note from the
 * table's source by the focused row. The note's column is not among the fields bound to the grid.
 * Nothing is cached here, so the source is looked up again at each change of focus.
 */
#include "fProductNotes.h"

#include "DADataSource.h"
#include "GridViewDefaults.h"
#include "dmDataAbstract.h"
#include "qelMiscFuncs.h"
#include "uBoundGrid.h"
#include "uGridViews.h"
#include "widgets/DataGrid.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace korv {

namespace {

constexpr int HelpImage = 28;

} // namespace

TProductNotesFrame::TProductNotesFrame(QWidget *parent)
    : QFrame(parent), m_grid(new DataGrid), m_memo(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("ProductNotesFrame"));
    m_grid->setObjectName(QStringLiteral("VehicleView"));
    ApplyGridViewDefaults(m_grid, false);
    m_memo->setObjectName(QStringLiteral("NoteMemo"));
    m_memo->setReadOnly(true);
    // Enabled is separate from read-only: the memo can never be edited, and it is enabled just
    // while a focused vehicle's note is shown.
    m_memo->setEnabled(false);

    auto *notePanel = new QFrame;
    notePanel->setObjectName(QStringLiteral("NotePanel"));
    auto *noteLayout = new QVBoxLayout(notePanel);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(0);
    auto *header = new GizmoHeader(QStringLiteral("Application Notes"));
    header->setObjectName(QStringLiteral("HeaderPanel"));
    noteLayout->addWidget(header);
    noteLayout->addWidget(m_memo);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("Splitter"));
    splitter->addWidget(m_grid);
    splitter->addWidget(notePanel);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 1);

    auto *helpPanel = new QFrame;
    helpPanel->setObjectName(QStringLiteral("HelpPanel"));
    auto *helpLayout = new QHBoxLayout(helpPanel);
    auto *helpImage = new QLabel;
    helpImage->setPixmap(Images32().Pixmap(HelpImage));
    auto *helpText = new QLabel(QStringLiteral(
        "Below are vehicle-specific notes about the selected product. To find if this product fits a vehicle, "
        "select the vehicle using the toolbar at the top of the application."));
    helpText->setObjectName(QStringLiteral("HelpLabel"));
    helpText->setWordWrap(true);
    helpLayout->addWidget(helpImage);
    helpLayout->addWidget(helpText, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(helpPanel);
    layout->addWidget(splitter, 1);
}

void TProductNotesFrame::RefreshNotes()
{
    BusyCursorScope busy;
    TDataAbstractData *data = DataAbstractData();
    if (!data)
        return;
    m_grid->setUpdatesEnabled(false);
    BindGridFields(m_grid, data->SourceOf(data->ProductVehicleNotesTable()),
                   {{QStringLiteral("Make"), QString()},
                    {QStringLiteral("Model"), QString()},
                    {QStringLiteral("Year"), QString()},
                    {QStringLiteral("BodyType"), QStringLiteral("Body Type")},
                    {QStringLiteral("TrimLevel"), QStringLiteral("Trim Level")}},
                   QStringLiteral("TrimLevel"));
    // Connected here and not in the constructor, since a Qt view gets its selection model along
    // with its model. This method runs again on every refresh, and UniqueConnection keeps repeated
    // calls from stacking up connections to the same selection model.
    connect(m_grid->View()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TProductNotesFrame::VehicleViewFocusedRecordChanged, Qt::UniqueConnection);
    m_grid->setUpdatesEnabled(true);
    // Called directly because the binding above can change the rows without a signal reaching the
    // new connection. With an empty table this is what clears the memo.
    VehicleViewFocusedRecordChanged();
    FocusFirstDataRow(m_grid);
}

void TProductNotesFrame::VehicleViewFocusedRecordChanged()
{
    const int row = FocusedSourceRow(m_grid);
    TDataAbstractData *data = DataAbstractData();
    TDADataSource *source = data ? data->SourceOf(data->ProductVehicleNotesTable()) : nullptr;
    const int column = source ? source->ColumnOf(QStringLiteral("ApplicationNotes")) : -1;
    // The order of the tests matters: without a source the column is -1, so the condition is
    // settled before source->rowCount() is reached. The last test covers a focused row that lies
    // beyond the source's present rows.
    if (row < 0 || column < 0 || row >= source->rowCount()) {
        m_memo->clear();
        m_memo->setEnabled(false);
        return;
    }
    m_memo->setEnabled(true);
    m_memo->setPlainText(source->index(row, column).data().toString());
}

} // namespace korv
