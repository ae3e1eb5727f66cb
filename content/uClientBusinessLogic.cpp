/*
 * Computes a document's checksum from its file on disk and registers the client rules classes
 * under their ids.
 */
#include "uClientBusinessLogic.h"

#include "FileCRC32.h"

#include <QFileInfo>

namespace korv {

// The unsigned CRC is widened to 64 bits, so values above 2147483647 stay positive.
qint64 TkxDocumentsRules::GetLocalChecksumValue()
{
    const QString path = GetLocalFilePathValue();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return 0;
    return qint64(FileCRC32(path));
}

namespace {

template <class... Rules>
void Register()
{
    (RegisterDataTableRules<Rules>(QString::fromLatin1(Rules::BusinessRulesID)), ...);
}

} // namespace

void uClientBusinessLogic_Initialize()
{
    Register<TkxCommonInstallCategoriesRules, TkxCommonInstallAttributesRules, TkxHorizontalCategoriesRules,
             TkxHorizontalGroupsRules, TkxHorizontalColumnsRules, TkxHorizontalRowsRules, TkxHorizontalCellsRules,
             TkxProductAccessoriesRules, TkxAccessoryProductsRules, TkxProductVehicleNotesRules,
             TkxProductFeatureValuesRules, TkxDocumentsRules, TkxProductDocumentsRules>();
}

} // namespace korv
