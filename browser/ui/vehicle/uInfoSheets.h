#pragma once

// What the attribute and tabular sheets of the information page share: how
// they read the vehicle category tree beyond the node shown, and the two
// report links they print with.

#include "DADataTable.h"
#include "fInfo.h"
#include "widgets/ReportLink.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QTreeView;

namespace korv {

class TkxAttributeCategory;

// Set by the browser's set-up from the vehicle category frame; tests set
// their own.
struct TInfoTreeSeams {
    // The attribute categories of the nodes now selected in the shown
    // node's tree, in tree order.
    std::function<QList<TkxAttributeCategory *>()> SelectedCategories;
    // The content-table bookmark of the shown common-install or tabular
    // node; 0 when none.
    std::function<TDABookmark()> NodeBookmark;
    // The node the selected favourite designates, when one is selected.
    std::function<std::optional<TInfoNode>()> FavoriteNode;
};
TInfoTreeSeams &InfoTreeSeams();

// Prints a two-column tree (headings and value rows) as it is shown: rows
// under a collapsed heading are left out, the caption column has a fixed
// width in screen pixels and the values take the rest of the page.
class TTreeReportLink : public TReportLink {
public:
    explicit TTreeReportLink(const QString &name, QTreeView *tree = nullptr);

    QTreeView *Tree() const;
    int CaptionWidth() const { return m_captionWidth; }
    void SetCaptionWidth(int pixels) { m_captionWidth = pixels; }

protected:
    bool AcceptsComponent(QObject *component) const override;
    int Paginate(QPaintDevice *device, const QSizeF &contentSize) override;
    void PaintContent(QPainter &painter, int index, const QRectF &rect) override;

private:
    struct Line {
        QString Caption;
        QString Value;
        int Level = 0;
        bool Heading = false;
        QColor Color;
    };
    std::vector<Line> m_lines;
    int m_captionWidth = 360;
    int m_linesPerPage = 1;
    double m_lineHeight = 0;
};

// Prints a widget as it paints itself, scaled to the page width, cut into
// pages between its direct children where they fit (a child taller than a
// page is cut where the page ends).
class TContainerReportLink : public TReportLink {
public:
    explicit TContainerReportLink(const QString &name, QWidget *container = nullptr);

    QWidget *Container() const;
    // The children whose tops may start a page; all visible direct
    // children of the container when none are given.
    void SetCutWidgets(const QList<QWidget *> &widgets);

protected:
    bool AcceptsComponent(QObject *component) const override;
    int Paginate(QPaintDevice *device, const QSizeF &contentSize) override;
    void PaintContent(QPainter &painter, int index, const QRectF &rect) override;

private:
    QList<QPointer<QWidget>> m_cutWidgets;
    // Per page the widget rows it shows (widget pixels).
    std::vector<std::pair<int, int>> m_pages;
    double m_scale = 1;
};

} // namespace korv

namespace korv {

// Opens a vehicle picture (an image attribute's value) in the document
// preview: its local copy, downloaded when needed under the busy cursor.
// Nothing happens for an empty name or when no copy could be had.
void PreviewVehiclePicture(const QString &name);

// Registers the attribute and tabular sheets of the information page and
// points their tree seams at the vehicle category frame.
void RegisterAttributeSheets();

} // namespace korv
