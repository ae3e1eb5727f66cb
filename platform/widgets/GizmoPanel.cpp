/*
 * Stacks the header and one replaceable body in a margin-free column and drives the header's look
 * from application-wide focus changes.
 */
#include "GizmoPanel.h"

#include "GizmoHeader.h"

#include <QApplication>
#include <QVBoxLayout>

namespace korv {

GizmoPanel::GizmoPanel(const QString &caption, QWidget *parent) : QFrame(parent), m_header(new GizmoHeader(caption))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header->SetCloseButtonVisible(true);
    layout->addWidget(m_header);
    connect(m_header, &GizmoHeader::CloseClicked, this, [this] {
        if (m_hideOnClose)
            hide();
        emit CloseClicked();
    });
    connect(qApp, &QApplication::focusChanged, this, &GizmoPanel::OnFocusChanged);
}

void GizmoPanel::SetBody(QWidget *body)
{
    // Deleting a widget also takes it out of its layout, so the new body lands right below the
    // header again; null leaves the panel without one.
    delete m_body;
    m_body = body;
    if (body)
        static_cast<QVBoxLayout *>(layout())->addWidget(body, 1);
}

void GizmoPanel::OnFocusChanged(QWidget *, QWidget *now)
{
    m_header->SetFocused(now && isAncestorOf(now));
}

} // namespace korv
