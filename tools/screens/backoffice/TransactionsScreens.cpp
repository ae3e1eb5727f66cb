// Pictures of the transactions page and its column chooser.

#include "TransactionsFixture.h"
#include "ScreenFolder.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace {

using TransactionsScreens = TransactionsTest;

TEST_F(TransactionsScreens, Page)
{
    const QString folder = ScreenFolder();
    m_page->PopulateFromSearchCriteria(Criteria(QString(), QDate(2010, 5, 1), QDate(2010, 9, 30)));
    m_page->resize(900, 520);
    m_page->show();
    QTest::qWait(300);
    SaveGrab(m_page, folder + u"/transactions-page.png"_s);

    // The column chooser of all the columns, as the screen shows it.
    DataGrid *grid = m_page->InvoiceGrid();
    QHeaderView *header = grid->View()->horizontalHeader();
    std::unique_ptr<QMenu> chooser(grid->CreateHeaderMenu(Page::TotalColumn));
    chooser->popup(header->mapToGlobal(QPoint(header->sectionViewportPosition(Page::TotalColumn), 20)));
    QTest::qWait(400);
    SaveScreenGrab(folder + u"/transactions-chooser.png"_s);
}

} // namespace
