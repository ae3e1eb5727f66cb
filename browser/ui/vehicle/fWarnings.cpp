/*
 * Builds a dialog with a header, an area for bulleted warnings and a Close button, and keeps track
 * of the form that is current. The constructor lays out the fixed parts at the minimum size and
 * registers the form; ShowWarnings then places its labels by hand in the holder panel and fixes
 * the final height from them. The destructor withdraws the registration.
 */
#include "fWarnings.h"

#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"
#include "qelVistaFuncs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korv {
namespace {

constexpr int ClientWidth = 346;
constexpr int FirstTop = 8;
constexpr int ExtraHeight = 154;
constexpr int MinimumHeight = 254;
constexpr int TextWidth = 300;
constexpr int WarningImageIndex = 43;

// Does not own the form. It is set from construction on, so a form counts as current even before
// it is shown.
TWarningsForm *g_current = nullptr;

} // namespace

TWarningsForm::TWarningsForm(QWidget *owner)
    : QDialog(owner), m_headerPanel(new GizmoHeader(QStringLiteral("Vehicle Warnings"))),
      m_holderPanel(new QWidget), m_closeButton(new QPushButton(QStringLiteral("Close")))
{
    setObjectName(QStringLiteral("WarningsForm"));
    setWindowTitle(QStringLiteral("Warnings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    SetVistaFonts(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_headerPanel->setObjectName(QStringLiteral("HeaderPanel"));
    m_headerPanel->setFixedHeight(42);
    m_headerPanel->SetIcon(Images32().Icon(WarningImageIndex), 32);
    layout->addWidget(m_headerPanel);
    m_holderPanel->setObjectName(QStringLiteral("HolderPanel"));
    layout->addWidget(m_holderPanel, 1);
    auto *footer = new QFrame;
    footer->setObjectName(QStringLiteral("cxOfficeGizmo2"));
    footer->setFixedHeight(41);
    footer->setFrameShape(QFrame::NoFrame);
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(8, 6, 8, 6);
    footerLayout->addStretch(1);
    m_closeButton->setObjectName(QStringLiteral("PngBitBtn1"));
    m_closeButton->setDefault(true);
    footerLayout->addWidget(m_closeButton);
    layout->addWidget(footer);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    resize(ClientWidth, MinimumHeight);
    g_current = this;
}

TWarningsForm::~TWarningsForm()
{
    // A newer form may have taken the place already; destroying the older one must not clear it.
    if (g_current == this)
        g_current = nullptr;
}

TWarningsForm *TWarningsForm::Current()
{
    return g_current;
}

void TWarningsForm::ShowWarnings(const QString &text)
{
    // Larger line spacing under the Vista font.
    const bool vistaFont = font().family().compare(QStringLiteral("Segoe UI"), Qt::CaseInsensitive) == 0 &&
                           font().pointSizeF() >= 9;
    int top = FirstTop;
    // The split keeps empty parts, so an empty text still gives one bullet with a blank line.
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        QFont bold = font();
        bold.setBold(true);
        auto *bullet = new QLabel(QString(QChar(0xB7)), m_holderPanel);
        QFont bulletFont = bold;
        bulletFont.setPointSize(16);
        bullet->setFont(bulletFont);
        bullet->adjustSize();
        bullet->move(16, top - 4);
        auto *label = new QLabel(line, m_holderPanel);
        label->setObjectName(QStringLiteral("WarningLine"));
        label->setFont(bold);
        label->setWordWrap(true);
        label->setFixedWidth(TextWidth);
        // The height is asked for after the bold font and the width are set, since both decide
        // where the text wraps. The holder panel has no layout that would do this.
        label->setFixedHeight(label->heightForWidth(TextWidth));
        label->move(28, top);
        top += label->height();
        if (vistaFont)
            top += 8;
    }
    // Five lines of 20 pixels without the extra spacing leave top at 108, giving a height of 262;
    // one such line gives 182, so the minimum of 254 applies.
    setFixedSize(ClientWidth, qMax(top + ExtraHeight, MinimumHeight));
    m_text = text;
}

} // namespace korv
