#pragma once

// The steps of the product images view that work on the product tables:
// each document's local path, the rows of its grid, and the fetch of a
// document whose local copy is missing or stale.

#include "DateTime.h"

#include <QString>

#include <vector>

namespace korv {

class IkxDocuments;
class IkxProductDocuments;
class TkxSessionManager;

// "<data folder>Product Images/<document id><extension of fileName>"; an
// extension that is not plain (SafeExtension) is left out, so a server's
// file name never adds folders.
QString ProductImageLocalPath(const QString &dataFolder, qint32 documentId, const QString &fileName);

// For each ProductDocuments row, sets LocalFilePath of its Documents2 row
// (edit, set, post). The documents end up past their last row.
void SetProductImagePaths(IkxProductDocuments &documents, IkxDocuments &details, const QString &dataFolder);

// One row of the images grid.
struct TProductImageRow {
    qint32 DocumentId = 0;
    qint32 Order = 0;
    QString DocumentName;
    TDateTime CreateDate = 0;
    TDateTime UpdateDate = 0;
    QString CreatedBy;
    QString UpdatedBy;
    QString FileName;
    QString LocalFilePath;
    qint64 FileChecksum = 0;
    // The CRC-32 of the local copy, 0 when there is none.
    qint64 LocalChecksum = 0;
};

// One row per ProductDocuments row from the first, with its Documents2
// record; the local checksums come from the files on disk.
std::vector<TProductImageRow> ReadProductImageRows(IkxProductDocuments &documents, IkxDocuments &details);

// When the row's FileChecksum is above 0 and differs from its local
// checksum: fetches the document (GetDocumentById), writes it atomically to
// LocalFilePath (folders created) and sets the row's local checksum from
// the saved file; true then. False when the copy is current or there is no
// checksum to compare with. A document the server does not give, or whose
// bytes do not have FileChecksum as their CRC-32, raises an error naming it
// and leaves any earlier copy in place.
bool FetchProductImage(TkxSessionManager &session, TProductImageRow &row);

} // namespace korv
