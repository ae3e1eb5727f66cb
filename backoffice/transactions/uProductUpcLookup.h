#pragma once

// The product of a scanned UPC: the scheduling service's map first, then,
// for a code it does not know, the UPC fields of the QuickBooks items, which
// are then sent to the service. Codes found stay in a map for the session.

#include <QString>

#include <map>
#include <memory>

namespace korv {

class ISchedulingPrompts;
class TkxApplicationContext;
class TQBLists;

class TProductUpcLookup {
public:
    // prompts is the owner's, which may change it later.
    TProductUpcLookup(TkxApplicationContext &context, TQBLists &lists, ISchedulingPrompts *const &prompts);
    ~TProductUpcLookup();
    TProductUpcLookup(const TProductUpcLookup &) = delete;
    TProductUpcLookup &operator=(const TProductUpcLookup &) = delete;

    // The ListID of the item, or empty.
    QString FindProductByUpc(const QString &upc);

private:
    void SyncProductUpcs();
    void UploadProductUpcs();

    TkxApplicationContext &m_context;
    TQBLists &m_lists;
    ISchedulingPrompts *const &m_prompts;
    // UPC to ListID.
    std::unique_ptr<std::map<QString, QString>> m_upcMap;
};

} // namespace korv
