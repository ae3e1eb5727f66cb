/*
 * Lists a product's documents in a grid and previews the focused one beside it. RefreshImages sets
 * the local paths, reads the rows into m_rows and copies them into the item model. A change of
 * focus then leads through DocumentsViewFocusedRecordChanged to ShowPreview, which may fetch the
 * picture and rewrite its checksum cell. m_rows and the model share one index, so row n of the one
 * must describe row n of the other.
 */
#include "fProductImages.h"

#include "GridViewDefaults.h"
#include "dmDataAbstract.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"
#include "uBoundGrid.h"
#include "uDataFolders.h"
#include "uGridViews.h"
#include "UserFile.h"
#include "widgets/DataGrid.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>

namespace korv {

namespace {

// The order must match both the header labels in the constructor and the values array in WriteRow.
// ColumnCount sizes the model and that array, so it has to stay last.
enum Column {
    DocumentIdColumn,
    DocumentNameColumn,
    CreateDateColumn,
    UpdateDateColumn,
    CreatedByColumn,
    UpdatedByColumn,
    LocalFilePathColumn,
    OrderColumn,
    FileNameColumn,
    LocalChecksumColumn,
    RemoteChecksumColumn,
    ColumnCount
};

// Zero counts as no date: it yields an invalid QVariant, which leaves the cell blank instead of
// showing a date for the number 0.
QVariant DateCell(TDateTime value)
{
    return value == 0 ? QVariant() : QVariant(FromDateTime(value));
}

} // namespace

TProductImagesFrame::TProductImagesFrame(QWidget *parent)
    : QFrame(parent), m_grid(new DataGrid), m_model(new QStandardItemModel(0, ColumnCount, this)),
      m_splitter(new QSplitter(Qt::Horizontal, this)), m_preview(new QLabel)
{
    setObjectName(QStringLiteral("ProductImagesFrame"));
    m_grid->setObjectName(QStringLiteral("DocumentsView"));
    m_model->setHorizontalHeaderLabels({QStringLiteral("Document Id"), QStringLiteral("Document Name"),
                                        QStringLiteral("Create Date"), QStringLiteral("Date Modified"),
                                        QStringLiteral("Created By"), QStringLiteral("Updated By"),
                                        QStringLiteral("Local File Path"), QStringLiteral("Order"),
                                        QStringLiteral("File Name"), QStringLiteral("Local Checksum"),
                                        QStringLiteral("Remote Checksum")});
    m_grid->SetModel(m_model);
    ApplyGridViewDefaults(m_grid, false);
    // Connected after SetModel, because a Qt view has no selection model until it has a model.
    connect(m_grid->View()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TProductImagesFrame::DocumentsViewFocusedRecordChanged);
    m_preview->setObjectName(QStringLiteral("PreviewImage32"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumWidth(120);
    m_splitter->setObjectName(QStringLiteral("PreviewSplitter"));
    m_splitter->addWidget(m_grid);
    m_splitter->addWidget(m_preview);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    m_preview->hide();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
}

void TProductImagesFrame::Clear()
{
    // The rows go before the model shrinks, so a focus change raised by the removal finds m_rows
    // empty and ShowPreview takes its out-of-range branch.
    m_rows.clear();
    m_model->setRowCount(0);
    m_preview->clear();
    m_preview->hide();
}

void TProductImagesFrame::RefreshImages()
{
    BusyCursorScope busy;
    TDataAbstractData *data = DataAbstractData();
    if (!data)
        return;
    IkxProductDocuments *documents = data->GetProductDocuments();
    IkxDocuments *details = data->GetProductDocumentDetails();
    m_grid->setUpdatesEnabled(false);
    Clear();
    // Runs before the rows are read, so that they pick up the local paths it sets.
    SetProductImagePaths(*documents, *details, DataFolder());
    m_rows = ReadProductImageRows(*documents, *details);
    m_model->setRowCount(int(m_rows.size()));
    for (int row = 0; row < int(m_rows.size()); ++row)
        WriteRow(row);
    m_grid->setUpdatesEnabled(true);
    // Comes last: the focus change can run ShowPreview, which needs the row in m_rows and its
    // checksum item in the model.
    FocusFirstDataRow(m_grid);
}

void TProductImagesFrame::WriteRow(int row)
{
    const TProductImageRow &image = m_rows[size_t(row)];
    const QVariant values[ColumnCount] = {image.DocumentId, image.DocumentName,  DateCell(image.CreateDate),
                                          DateCell(image.UpdateDate), image.CreatedBy, image.UpdatedBy,
                                          image.LocalFilePath, image.Order, image.FileName,
                                          image.LocalChecksum, image.FileChecksum};
    for (int column = 0; column < ColumnCount; ++column) {
        auto *item = new QStandardItem;
        // The value goes in as a QVariant, so a number stays a number in the model and is not
        // turned into text.
        item->setData(values[column], Qt::DisplayRole);
        item->setEditable(false);
        m_model->setItem(row, column, item);
    }
}

void TProductImagesFrame::DocumentsViewFocusedRecordChanged()
{
    ShowPreview(FocusedSourceRow(m_grid));
}

// Clears the label first, so that no earlier picture survives a row without one; a row outside
// m_rows, such as -1 for no focus, hides it. A picture over 480 pixels on either side is shrunk to
// fit: 960 by 600 becomes 480 by 300, while a smaller one keeps its size.
void TProductImagesFrame::ShowPreview(int row)
{
    BusyCursorScope busy;
    m_preview->clear();
    if (row < 0 || row >= int(m_rows.size())) {
        m_preview->hide();
        return;
    }
    TProductImageRow &image = m_rows[size_t(row)];
    if (IApplicationServices *data = ApplicationServices()) {
        // The image is a reference into m_rows, so what the fetch changes stays there; the grid's
        // cell is a copy and has to be written separately.
        if (FetchProductImage(*data->GetSessionManager(), image))
            m_model->item(row, LocalChecksumColumn)->setData(image.LocalChecksum, Qt::DisplayRole);
    }
    QImage picture;
    // A cached picture: only a regular file is read.
    if (QFile file; OpenUserFile(file, image.LocalFilePath))
        picture = QImageReader(&file).read();
    // A file that does not open and one that does not decode both leave the picture null and end
    // here.
    if (picture.isNull()) {
        m_preview->hide();
        return;
    }
    // Nearest-neighbour scaling, as the picture's own pixels.
    m_preview->setPixmap(QPixmap::fromImage(picture.width() > 480 || picture.height() > 480
                                                ? picture.scaled(480, 480, Qt::KeepAspectRatio,
                                                                 Qt::FastTransformation)
                                                : picture));
    m_preview->show();
}

} // namespace korv
