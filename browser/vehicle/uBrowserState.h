#pragma once

// The browser's domain state: the vehicle shown and the one selected with
// their values, the structures and their cache, the product, document and
// forum trees, the favourite and recent vehicles. One instance, made by the
// data module with the factory RegisterBrowserState puts in place and held
// by the application context; pages reach it through BrowserState(). What it
// must show goes through its prompts, which the browser's widgets give it.

#include "OwnedList.h"
#include "uVehicleState.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace korv {

class TXObject;
class TkxApplicationContext;
class TkxAttribute;
class TkxAttributeStructure;
class TkxAttributeType;
class TkxDocumentCategoryList;
class TkxForumStructure;
class TkxManufacturerList;
class TkxMessageDispatcher;
class TkxProduct;
class TkxProductCategoryList;
class TkxSessionManager;
class TkxThread;
class TkxTopic;
class TkxTopicSearchResults;
class TkxVehicleFavoriteList;
class TqelHistory;
class TqelSettings;
class kxAttributeValueArray;
class kxDocument6Array;
class kxForumTopicArray;
class kxIntegerIntegerArrayArray;
class kxProduct6Array;
class kxVehicle2;

// The measurement units of attribute types: lengths in inches and feet, and
// the weight type of the content data in pounds.
inline constexpr int InchesAttributeTypeId = 41;
inline constexpr int FeetAttributeTypeId = 42;
inline constexpr int PoundsAttributeTypeId = 43;

// The structure cache's names: the file "<name>.xml" in the "Structure"
// folder, the settings "<name>Crc" and "<name>Date".
inline constexpr char16_t AttributeStructureName[] = u"AttributeStructure";
inline constexpr char16_t DocumentStructureName[] = u"DocumentStructure";
inline constexpr char16_t ProductStructureName[] = u"ProductStructure2";

// What the vehicle state shows; without prompts nothing is shown and no
// favourite is named.
class IBrowserStatePrompts {
public:
    virtual ~IBrowserStatePrompts() = default;
    // Desktop alert "Error Loading Structure from Cache" with the text.
    virtual void CachedStructureError(const QString &text) = 0;
    virtual void Information(const QString &text) = 0;
    virtual void Warning(const QString &text) = 0;
    // The add-favourite dialog with the proposed name: the name given, or
    // nothing when cancelled.
    virtual std::optional<QString> AskFavoriteName(const QString &proposed) = 0;
    // A vehicle was shown: the navigation bar turns to the vehicles.
    virtual void VehicleShown() = 0;
};

// The answer to a vehicle asked for that the service does not know.
inline constexpr char16_t VehicleNotFoundText[] = u"The specified vehicle was not found.";

class TBrowserState : public IVehicleState {
    Q_OBJECT

public:
    TBrowserState(TkxApplicationContext &context, TkxManufacturerList &manufacturers);
    ~TBrowserState() override;
    TBrowserState(const TBrowserState &) = delete;
    TBrowserState &operator=(const TBrowserState &) = delete;

    void SetPrompts(IBrowserStatePrompts *prompts) { m_prompts = prompts; }

    TkxApplicationContext &Context() const { return m_context; }
    // The context's parts the browser's pages read beside the state.
    TkxSessionManager *GetSessionManager() const;
    TqelSettings *GetSettings() const;
    TqelSettings *GetRankSettings() const;
    TqelHistory *GetHistory() const;
    TkxMessageDispatcher *GetMessageDispatcher() const;

