/*
 * Shows a product's summary: manufacturer card, picture and three links, placed with move() rather
 * than by a layout. ShowProduct stores the borrowed pointer and runs RefreshSummary, whose steps
 * build on the geometry left by the earlier ones. Clicks on the links arrive in eventFilter and go
 * to the handler that opens the document, web page or notes form from m_details. The product must
 * therefore stay alive until the next ShowProduct call.
 */
#include "fProductSummary.h"

#include "fManufacturerCard.h"
#include "fNotes.h"
#include "fProductDetails.h"
#include "fProductsBase.h"
#include "kxCommon_Intf.h"
#include "kxDocumentPaths.h"
#include "kxProductStructure.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"
#include "uManufacturerCard.h"
#include "UserFile.h"
#include "widgets/ImageManifest.h"

#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace korv {

namespace {

constexpr int Margin = 8;
constexpr int PictureWidth = 200;
constexpr int LinkStep = 24;
constexpr int LinkWidth = 460;
constexpr int InstructionsImageIndex = 35;
constexpr int DetailsImageIndex = 48;
constexpr int NotesImageIndex = 26;

} // namespace

TProductSummaryFrame::TProductSummaryFrame(QWidget *parent)
    : QFrame(parent), m_card(new TManufacturerCard(this)), m_border(new QFrame(this)), m_image(new QLabel)
{
    setObjectName(QStringLiteral("ProductSummaryFrame"));
    m_card->move(Margin, Margin);
    m_border->setObjectName(QStringLiteral("BorderPanel"));
    m_border->setFrameShape(QFrame::StyledPanel);
    auto *inner = new QFrame(m_border);
    inner->setObjectName(QStringLiteral("InnerPanel"));
    inner->setAutoFillBackground(true);
    inner->setBackgroundRole(QPalette::Base);
    auto *borderLayout = new QVBoxLayout(m_border);
    borderLayout->setContentsMargins(1, 1, 1, 1);
    borderLayout->addWidget(inner);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(2, 2, 2, 2);
    innerLayout->addWidget(m_image);
    m_image->setObjectName(QStringLiteral("Image"));
    m_image->setAlignment(Qt::AlignCenter);
    m_border->setFixedWidth(PictureWidth);
    m_instructions = AddLink(QStringLiteral("InstructionsLabel"),
                             QStringLiteral("Click here to display installation instructions for this product"),
                             QStringLiteral("InstructionsImage"), InstructionsImageIndex);
    // AddLink returns just the label, so its icon is found again by object name; the name here
    // must equal the one passed above.
    m_instructionsImage = findChild<QLabel *>(QStringLiteral("InstructionsImage"));
    m_detailsLink = AddLink(QStringLiteral("DetailsLabel"),
                            QStringLiteral("Click to view additional details for this product"),
                            QStringLiteral("DetailsImage"), DetailsImageIndex);
    m_detailsImage = findChild<QLabel *>(QStringLiteral("DetailsImage"));
    m_notes = AddLink(QStringLiteral("NotesLabel"), QStringLiteral("Click to view application notes for this product"),
                      QStringLiteral("NotesImage"), NotesImageIndex);
    m_notesImage = findChild<QLabel *>(QStringLiteral("NotesImage"));
    // Runs once all the labels and icons exist, because RefreshSummary touches every one of them.
    ShowProduct(nullptr);
    UpdateAppearance();
}

// Makes the label and its icon as two sibling children of the frame. Neither is in a layout, so
// they get their size here and their position in ArrangeLinks. The image index is stored as a
// property for UpdateAppearance, which draws the icon.
QLabel *TProductSummaryFrame::AddLink(const QString &name, const QString &caption, const QString &imageName,
                                      int imageIndex)
{
    // The caption's six leading blanks leave room for the icon.
    auto *label = new QLabel(QStringLiteral("      ") + caption, this);
    label->setObjectName(name);
    label->setCursor(Qt::PointingHandCursor);
    label->resize(LinkWidth, 16);
    // A QLabel has no clicked signal, so the frame watches the label's mouse events itself.
    label->installEventFilter(this);
    auto *icon = new QLabel(this);
    icon->setObjectName(imageName);
    icon->setProperty("imageIndex", imageIndex);
    icon->resize(16, 16);
    return label;
}

void TProductSummaryFrame::UpdateAppearance()
{
    // Drawn again: a change of skin may have changed the icon theme.
    for (QLabel *icon : {m_instructionsImage, m_detailsImage, m_notesImage})
        icon->setPixmap(Images16().Pixmap(icon->property("imageIndex").toInt()));
    const IApplicationServices *data = ApplicationServices();
    // Without application services the links keep their colour and the card is left as it is,
    // though the icons above have been drawn.
    if (!data)
        return;
    QPalette palette = m_instructions->palette();
    palette.setColor(QPalette::WindowText, data->GetAccentColor());
    for (QLabel *label : {m_instructions, m_detailsLink, m_notes})
        label->setPalette(palette);
    m_card->UpdateAppearance();
}

void TProductSummaryFrame::ShowProduct(kxProduct10 *details)
{
    // Stored before the refresh, which reads it, and kept for the click handlers that run long
    // after this call has returned.
    m_details = details;
    MainFormUpdateScope freeze;
    RefreshSummary();
}

