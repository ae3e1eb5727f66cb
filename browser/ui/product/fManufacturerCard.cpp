/*
 * Shows a manufacturer's name, address, phone numbers and links on a card of fixed width, and
 * opens the links when they are clicked. The constructor builds empty labels; Fill then sets their
 * texts, places the lines and works out the height, in that order, because the height depends on
 * both. Clicks on the two link labels arrive through the event filter, which passes the label's
 * text to the web or mail opener. UpdateAppearance redraws the logo and link colour and can be
 * called again at any time after construction.
 */
#include "fManufacturerCard.h"

#include "fMain.h"
#include "kxProductStructure.h"
#include "uApplicationServices.h"
#include "uManufacturerCard.h"
#include "uShellLinks.h"
#include "uUnopenedLink.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace korv {

namespace {

constexpr int CardWidth = 290;
constexpr int NamePanelHeight = 25;
constexpr int LogoSize = 32;
constexpr int LabelLeft = 48;
constexpr int LabelHeight = 16;
constexpr int FaxLeft = 168;
// Room under the last line.
constexpr int CardBottomMargin = 3;
// The logo of the card.
constexpr int ManufacturerImage = 77;

// A link that is refused says why; a sound one that no program on the
// desktop takes is shown, so that the user can copy it.
bool OpenUrlOrRefuse(const QUrl &url, const QString &text, QWidget *parent)
{
    // An invalid URL is how a refused text shows up here, so the message is built from the text
    // and not from the URL.
    if (!url.isValid()) {
        ShowMessageBox(MessageKind::Warning, RefusedLinkMessage(text), parent);
        return false;
    }
    return OpenLinkOrShowAddress(url, parent);
}

} // namespace

bool OpenWebText(const QString &text, QWidget *parent)
{
    return OpenUrlOrRefuse(WebLinkFor(text), text, parent);
}

bool OpenMailText(const QString &address, QWidget *parent)
{
    return OpenUrlOrRefuse(MailLinkFor(address), address, parent);
}

TManufacturerCard::TManufacturerCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ManuBorderPanel"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(CardWidth);
    m_inner = new QFrame(this);
    m_inner->setObjectName(QStringLiteral("ManuInnerPanel"));
    m_inner->setAutoFillBackground(true);
    m_inner->setBackgroundRole(QPalette::Base);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_inner);
    m_namePanel = new QFrame(m_inner);
    m_namePanel->setObjectName(QStringLiteral("ManufacturerPanel"));
    m_namePanel->setGeometry(0, 0, CardWidth, NamePanelHeight);
    m_manufacturer = new QLabel(m_namePanel);
    m_manufacturer->setObjectName(QStringLiteral("ManufacturerLabel"));
    m_manufacturer->setGeometry(8, 4, CardWidth - 16, NamePanelHeight - 6);
    QFont bold = m_manufacturer->font();
    bold.setBold(true);
    m_manufacturer->setFont(bold);
    m_image = new QLabel(m_inner);
    m_image->setObjectName(QStringLiteral("ManuImage"));
    m_image->setGeometry(8, NamePanelHeight + 8, LogoSize, LogoSize);
    // Leaves 8 pixels free at the right edge: 290 - 48 - 8 = 234.
    const int width = CardWidth - LabelLeft - 8;
    m_address1 = AddLabel(QStringLiteral("Address1Label"), LabelLeft, CardAddress1Top, width);
    m_address2 = AddLabel(QStringLiteral("Address2Label"), LabelLeft, CardAddress2Top, width);
    m_region = AddLabel(QStringLiteral("RegionLabel"), LabelLeft, CardAddress2Top + CardLineStep, width);
    // Lines created with top 0 get their real position in Fill. The phone line is 168 - 48 - 4 =
    // 116 wide, so it ends 4 pixels before the fax line that shares its row.
    m_phone = AddLabel(QStringLiteral("PhoneLabel"), LabelLeft, 0, FaxLeft - LabelLeft - 4);
    m_fax = AddLabel(QStringLiteral("FaxLabel"), FaxLeft, 0, CardWidth - FaxLeft - 8);
    m_website = AddLabel(QStringLiteral("WebsiteLabel"), LabelLeft, 0, width);
    m_email = AddLabel(QStringLiteral("EmailLabel"), LabelLeft, 0, width);
    // A QLabel has no click signal for plain text, so the card watches the events of both labels.
    for (QLabel *link : {m_website, m_email}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    // Comes last because it uses the logo and both link labels, which must exist by now.
    UpdateAppearance();
}