    // The client-side models, made on first use with the session manager.
    // Made with one root category, "Vehicle Information".
    TkxAttributeStructure *GetAttributeStructure();
    // Made with one root category, "Documents" (id 0).
    TkxDocumentCategoryList *GetDocumentCategories();
    // The product manufacturers: those of the vehicles shown until a page
    // loads the whole list (the data module's, shared with the options).
    TkxManufacturerList *GetManufacturers() const { return &m_manufacturers; }
    // The product category tree: one root "Products", its levels below
    // filled by LoadStructures (cached as "ProductStructure2").
    TkxProductCategoryList *GetProductCategories();
    // Copies of the products delivered for the current vehicle, in the
    // order of the values answer.
    const TOwnedList<TkxProduct> &VehicleProducts() const { return m_vehicleProducts; }
    TkxForumStructure *GetForumStructure();
    // The forum topics of the current vehicle (and of searches).
    TkxTopicSearchResults *GetTopicSearchResults();
    // Both made with VehicleID -1.
    kxVehicle2 *GetCurrentVehicle() override;
    kxVehicle2 *GetSelectedVehicle() override;
    // Product category id -> manufacturer ids: over the whole catalogue
    // (filled by LoadStructures) and among the current vehicle's products
    // (filled by LoadVehicleValues), each also of non-universal products.
    kxIntegerIntegerArrayArray *GetCategoryManufacturers();
    kxIntegerIntegerArrayArray *GetCategoryNonUniversalManufacturers();
    kxIntegerIntegerArrayArray *GetVehicleCategoryManufacturers();
    kxIntegerIntegerArrayArray *GetVehicleCategoryNonUniversalManufacturers();

    // --- Structures and vehicle values ---------------------------------
    // The three category trees and the two catalogue-wide manufacturer
    // maps, once per run: each tree from its file in the structure cache
    // while the file matches its stored checksum and the login's structure
    // date is not later than the stored one, else from the server (and
    // written to the cache). The trees shown are pruned of categories
    // without documents or products; the files keep them whole. Service
    // errors pass on and the next call tries again.
    void LoadStructures();
    bool StructuresLoaded() const { return m_structuresLoaded; }
    // Reads `object` from the cache file of `name`: false without MSXML, a
    // file, a matching checksum, or on an error (then desktop alert 9).
    bool LoadCachedStructure(TXObject *object, const QString &name);
    // Writes the file atomically, then its checksum setting.
    void SaveCachedStructure(TXObject *object, const QString &name);
    // The values, documents, products, manufacturer maps and forum topics
    // of the vehicle, once (until ShowVehicle shows another one). Service
    // errors pass on with nothing marked loaded.
    void LoadVehicleValues(int vehicleId);
    bool ValuesLoaded() const { return m_valuesLoaded; }
    // Rewrites the texts of values of the measuring attribute types: the
    // inch signs dropped, " X " between dimensions, the unit appended; with
    // "Metric" on, converted to millimetres, decimetres or kilograms (a text
    // that does not convert whole stays, without unit).
    void ApplyMeasureUnits(kxAttributeValueArray *values);
    // Converts every number of a text of numbers separated by single
    // blanks, "X" or "x" with `factor`, in the user's number format; false
    // (and the text unchanged) when any part is no number or reads -1.
    static bool ConvertMeasureText(QString &text, double factor);
    TkxAttributeType *FindAttributeType(int attributeTypeId);
    // The text shown for an attribute: the local value, else the value,
    // else the attribute's or its type's default; "Click to view image" for
    // images, empty for a "No" of Boolean and Locale types.
    QString GetAttributeDisplayText(const TkxAttribute *attribute);
    // Stores an edited value for the current vehicle: the shared value with
    // CanEdit, else the local one with CanLocal (typing the shared value
    // back clears the local one). A refusal of the service raises
    // korv::Exception naming the attribute and changes neither value.
    void SetAttributeValue(TkxAttribute *attribute, const QString &text);
    // The service calls behind it; false when the service refused.
    bool SaveAttributeValue(int vehicleId, int attributeId, const QString &value);
    bool SaveLocalAttributeValue(int vehicleId, int attributeId, const QString &value);
    // "<year> <make> <model> <body type>[ <trim>]", asked of the service
    // (empty when it has no such vehicle).
    QString GetVehicleDescription(int vehicleId);
    // The setting "UniversalProducts".
    bool ShowUniversalProducts();
    // Drops "[<make> <model> <year>] " and "[<year> <make> <model>] " from
    // the current vehicle's topic subjects and makes them the topic search
    // results.
    void LoadVehicleTopics(kxForumTopicArray *topics);
    // Removes `prefix` (without regard to case) and the character after it
    // when the subject is longer than that.
    static QString RemoveSubjectPrefix(const QString &subject, const QString &prefix);