// The order is fixed: ShowManufacturer sets the card's height, from which ArrangeLinks starts, and
// the frame's height, which limits the picture. The links' visibility must also be settled before
// ArrangeLinks, as a hidden link takes no space.
void TProductSummaryFrame::RefreshSummary()
{
    ShowManufacturer();
    m_detailsLink->setVisible(m_details && !m_details->Link.isEmpty());
    m_notes->setVisible(m_details && !m_details->ApplicationNotes.isEmpty());
    m_instructions->setVisible(m_details && !m_details->Instructions.isEmpty());
    ArrangeLinks();
    ShowPicture();
}

void TProductSummaryFrame::ShowManufacturer()
{
    TkxManufacturerList *list = ApplicationServices() ? ApplicationServices()->GetManufacturers() : nullptr;
    // No product, no manufacturer list and an unknown manufacturer all end as a negative index and
    // share the branch below.
    const int index = m_details && list ? list->IndexOfManufacturerId(m_details->ManufacturerID) : -1;
    if (index < 0) {
        // The picture takes the card's place.
        m_card->hide();
        m_border->move(m_card->pos());
        // The hidden card still gets a height, because ArrangeLinks measures down from it whether
        // or not it is visible.
        m_card->setFixedHeight(CardHeight);
        m_border->setFixedHeight(CardHeight);
        return;
    }
    m_card->Fill(*list->GetItem(index));
    m_card->show();
    // Read after Fill, so a height that the filling sets is the one the picture frame takes over.
    m_border->setFixedHeight(m_card->height());
    m_border->move(m_card->x() + m_card->width() + Margin, m_card->y());
}

// Stacks the links below the card and closes the gap of a hidden one. With the card at y 8 and 100
// high, the first place is 116; if the instructions link is hidden, the details link also goes to
// 116 and the notes link to 140.
void TProductSummaryFrame::ArrangeLinks()
{
    int top = m_card->y() + m_card->height() + Margin;
    const int left = m_card->x();
    m_instructions->move(left, top);
    // isVisible() would be false while the tab itself is hidden; isVisibleTo asks whether the
    // label would show once the frame does.
    if (m_instructions->isVisibleTo(this))
        top += LinkStep;
    m_detailsLink->move(left, top);
    if (m_detailsLink->isVisibleTo(this))
        top += LinkStep;
    m_notes->move(left, top);
    for (auto [label, icon] : {std::pair{m_instructions, m_instructionsImage}, std::pair{m_detailsLink, m_detailsImage},
                               std::pair{m_notes, m_notesImage}}) {
        icon->move(label->pos());
        icon->setVisible(label->isVisibleTo(this));
        // The icon lies over the label's leading blanks, so it has to be above the label.
        icon->raise();
    }
}

void TProductSummaryFrame::ShowPicture()
{
    m_image->clear();
    if (!m_details || m_details->Image.isEmpty()) {
        m_border->hide();
        return;
    }
    QString path;
    if (IApplicationServices *data = ApplicationServices())
        path = data->GetDocumentPaths()->GetProductImagePath(m_details->Image);
    QImage picture;
    // A cached picture: only a regular file is read.
    if (QFile file; !path.isEmpty() && OpenUserFile(file, path))
        picture = QImageReader(&file).read();
    // Reached with a null picture when the path is empty, the file does not open or its data does
    // not decode; the frame is then hidden too.
    if (picture.isNull()) {
        m_border->hide();
        return;
    }
    // The 6 pixels are the margins of the two nested layouts, 1 plus 2 on each side: a contents
    // rectangle of 198 by 150 leaves 192 by 144. Below, boundedTo keeps a small picture from being
    // enlarged, and expandedTo keeps the box at least 1 by 1.
    const QSize room = m_border->contentsRect().size() - QSize(6, 6);
    m_image->setPixmap(QPixmap::fromImage(
        picture.scaled(room.boundedTo(picture.size()).expandedTo(QSize(1, 1)), Qt::KeepAspectRatio,
                       Qt::SmoothTransformation)));
    m_border->show();
}

void TProductSummaryFrame::InstructionsLabelClick()
{
    if (!m_details)
        return;
    QString path;
    {
        // The inner block ends the busy cursor before the preview starts, which may open a message
        // box.
        BusyCursorScope busy;
        if (IApplicationServices *data = ApplicationServices())
            path = data->GetDocumentPaths()->GetProductDocumentPath(m_details->Instructions);
    }
    // A path alone does not prove that the file is there; without the file the click does nothing.
    if (!path.isEmpty() && QFileInfo::exists(path))
        PreviewDocumentFile(path);
}

void TProductSummaryFrame::DetailsLabelClick()
{
    if (m_details)
        OpenWebText(m_details->Link, this);
}

void TProductSummaryFrame::NotesLabelClick()
{
    if (!m_details)
        return;
    // The form lives on the stack and exec() blocks until it is closed, so the text is put in
    // first.
    TNotesForm form(window());
    form.NotesMemo()->setPlainText(m_details->ApplicationNotes);
    form.exec();
}

bool TProductSummaryFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, as the filter sees every kind of event of the labels.
    // The event is passed on afterwards in each case, so the label still gets its own handling.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == m_instructions)
            InstructionsLabelClick();
        else if (watched == m_detailsLink)
            DetailsLabelClick();
        else if (watched == m_notes)
            NotesLabelClick();
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace korv
