/*
 * Runs a real main window against content services held in the same process, and gives tests short
 * ways to open tree nodes and read the resulting grid. The constructor starts the host and stores
 * its address in the registry, so a form created afterwards finds both. Open() and
 * OpenCommonInstall() drive the trees through the inherited m_form, then Attributes() and
 * Tabular() fetch the frames that were filled. Outline() and Row() work on a model alone and need
 * no window.
 */
#pragma once

// The main window against the test services, showing the sample vehicle
// 101 on the information page through the real vehicle category tree, and
// an HTTP host that serves the pictures.

#include "VehiclePagesFixture.h"
#include "PdfText.h"

#include "AccountService.h"
#include "ContentServices.h"
#include "HTTPServiceHost.h"
#include "ROServer.h"
#include "fAttributeInfo.h"
#include "fCategoriesBase.h"
#include "fInfo.h"
#include "fTabularInfo.h"
#include "fVehicleCategories.h"
#include "qelSettings.h"
#include "uBrowserState.h"
#include "uSettingKeys.h"

#include <QStandardItemModel>

#include <optional>

namespace korv::test {

// The services of this process load the grid's showcase set (before any of
// them starts).
inline const bool AttributeGridSampleSet = qputenv("KORV_SAMPLE_EXTRAS", "attributegrid");

class AttributeGridFixture : public VehiclePagesFixture {
protected:
    // Everything here is in place before a test calls CreateForm().
    AttributeGridFixture() : m_host(m_server)
    {
        // The pictures come from the content services over HTTP.
        testsvc::RegisterContentServices(m_server, testsvc::RegisterAccountService(m_server).Accounts());
        m_host.Start();
        TRegistry registry;
        // Both keys go so that headings collapsed by an earlier test, or anything it left under
        // the second key, cannot change this test's rows. A test that creates its form twice keeps
        // what it stored in between, because this runs once per test.
        registry.DeleteKey(TAttributeInfoFrame::CollapsedGroupsKey());
        registry.DeleteKey(QString::fromUtf16(ProgramKey) + QStringLiteral("Rank"));
        registry.OpenKey(QString::fromUtf16(ProgramKey), true);
        // Read after Start(), so the stored address is that of the running host.
        registry.WriteString(QStringLiteral("ContentFileServer"), m_host.BaseURL());
    }
    // A destructor body runs before the members are destroyed, so the host stops while m_server
    // still exists.
    ~AttributeGridFixture() override { m_host.Stop(); }

    // Logs in as another user of the sample shop.
    void UseUser(const char16_t *name, const char16_t *password)
    {
        // Call this before CreateForm(), as the tests do. The password is stored through
        // EncryptString(), not as plain text.
        TRegistry registry;
        registry.OpenKey(QString::fromUtf16(ProgramKey), true);
        registry.WriteString("LastUser", QString::fromUtf16(name));
        registry.WriteString("LastPassword", EncryptString(QString::fromUtf16(password)));
    }

    TVehicleCategoriesFrame *Frame() const
    {
        return qobject_cast<TVehicleCategoriesFrame *>(m_form->VehicleCategoriesFrame());
    }
    // Compares the whole text of column 0, case included, and takes the first match in tree order;
    // null when no item has that text.
    static TCategoryNode *Find(QTreeWidget *tree, const QString &text)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == text)
                return TCategoryNode::Of(*it);
        return nullptr;
    }
    // Shows the vehicle and opens the nodes of the category tree named (all
    // selected, the last one opened).
    TInfoPage *Open(const QStringList &nodes, int vehicleId = 101)
    {
        m_form->SetActiveNavigationGroup(QStringLiteral("VehiclesGroup"));
        // A vehicle already current is not shown again, so a second Open() for it changes only the
        // selection.
        if (BrowserState()->CurrentVehicleId() != vehicleId)
            BrowserState()->ShowVehicle(vehicleId);
        TCategoryTree *tree = Frame()->CategoryTree();
        tree->expandAll();
        // Without this the nodes of an earlier Open() would stay selected beside the new ones.
        tree->ClearSelection();
        TCategoryNode *last = nullptr;
        for (const QString &text : nodes) {
            last = Find(tree, text);
            EXPECT_TRUE(last) << text.toStdString();
            if (last)
                last->setSelected(true);
        }
        // Opened once, after all names are selected, so the page sees the full selection. A name
        // that was not found has failed the test above but does not stop the rest.
        if (last)
            Frame()->OpenNode(last);
        return qobject_cast<TInfoPage *>(m_form->GetActivePage());
    }
    TInfoPage *OpenCommonInstall(const QString &text, int vehicleId = 101)
    {
        m_form->SetActiveNavigationGroup(QStringLiteral("VehiclesGroup"));
        if (BrowserState()->CurrentVehicleId() != vehicleId)
            BrowserState()->ShowVehicle(vehicleId);
        TCategoryNode *node = Find(Frame()->CommonInstallsTree(), text);
        EXPECT_TRUE(node) << text.toStdString();
        if (node) {
            Frame()->CommonInstallsTree()->SelectItem(node);
            Frame()->OpenSelectedCommonInstallNode(node);
        }
        // Null when the active page is of another type, so callers assert on it first.
        return qobject_cast<TInfoPage *>(m_form->GetActivePage());
    }
    // Looks the page up on each call, so no pointer survives a form that was reset and created
    // again. Null when there is no information page.
    TAttributeInfoFrame *Attributes() const
    {
        auto *page = qobject_cast<TInfoPage *>(m_form->FindPage(&TInfoPage::staticMetaObject));
        return page ? static_cast<TAttributeInfoFrame *>(page->Frame(TInfoPage::AttributesTab)) : nullptr;
    }
    TTabularInfoFrame *Tabular() const
    {
        auto *page = qobject_cast<TInfoPage *>(m_form->FindPage(&TInfoPage::staticMetaObject));
        return page ? static_cast<TTabularInfoFrame *>(page->Frame(TInfoPage::TabularTab)) : nullptr;
    }

    // The grid's rows as "caption" or "caption=value", nested in brackets.
    static QString Outline(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
    {
        // Calls itself for the rows below each caption: a heading "Measurements" over a row "Door
        // count" with the value 4 gives "Measurements(Door count=4)".
        QStringList parts;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex caption = model->index(row, 0, parent);
            QString part = caption.data().toString();
            const QModelIndex value = model->index(row, 1, parent);
            // Headings get no "=", while a value row with an empty value still reads "caption=".
            if (!caption.data(TAttributeInfoFrame::HeadingRole).toBool())
                part += u'=' + value.data(TAttributeInfoFrame::ValueTextRole).toString();
            const QString below = Outline(model, caption);
            parts << (below.isEmpty() ? part : part + u'(' + below + u')');
        }
        return parts.join(QStringLiteral(", "));
    }
    // The first row of that caption, depth first.
    static QModelIndex Row(const QAbstractItemModel *model, const QString &caption,
                           const QModelIndex &parent = QModelIndex())
    {
        // A row is compared before the rows below it, and these before its next sibling, so of two
        // equal captions the upper one wins. An invalid index means there is none.
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data().toString() == caption)
                return index;
            if (const QModelIndex below = Row(model, caption, index); below.isValid())
                return below;
        }
        return QModelIndex();
    }

    // The host is built on the server, so the server must be declared first: members are
    // constructed in this order and destroyed in reverse.
    TROServer m_server;
    testsvc::THTTPServiceHost m_host;
};

} // namespace korv::test
