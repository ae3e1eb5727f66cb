#include "uChartReportLink.h"

#include "widgets/PrintingSystem.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>

namespace korv {

namespace {
// The width the chart is laid out at for printing, in scene units; its
// fonts keep their size relative to it.
constexpr double PrintedChartWidth = 960;
} // namespace

TChartReportLink::TChartReportLink(const QString &name, QObject *chartView) : TReportLink(name)
{
    SetComponent(chartView);
}

bool TChartReportLink::AcceptsComponent(QObject *component) const
{
    return qobject_cast<QChartView *>(component) != nullptr;
}

int TChartReportLink::Paginate(QPaintDevice *, const QSizeF &)
{
    const auto *view = qobject_cast<QChartView *>(Component());
    if (!view || !view->chart())
        throw EPrintingError(QStringLiteral("The report \"%1\" has no chart to print.").arg(Name()));
    return 1;
}

void TChartReportLink::PaintContent(QPainter &painter, int, const QRectF &rect)
{
    auto *view = qobject_cast<QChartView *>(Component());
    if (!view || !view->chart() || rect.isEmpty())
        return;
    QChart *chart = view->chart();
    // Lay the chart out in the page's proportions, paint it, and give the
    // view back its own geometry.
    const QRectF shown = chart->geometry();
    const QRectF printed(0, 0, PrintedChartWidth, PrintedChartWidth * rect.height() / rect.width());
    chart->setGeometry(printed);
    chart->layout()->activate();
    painter.save();
    chart->scene()->render(&painter, rect, chart->sceneBoundingRect(), Qt::KeepAspectRatio);
    painter.restore();
    chart->setGeometry(shown);
}

} // namespace korv
