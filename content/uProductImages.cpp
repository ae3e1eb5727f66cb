/*
 * Keeps local copies of a product's documents in step with the server. The paths are stored in the
 * details table first, then copied into plain rows, and a fetch works from such a row alone. The
 * two table walks move only the documents cursor, so they rely on the details table following it
 * to the matching record.
 */
#include "uProductImages.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "FileCRC32.h"
#include "SafePath.h"
#include "kxDocuments_Intf.h"
#include "kxServiceCall.h"
#include "uClientBusinessLogic.h"

namespace korv {

namespace {

QString Named(const TProductImageRow &row)
{
    return QStringLiteral("The document %1 (\"%2\")").arg(row.DocumentId).arg(row.DocumentName);
}

} // namespace

QString ProductImageLocalPath(const QString &dataFolder, qint32 documentId, const QString &fileName)
{
    // No separator is added after dataFolder, so it must already end in one. Naming the file by id
    // keeps two documents with the same file name apart: "D:/Data/" and 42 give "D:/Data/Product
    // Images/42" plus the extension.
    return dataFolder + QStringLiteral("Product Images/") + QString::number(documentId) + SafeExtension(fileName);
}

void SetProductImagePaths(IkxProductDocuments &documents, IkxDocuments &details, const QString &dataFolder)
{
    for (documents.First(); !documents.GetEOF(); documents.Next()) {
        details.Edit();
        details.SetLocalFilePathValue(
            ProductImageLocalPath(dataFolder, details.GetDocumentIdValue(), details.GetFileNameValue()));
        details.Post();
    }
}

std::vector<TProductImageRow> ReadProductImageRows(IkxProductDocuments &documents, IkxDocuments &details)
{
    std::vector<TProductImageRow> rows;
    for (documents.First(); !documents.GetEOF(); documents.Next()) {
        TProductImageRow row;
        row.DocumentId = documents.GetDocumentIdValue();
        row.Order = documents.GetOrderValue();
        row.DocumentName = details.GetDocumentNameValue();
        row.CreateDate = details.GetCreateDateValue();
        row.UpdateDate = details.GetUpdateDateValue();
        row.CreatedBy = details.GetCreatedByValue();
        row.UpdatedBy = details.GetUpdatedByValue();
        row.FileName = details.GetFileNameValue();
        row.LocalFilePath = details.GetLocalFilePathValue();
        row.FileChecksum = details.GetFileChecksumValue();
        row.LocalChecksum = details.GetLocalChecksumValue();
        rows.push_back(std::move(row));
    }
    return rows;
}

bool FetchProductImage(TkxSessionManager &session, TProductImageRow &row)
{
    if (row.FileChecksum <= 0 || row.FileChecksum == row.LocalChecksum)
        return false;
    std::unique_ptr<TROBinaryMemoryStream> document;
    bool found = false;
    {
        TkxServiceCall<CokxDocumentServices> call(session);
        found = call->GetDocumentById(call.SessionId(), row.DocumentId, document);
    }
    if (!found || !document)
        throw Exception(Named(row) + QStringLiteral(" could not be fetched: the server has no file for it."));
    // A damaged transfer must not pass for the current copy.
    const quint32 received = BytesCRC32(document->Bytes());
    // Compared as 64-bit values, because a CRC-32 can exceed the signed 32-bit range; 4000000000
    // stays positive here.
    if (qint64(received) != row.FileChecksum) {
        throw Exception(Named(row)
                        + QStringLiteral(" arrived damaged (checksum %1, expected %2) and was not saved.")
                              .arg(received)
                              .arg(row.FileChecksum));
    }
    QString error;
    // Passing both texts to one arg call keeps a percent sequence in the path from being taken as
    // the place for the error.
    if (!WriteFileAtomically(row.LocalFilePath, document->Bytes(), &error))
        throw Exception(Named(row) + QStringLiteral(" could not be saved to \"%1\": %2").arg(row.LocalFilePath, error));
    // Read back from disk, so a second fetch of this row returns false once the saved file
    // matches.
    row.LocalChecksum = qint64(FileCRC32(row.LocalFilePath));
    return true;
}

} // namespace korv