    // --- Showing a vehicle, history, recent vehicles, favourites -------
    // The one road to showing a vehicle: loads its values when it is
    // another vehicle or its values are not loaded (so a failed load is
    // tried again), tells every view (dispatcher code 10 with the selected
    // vehicle), records it in the history and the recent vehicles. Service
    // errors pass on.
    void ShowVehicle(int vehicleId) override;
    // "The specified vehicle was not found." when the service knows none.
    void ShowCompanyVehicle(int companyId, int vehicleNumber) override;
    // The same answer for an id the service knows no vehicle by; the vehicle
    // shown stays.
    void ShowRequestedVehicle(int vehicleId) override;
    int CurrentVehicleId() const override { return m_currentVehicleId; }
    // A new history entry unless the current one is this vehicle (then -1);
    // the description moves to the end of the recent vehicles.
    int AddToHistory(int vehicleId, const QString &description);
    const QList<TRecentVehicle> &RecentVehicles() const override { return m_recentVehicles; }
    // "Software\Quellton, Inc.\KORV\RecentVehicles\": one string value
    // per vehicle, named by its id. A value whose name is no decimal number
    // is skipped. The save replaces the key in one registry batch.
    void LoadRecentVehicles() override;
    void SaveRecentVehicles() override;
    // Loaded from "Software\Quellton, Inc.\KORV\Favorites\" on creation.
    TkxVehicleFavoriteList *GetVehicleFavorites() override;
    // Adds a favourite for the vehicle, named in the add-favourite dialog
    // (proposed: `name`, made unique among the favourites); for a vehicle
    // that already is one, says so with its caption. True when one was added.
    bool AddFavorite(int vehicleId, const QString &name) override;
    // The current vehicle's title, " (RIGHT HAND DRIVE)" appended for one.
    QString GetVehicleTitle();
    bool HideBlankValues() const { return m_hideBlankValues; }
    void SetHideBlankValues(bool hide);
    // True when the text occurs (without regard to case) in the topic's
    // subject or, with a post, in the post's subject or body.
    static bool TopicMatchesText(const TkxTopic *topic, const TkxThread *post, const QString &text);
    void ResetDocumentVehicleIds();
    void ResetProductVehicleIds();

private:
    void SaveStructureCache(TXObject *object, const QString &name);
    bool LoadStructureCache(TXObject *object, const QString &name);
    void MergeVehicleDocuments(kxDocument6Array *documents);
    double ServerStructureDate(const QString &name);
    void MergeVehicleProducts(kxProduct6Array *products);

    TkxApplicationContext &m_context;
    TkxManufacturerList &m_manufacturers;
    IBrowserStatePrompts *m_prompts = nullptr;
    std::unique_ptr<TkxAttributeStructure> m_attributeStructure;
    std::unique_ptr<TkxDocumentCategoryList> m_documentCategories;
    std::unique_ptr<TkxVehicleFavoriteList> m_vehicleFavorites;
    std::unique_ptr<TkxProductCategoryList> m_productCategories;
    TOwnedList<TkxProduct> m_vehicleProducts;
    std::unique_ptr<TkxForumStructure> m_forumStructure;
    std::unique_ptr<TkxTopicSearchResults> m_topicSearchResults;
    std::unique_ptr<kxVehicle2> m_currentVehicle;
    std::unique_ptr<kxVehicle2> m_selectedVehicle;
    std::unique_ptr<kxIntegerIntegerArrayArray> m_categoryManufacturers;
    std::unique_ptr<kxIntegerIntegerArrayArray> m_vehicleCategoryManufacturers;
    std::unique_ptr<kxIntegerIntegerArrayArray> m_categoryNonUniversalManufacturers;
    std::unique_ptr<kxIntegerIntegerArrayArray> m_vehicleCategoryNonUniversalManufacturers;
    bool m_structuresLoaded = false;
    bool m_valuesLoaded = false;
    bool m_hideBlankValues = true;
    int m_currentVehicleId = -1;
    QList<TRecentVehicle> m_recentVehicles;
};

// Makes the data module create a TBrowserState with these prompts.
void RegisterBrowserState(IBrowserStatePrompts *prompts);

// The application context's browser state, or null without one.
TBrowserState *BrowserState(TkxApplicationContext *context);
TBrowserState *BrowserState();

} // namespace korv
