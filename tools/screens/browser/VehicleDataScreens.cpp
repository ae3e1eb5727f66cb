// Pictures of the add-favourite and statistics dialogs.

#include "ScreenFolder.h"
#include "VehicleDataFixture.h"

#include "fAddFavorite.h"
#include "fUpdatedData.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace korv::test {
namespace {

using VehicleDataScreens = VehicleDataTest;

// The add-favourite dialog with a name typed in.
TEST_F(VehicleDataScreens, AddFavorite)
{
    const auto module = MakeApplicationData();
    bool saved = false;
    // Queued before AddFavorite, which waits in the dialog; the dialog's event loop then runs
    // this.
    QTimer::singleShot(0, [&saved] {
        TAddFavoriteForm *form = AddFavoriteForm();
        // A failed assertion here leaves only the lambda, and saved stays false for the check at
        // the end.
        ASSERT_NE(form, nullptr);
        form->findChild<QLineEdit *>(u"NameEdit"_s)->setText(u"Mine"_s);
        QTest::qWait(200);
        saved = SaveGrab(form, ScreenFolder() + u"/AddFavoriteForm.png"_s);
        // Cancel closes the dialog, which lets AddFavorite return.
        form->findChild<QPushButton *>(u"CancelButton"_s)->click();
    });
    State().AddFavorite(101, u"2004 Ford F-150 Pickup XLT"_s);
    EXPECT_TRUE(saved);
}

// The statistics dialog charting the service's counts of a quarter.
TEST_F(VehicleDataScreens, UpdatedDataStatistics)
{
    TBrowserState &data = Start();
    // A fixed today keeps the charted quarter the same on every run.
    TUpdatedDataForm::Clock() = [] { return ToDate(QDate(2026, 3, 31)); };
    // A default-constructed QLocale copies the current default, kept here to be put back. US
    // English makes dates and numbers print alike on each machine.
    const QLocale previous;
    QLocale::setDefault(QLocale(u"en_US"_s));
    {
        // The block destroys the form before the locale and clock are reset.
        TUpdatedDataForm form(*data.GetSessionManager());
        form.show();
        QTest::qWait(300);
        EXPECT_TRUE(SaveGrab(form, ScreenFolder() + u"/UpdatedDataForm.png"_s));
    }
    QLocale::setDefault(previous);
    TUpdatedDataForm::Clock() = {};
}

} // namespace
} // namespace korv::test
