#pragma once

#include "widgets/ReportLink.h"

namespace korv {

// Prints a chart view's chart on one page, drawn by the chart's own scene
// into the content rectangle (as vectors on printers and PDF files), its
// proportions taken from the page.
class TChartReportLink : public TReportLink {
public:
    explicit TChartReportLink(const QString &name, QObject *chartView = nullptr);

protected:
    bool AcceptsComponent(QObject *component) const override;
    int Paginate(QPaintDevice *device, const QSizeF &contentSize) override;
    void PaintContent(QPainter &painter, int index, const QRectF &rect) override;
};

} // namespace korv
