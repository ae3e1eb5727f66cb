// Pictures of the options dialog's product page.

#include "ProductOptionsFixture.h"
#include "ScreenFolder.h"

#include "uApplicationDataSeams.h"

#include <QTest>

namespace korv::test {
namespace {

// The data module checks for the internet as it starts, before the
// fixture's login; the tests' program passes the check for all its tests,
// this one for these cases only.
struct PassedInternetCheck {
    PassedInternetCheck() { ApplicationDataSeams().CheckInternetConnection = [] { return true; }; }
    ~PassedInternetCheck() { ApplicationDataSeams().CheckInternetConnection = {}; }
};

class ProductOptionsScreens : PassedInternetCheck, public ProductOptionsTest {};

// The dialog on its product page: the manufacturers in rank order, one
// hidden.
TEST_F(ProductOptionsScreens, ProductPage)
{
    TOptionsForm form;
    ASSERT_NE(OpenPage(form), nullptr);
    form.show();
    QTest::qWait(300);
    EXPECT_TRUE(SaveGrab(form, ScreenFolder() + u"/ProductOptions.png"_s));
}

} // namespace
} // namespace korv::test
