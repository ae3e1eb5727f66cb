#pragma once

#include "fTransactionSelect.h"
#include "uPaymentSearch.h"

#include <functional>

namespace korv {

class TPaymentsPage;

// "Browse Payments" in the "Payments" group: the criteria whose Find fills
// the payments page.
class TPaymentSelectFrame : public TSearchCriteriaFrame {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TPaymentSelectFrame(QWidget *owner);

    TPaymentSearchCriteria Criteria() const;
    void FindActionExecute() override;

    // The page Find fills, opened when needed; by default the main window's.
    using TPageProvider = std::function<TPaymentsPage *()>;
    static void SetPageProvider(TPageProvider provider);

protected:
    void OpenResultsPage() override;
};

} // namespace korv