QLabel *TManufacturerCard::AddLabel(const QString &name, int left, int top, int width)
{
    auto *label = new QLabel(m_inner);
    label->setObjectName(name);
    // A line as high as its type, where that is more than the step between lines.
    label->setGeometry(left, top, width, std::max(LabelHeight, label->fontMetrics().height()));
    return label;
}

int TManufacturerCard::MinimumCardHeight() const
{
    // With the sizes set in the constructor this is 25 + 32 + 48 = 105, the lower limit Fill hands
    // to the layout calculation.
    return m_namePanel->height() + m_image->height() + 48;
}

void TManufacturerCard::UpdateAppearance()
{
    // Drawn again: a change of skin may have changed the icon theme.
    m_image->setPixmap(Images32().Pixmap(ManufacturerImage));
    // Starts from the label's own palette so that only the text colour changes; without services
    // the present colour stays.
    QPalette palette = m_website->palette();
    if (const IApplicationServices *data = ApplicationServices())
        palette.setColor(QPalette::WindowText, data->GetAccentColor());
    m_website->setPalette(palette);
    m_email->setPalette(palette);
}

void TManufacturerCard::Fill(const TkxManufacturer &manufacturer)
{
    const TManufacturerCardTexts texts = ManufacturerCardTexts(manufacturer);
    m_manufacturer->setText(texts.Manufacturer);
    m_address1->setText(texts.Address1);
    m_address2->setText(texts.Address2);
    m_region->setText(texts.Region);
    m_phone->setText(texts.Phone);
    m_fax->setText(texts.Fax);
    m_website->setText(texts.Website);
    m_email->setText(texts.Email);

    // Phone and fax share one top, and the website and email lines are moved but never hidden,
    // even when their text is empty.
    const TManufacturerCardLayout layout = ArrangeManufacturerCard(manufacturer, MinimumCardHeight());
    m_address2->setVisible(layout.Address2Visible);
    m_region->move(LabelLeft, layout.RegionTop);
    m_region->setVisible(layout.RegionVisible);
    m_phone->move(LabelLeft, layout.PhoneTop);
    m_phone->setVisible(layout.PhoneVisible);
    m_fax->move(FaxLeft, layout.PhoneTop);
    m_fax->setVisible(layout.FaxVisible);
    m_website->move(LabelLeft, layout.WebsiteTop);
    m_email->move(LabelLeft, layout.EmailTop);
    // The heights count lines of a smaller type and no frame: the card grows
    // to hold its last line whole, clear of its frame.
    int bottom = 0;
    for (const QLabel *line : {m_address1, m_address2, m_region, m_phone, m_fax, m_website, m_email}) {
        // Tests isHidden and not isVisible, since isVisible is false for every line until the card
        // itself is on screen. Blank lines take no part in the height.
        if (!line->isHidden() && !line->text().trimmed().isEmpty())
            bottom = std::max(bottom, line->geometry().bottom() + 1);
    }
    // The frame takes its width at top and bottom. With a last line ending at 116 and a frame
    // width of 1, the card needs 116 + 3 + 2 = 121, which wins over a layout height of 105.
    setFixedHeight(std::max(layout.Height, bottom + CardBottomMargin + 2 * frameWidth()));
}

void TManufacturerCard::WebsiteLabelClick()
{
    OpenWebText(m_website->text(), this);
}

void TManufacturerCard::EmailLabelClick()
{
    OpenMailText(m_email->text(), this);
}

bool TManufacturerCard::eventFilter(QObject *watched, QEvent *event)
{
    // The type is checked first, as the cast holds only for mouse events.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // A blank label ignores the click, so no refusal message appears for a link that was not
        // given.
        if (watched == m_website && !m_website->text().trimmed().isEmpty())
            WebsiteLabelClick();
        else if (watched == m_email && !m_email->text().trimmed().isEmpty())
            EmailLabelClick();
    }
    // The event is passed on even after a link was opened, so the label still handles its own
    // release.
    return QFrame::eventFilter(watched, event);
}

} // namespace korv
