#pragma once

#include "uProductImages.h"

#include <QFrame>

#include <vector>

class QLabel;
class QSplitter;
class QStandardItemModel;

namespace korv {

class DataGrid;

// The "Images" tab: the product's documents with their local copies and
// checksums, and a preview of the focused one, fetched when its copy is
// missing or stale.
class TProductImagesFrame : public QFrame {
    Q_OBJECT

public:
    explicit TProductImagesFrame(QWidget *parent = nullptr);

    // Rows from the product documents table (which holds the product loaded
    // last), their local paths set in the documents' detail table.
    void RefreshImages();
    // Empties the grid and the preview.
    void Clear();
    DataGrid *DocumentsView() const { return m_grid; }
    QLabel *PreviewImage32() const { return m_preview; }
    const std::vector<TProductImageRow> &Rows() const { return m_rows; }

private:
    void DocumentsViewFocusedRecordChanged();
    void ShowPreview(int row);
    void WriteRow(int row);

    DataGrid *m_grid;
    QStandardItemModel *m_model;
    QSplitter *m_splitter;
    QLabel *m_preview;
    std::vector<TProductImageRow> m_rows;
};

} // namespace korv
