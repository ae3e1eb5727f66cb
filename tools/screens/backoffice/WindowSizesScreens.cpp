// Pictures of every back-office window that offers the customer drop-down,
// the drop-down open, and of the charge dialog, as the screen shows them.

#include "WindowSizesFixture.h"
#include "ScreenFolder.h"

namespace {

using WindowSizesScreens = WindowSizesTest;

// Opens each listed window in turn with its customer drop-down showing, then the charge dialog,
// and saves the whole screen each time.
TEST_F(WindowSizesScreens, CustomerDropDowns)
{
    const QString folder = ScreenFolder();
    const QString screen = u"%1x%2"_s.arg(QGuiApplication::primaryScreen()->size().width())
                               .arg(QGuiApplication::primaryScreen()->size().height());
    // The screen's size is part of each name, as in charge-dialog-1920x1080.png.
    const auto save = [&](const QString &name) {
        QTest::qWait(400);
        SaveScreenGrab(folder + u'/' + name + u'-' + screen + u".png"_s);
    };
    for (const auto &entry : CustomerDropDownWindows()) {
        std::unique_ptr<QWidget> window = entry.second();
        window->show();
        QTest::qWait(300);
        for (TDropDownEdit *edit : window->findChildren<TDropDownEdit *>()) {
            // An edit may have no pop-up, so the pointer is tested before its name is read.
            if (edit->PopupWidget() && edit->PopupWidget()->objectName() == u"CustomerSelect"_s) {
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_A);
                edit->ShowPopup();
            }
        }
        // Lower case with hyphens for spaces: a window listed as "Sales Order" would be saved as
        // sales-order.
        save(QString::fromLatin1(entry.first).toLower().replace(u' ', u'-'));
        // Pop-ups are hidden before their window closes, so none is left over the next picture.
        for (TDropDownEdit *edit : window->findChildren<TDropDownEdit *>())
            edit->HidePopup();
        window->close();
    }
    TChargeCardForm charge(nullptr);
    charge.show();
    save(u"charge-dialog"_s);
}

} // namespace
