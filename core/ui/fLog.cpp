#include "fLog.h"

#include "GridViewDefaults.h"
#include "dmApplication.h"
#include "qelStringFuncs.h"
#include "widgets/DataGrid.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"

#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <cmath>

namespace korv {
namespace {

constexpr int LogHeaderImageIndex = 58;
// Sorting and summaries read the raw numbers; the cells show them in words.
constexpr int ValueRole = Qt::UserRole + 10;

} // namespace

TLogFrame::TLogFrame(QWidget *owner)
    : QFrame(owner), m_header(new GizmoHeader), m_clearLabel(nullptr), m_grid(new DataGrid),
      m_model(new QStandardItemModel(0, 3, this))
{
    setObjectName(QStringLiteral("LogFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header->setObjectName(QStringLiteral("HeaderPanel"));
    m_header->setFixedHeight(26);
    m_header->SetGradient(GizmoHeader::Gradient::Horizontal);
    m_header->SetBottomBorder(true);
    m_header->SetIcon(Images16().Icon(LogHeaderImageIndex), 16);
    // The header's caption is the clear link; the image has its own room.
    m_header->SetCaption(QStringLiteral("Click to clear method call log"));
    m_header->SetClickable(true);
    m_clearLabel = m_header->findChild<QLabel *>(QStringLiteral("HeaderCaption"));
    if (m_clearLabel) {
        m_clearLabel->setObjectName(QStringLiteral("ClearLabel"));
        QFont font = m_clearLabel->font();
        font.setBold(false);
        m_clearLabel->setFont(font);
    }
    connect(m_header, &GizmoHeader::Clicked, this, &TLogFrame::Clear);
    layout->addWidget(m_header);

    m_grid->setObjectName(QStringLiteral("LogGrid"));
    m_model->setHorizontalHeaderLabels({QStringLiteral("Method"), QStringLiteral("Size"), QStringLiteral("Duration")});
    m_grid->SetModel(m_model);
    m_grid->SetValueRole(ValueRole);
    m_grid->SetRowSelect(true);
    m_grid->SetColumnWidth(MethodColumn, 307);
    m_grid->SetColumnWidth(SizeColumn, 93);
    m_grid->SetColumnWidth(DurationColumn, 144);
    m_grid->SetColumnAutoWidth(true);
    m_grid->SetSummary(SizeColumn, SummaryKind::Sum);
    m_grid->SetSummary(DurationColumn, SummaryKind::Sum);
    m_grid->SetSummary(MethodColumn, SummaryKind::Count);
    m_grid->SetSummaryFormatter([](int column, SummaryKind kind, double value) {
        return FooterText(column, int(kind), value);
    });
    m_grid->SetFooterVisible(true);
    layout->addWidget(m_grid, 1);
    ApplyGridViewDefaults(m_grid, false);
    UpdateAccentColor();
}

QString TLogFrame::FooterText(int column, int kind, double value)
{
    const auto summary = SummaryKind(kind);
    if (summary == SummaryKind::Count || summary == SummaryKind::None
        || (column != SizeColumn && column != DurationColumn))
        return QString();
    const qint64 number = std::isfinite(value) ? qint64(std::trunc(value)) : 0;
    if (number < 0)
        return QString::number(number);
    return column == SizeColumn ? FormatByteSize(number) : FormatDuration(number);
}

void TLogFrame::InsertCall(const QString &method, qint64 bytes, qint64 duration)
{
    auto *methodItem = new QStandardItem(method);
    methodItem->setData(method, ValueRole);
    auto *sizeItem = new QStandardItem(FormatByteSize(bytes));
    sizeItem->setData(bytes, ValueRole);
    auto *durationItem = new QStandardItem(FormatDuration(duration));
    durationItem->setData(duration, ValueRole);
    m_model->insertRow(0, {methodItem, sizeItem, durationItem});
}

void TLogFrame::Clear()
{
    m_model->removeRows(0, m_model->rowCount());
}

int TLogFrame::RowCount() const
{
    return m_model->rowCount();
}

void TLogFrame::UpdateAccentColor()
{
    if (!m_clearLabel || !ApplicationData())
        return;
    QPalette palette = m_clearLabel->palette();
    palette.setColor(QPalette::WindowText, ApplicationData()->GetAccentColor());
    m_clearLabel->setPalette(palette);
}

} // namespace korv
