#pragma once

// The client rules of the thirteen content tables. Each table's client
// interface derives from the table's typed interface and adds nothing; its
// rules class derives from the typed rules class, so every accessor acts on
// the table's current row as there. The one behaviour of the program's own:
// a document's local checksum is read from its file on disk.
//
// uClientBusinessLogic_Initialize registers the thirteen classes under the
// business-rules ids that TDataAbstractData gives its tables, and must run
// before the data module is made. The program asks a table for its client
// interface (TDADataTable::Supports) and never frees what it gets: the rules
// object belongs to the table.

#include "AccessoryProductsClient_Intf.h"
#include "CommonInstallAttributesClient_Intf.h"
#include "CommonInstallCategoriesClient_Intf.h"
#include "Documents2Client_Intf.h"
#include "HorizontalCategoriesClient_Intf.h"
#include "HorizontalCellsClient_Intf.h"
#include "HorizontalColumnsClient_Intf.h"
#include "HorizontalGroupsClient_Intf.h"
#include "HorizontalRowsClient_Intf.h"
#include "ProductAccessoriesClient_Intf.h"
#include "ProductDocumentsClient_Intf.h"
#include "ProductFeatureValuesClient_Intf.h"
#include "ProductVehicleNotesClient_Intf.h"

namespace korv {

// A client interface over a typed interface, with an id of its own, and its
// rules class over the typed rules class, registered under `rulesId`.
#define KORV_CLIENT_RULES(Interface, Typed, iid, Rules, Parent, rulesId)                                      \
    class Interface : public virtual Typed {                                                                    \
    public:                                                                                                     \
        static constexpr char IID[] = iid;                                                                      \
    };                                                                                                          \
    class Rules : public Parent, public virtual Interface {                                                    \
    public:                                                                                                     \
        static constexpr char BusinessRulesID[] = rulesId;                                                      \
        using Parent::Parent;                                                                                   \
    };

KORV_CLIENT_RULES(IkxCommonInstallCategories, ICommonInstallCategories, "{1A01A864-EDE2-4408-A6DB-B67FFE3D0889}",
                  TkxCommonInstallCategoriesRules, TCommonInstallCategoriesDataTableRules,
                  "{FE211C4E-1755-4C03-9FCF-9506DF32B2F4}")
KORV_CLIENT_RULES(IkxCommonInstallAttributes, ICommonInstallAttributes, "{1401D5B8-F7C0-433E-A64F-59B6363A2147}",
                  TkxCommonInstallAttributesRules, TCommonInstallAttributesDataTableRules,
                  "{DD87D66E-9D0F-4F6C-A5F6-862ECCD0D92F}")
KORV_CLIENT_RULES(IkxHorizontalCategories, IHorizontalCategories, "{CACD933C-2EE4-4C0F-8151-D2829D0B505E}",
                  TkxHorizontalCategoriesRules, THorizontalCategoriesDataTableRules,
                  "{A0F45C96-3266-40A5-9950-C2718A32838E}")
KORV_CLIENT_RULES(IkxHorizontalGroups, IHorizontalGroups, "{EFAA25C5-02DB-4FD9-A566-7A53A6557C83}",
                  TkxHorizontalGroupsRules, THorizontalGroupsDataTableRules, "{7E35EC3E-A2E2-4476-9A3A-F619FD05F9BD}")
KORV_CLIENT_RULES(IkxHorizontalColumns, IHorizontalColumns, "{7CA5C479-BB2D-4455-B97D-D7A55C135127}",
                  TkxHorizontalColumnsRules, THorizontalColumnsDataTableRules, "{7A1AD3B2-39C7-4935-8F08-DDBD4B117219}")
// An id of our own.
KORV_CLIENT_RULES(IkxHorizontalRows, IHorizontalRows, "{78E2672A-85C0-46B9-B2FA-70E573D5835A}",
                  TkxHorizontalRowsRules, THorizontalRowsDataTableRules, "{B8AE629E-7C32-4833-B9DC-4CC41DA390D0}")
KORV_CLIENT_RULES(IkxHorizontalCells, IHorizontalCells, "{CCD0E7E4-641B-4DB8-BEB2-BDBCC045994E}",
                  TkxHorizontalCellsRules, THorizontalCellsDataTableRules, "{FAF5933E-DFE4-471F-83CB-021C0F0BC9BF}")
KORV_CLIENT_RULES(IkxProductAccessories, IProductAccessories, "{3510498E-2236-417F-9878-47AD496037D5}",
                  TkxProductAccessoriesRules, TProductAccessoriesDataTableRules,
                  "{FE3D7655-8A44-45CF-86D8-09D493F5F478}")
KORV_CLIENT_RULES(IkxAccessoryProducts, IAccessoryProducts, "{F8D229B3-2C37-4C8A-892D-C8934A1ABC56}",
                  TkxAccessoryProductsRules, TAccessoryProductsDataTableRules,
                  "{A29E4C59-F14D-4C26-9E24-F25A8A584460}")
KORV_CLIENT_RULES(IkxProductVehicleNotes, IProductVehicleNotes, "{BFDBE141-B30F-4DBB-94CC-432C268C20D9}",
                  TkxProductVehicleNotesRules, TProductVehicleNotesDataTableRules,
                  "{D6BBB9C3-FA9E-4365-B5D4-777AD0EF15C0}")
KORV_CLIENT_RULES(IkxProductFeatureValues, IProductFeatureValues, "{81CA3D8F-18B9-4E2A-829D-902E4CE4AA60}",
                  TkxProductFeatureValuesRules, TProductFeatureValuesDataTableRules,
                  "{68A1A11E-02F6-40DB-A0B4-B9EC4D8C76EC}")

class IkxDocuments : public virtual IDocuments2 {
public:
    static constexpr char IID[] = "{3F85A884-C7B2-4670-9C80-DC067AC07E92}";
};

class TkxDocumentsRules : public TDocuments2DataTableRules, public virtual IkxDocuments {
public:
    static constexpr char BusinessRulesID[] = "{FFABAE2E-629E-4130-A38C-0D721CD09632}";
    using TDocuments2DataTableRules::TDocuments2DataTableRules;

    // The CRC-32 of the file at LocalFilePath, read afresh each time; 0 when
    // the path is empty or names a folder or nothing. The stored field is
    // never consulted (its setter and null flag act on it as ever). Raises
    // FileCRC32's errors for a file that cannot be opened or read.
    qint64 GetLocalChecksumValue() override;
};

KORV_CLIENT_RULES(IkxProductDocuments, IProductDocuments, "{3E802D1F-922B-41BF-A911-ABBB040497DE}",
                  TkxProductDocumentsRules, TProductDocumentsDataTableRules,
                  "{BA9A0347-85E9-445B-97F8-5D751FEE2DEB}")

#undef KORV_CLIENT_RULES

// Registers the thirteen client rules classes, in the order above.
void uClientBusinessLogic_Initialize();

} // namespace korv
