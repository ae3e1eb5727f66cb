/*
 * Builds the frame that calculator pages share: a hidden help strip above a scroll area in which
 * collapsible header and content panels are stacked. A derived page adds a panel, then its picture
 * if it has one, then inputs and results, which are placed in the panel's grid and found again by
 * object name. Bound inputs call the virtual Calculate, which can read them with Value and write
 * answers with SetResult. Collapsing a panel or resizing the page ends in FrameResize, which
 * brings the scroll bars up to date at once.
 */
#include "fSolverBase.h"

#include "qelMiscFuncs.h"
#include "uImageEx.h"
#include "uSolverFormat.h"
#include "widgets/FlowPanel.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace korv {

namespace {

constexpr int HelpImageIndex = 59;
constexpr int HeaderHeight = 26;
constexpr int EditWidth = 105;
constexpr int GroupIndent = 16;
// Set on a panel by AddSolutionImage and read by PlaceCells, which then leaves column 0 to the
// picture. The picture must therefore be added before the first input or result, or those cells
// land in its column.
const char *const PictureProperty = "SolverPicture";

// A content panel: a line along its bottom edge.
class TContentPanel : public QFrame {
public:
    explicit TContentPanel(QWidget *parent = nullptr) : QFrame(parent) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
};

} // namespace

const ImageList &SolverImages(int size)
{
    switch (size) {
    case 16:
        return Images16();
    case 32:
        return Images32();
    // Sizes other than 16 and 32 all get the 48-pixel list.
    default:
        return Images48();
    }
}

TSolverSpinEdit::TSolverSpinEdit(QWidget *parent) : QDoubleSpinBox(parent)
{
    setDecimals(4);
    setRange(0.01, 1e9);
    setSingleStep(0.5);
    setAccelerated(true);
    // With tracking on, valueChanged fires while the user types, so bound results follow each edit
    // without waiting for Enter or a focus change.
    setKeyboardTracking(true);
    setFixedWidth(EditWidth);
}

// Formats with the fixed number of decimals, then cuts trailing zeros and a bare decimal point:
// 2.5 goes from 2.5000 to 2.5, and 100 from 100.0000 to 100. Cutting happens only when a decimal
// point is present; with zero decimals, 100 would otherwise shrink to 1.
QString TSolverSpinEdit::textFromValue(double value) const
{
    QLocale plain = locale();
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(value, 'f', decimals());
    if (text.contains(plain.decimalPoint())) {
        while (text.endsWith(plain.zeroDigit()))
            text.chop(1);
        if (text.endsWith(plain.decimalPoint()))
            text.chop(1);
    }
    return text;
}

void TSolverSpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        // Replaces the base class's page step of ten single steps. setValue clamps to the range,
        // so Page Down at 0.5 with an increment of 1 gives 0.01, not -0.5. The return keeps the
        // base from stepping a second time.
        setValue(value() + (event->key() == Qt::Key_PageUp ? m_largeIncrement : -m_largeIncrement));
        event->accept();
        return;
    }
    QDoubleSpinBox::keyPressEvent(event);
}

void TSolverSpinEdit::keyReleaseEvent(QKeyEvent *event)
{
    QDoubleSpinBox::keyReleaseEvent(event);
    // A held key also produces release events while it repeats; only the real release is reported.
    if (!event->isAutoRepeat())
        emit KeyUp();
}

TExpandButton::TExpandButton(QWidget *parent) : QAbstractButton(parent)
{
    // Must come before setChecked, which a button that is not checkable ignores. The button starts
    // checked because panels start expanded.
    setCheckable(true);
    setChecked(true);
    setFixedSize(9, 9);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TExpandButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Dark));
    // A one-pixel pen draws this outline over pixels 0 to 8, filling the 9 x 9 button exactly,
    // with the centre at 4. The horizontal stroke alone reads as minus; a collapsed panel adds the
    // vertical one to make a plus.
    painter.drawRect(0, 0, 8, 8);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawLine(2, 4, 6, 4);
    if (!isChecked())
        painter.drawLine(4, 2, 4, 6);
}

TSolverBase::TSolverBase(QWidget *owner)
    : TBasePage(owner), m_helpPanel(new FlowPanel), m_scrollBox(new QScrollArea), m_fillPanel(new QWidget),
      m_fillLayout(new QVBoxLayout(m_fillPanel))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Each calculator names its help; no calculator shows it.
    m_helpPanel->setObjectName(QStringLiteral("HelpPanel"));
    m_helpPanel->setFixedHeight(48);
    m_helpPanel->SetBorders(Qt::BottomEdge);
    m_helpPanel->SetIcon(SolverImages(32).Icon(HelpImageIndex), 32);
    m_helpPanel->hide();
    layout->addWidget(m_helpPanel);

    m_scrollBox->setObjectName(QStringLiteral("ScrollBox"));
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    m_scrollBox->setWidgetResizable(true);
    m_scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_scrollBox, 1);

    // The stack's minimum size is the visible panels' own, so the box
    // scrolls exactly when they do not fit.
    m_fillPanel->setObjectName(QStringLiteral("FillPanel"));
    m_fillLayout->setContentsMargins(0, 0, 0, 0);
    m_fillLayout->setSpacing(0);
    // The stretch stays the last item and takes the spare height, so panels keep to the top.
    // AddPanel inserts at count() - 1 to stay ahead of it: the first header goes to index 0 and
    // its panel to 1.
    m_fillLayout->addStretch(1);
    m_scrollBox->setWidget(m_fillPanel);
}

// A spin box or line edit gives its text directly; other widgets are asked for a currentText
// property, as combo boxes have. A null control or empty text gives false. A spin box's text
// includes its prefix and suffix, so either would stop it from parsing.
bool TSolverBase::HasPositiveValue(const QWidget *control)
{
    QString text;
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(control))
        text = spin->text();
    else if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        text = edit->text();
    else if (control)
        text = control->property("currentText").toString();
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    double value = control->locale().toDouble(text, &ok);
    // Text the control's own locale rejects gets a second reading with a point as the decimal
    // sign.
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok && value > 0;
}

void TSolverBase::ArrangePanels()
{
    MainFormUpdateScope freeze;
    FrameResize();
}

void TSolverBase::FrameResize()
{
    // The stack is laid out first because the scroll area works from the fill panel's minimum
    // size. The layout request is then sent, not posted, so the scroll bars are right when this
    // returns.
    m_fillLayout->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scrollBox, &request);
}

void TSolverBase::resizeEvent(QResizeEvent *event)
{
    TBasePage::resizeEvent(event);
    FrameResize();
}

QFrame *TSolverBase::AddPanel(const QString &prefix, const QString &caption, bool arranges)
{
    auto *header = new GizmoHeader(caption);
    header->setObjectName(prefix + QStringLiteral("HeaderPanel"));
    header->setFixedHeight(HeaderHeight);
    header->SetGradient(GizmoHeader::Gradient::Vertical);
    header->SetBottomBorder(true);
    // The left margin of 24 clears the expand button, which sits outside the layout at x 8 to 16.
    // Its y of 8 centres 9 pixels in the header's 26.
    header->layout()->setContentsMargins(24, 2, 4, 2);
    auto *button = new TExpandButton(header);
    button->setObjectName(prefix + QStringLiteral("ExpandButton"));
    button->move(8, 8);

    auto *panel = new TContentPanel;
    panel->setObjectName(prefix + QStringLiteral("Panel"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 8, 8, 9);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Column 16 lies beyond the cells of two groups, which end at column 6 at most, and absorbs
    // the spare width so that they stay together at the left.
    grid->setColumnStretch(16, 1);

    connect(header, &GizmoHeader::DoubleClicked, button, &QAbstractButton::toggle);
    // The button's state is the single source of visibility; a double-click on the header only
    // toggles it. The panel is shown or hidden before arranging, since the new size depends on it.
    connect(button, &QAbstractButton::toggled, this, [this, panel, arranges](bool expanded) {
        panel->setVisible(expanded);
        if (arranges)
            ArrangePanels();
    });
    m_fillLayout->insertWidget(m_fillLayout->count() - 1, header);
    m_fillLayout->insertWidget(m_fillLayout->count() - 1, panel);
    return panel;
}

QGridLayout *TSolverBase::PanelGrid(QFrame *panel)
{
    return static_cast<QGridLayout *>(panel->layout());
}

namespace {

// Places a label, the editor and its unit label in a row of the panel's grid.
void PlaceCells(QFrame *panel, int row, int group, const QString &label, QWidget *editor, const QString &unit)
{
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    // Each group takes three columns. The second group uses 3, 4 and 5 without a picture, and 4, 5
    // and 6 with one.
    const int column = (panel->property(PictureProperty).toBool() ? 1 : 0) + group * 3;
    auto *caption = new QLabel(label);
    // A second group keeps clear of the first one's unit.
    caption->setContentsMargins(group > 0 ? GroupIndent : 0, 0, 0, 0);
    grid->addWidget(caption, row, column);
    grid->addWidget(editor, row, column + 1);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit), row, column + 2);
}

} // namespace

TSolverSpinEdit *TSolverBase::AddInput(QFrame *panel, int row, int group, const QString &label, const QString &name,
                                       double value, const QString &unit)
{
    auto *edit = new TSolverSpinEdit;
    edit->setObjectName(name);
    // The value is clamped to the editor's range, so 0 becomes 0.01. It is set before the caller
    // can bind the editor, so filling it in starts no calculation.
    edit->setValue(value);
    PlaceCells(panel, row, group, label, edit, unit);
    return edit;
}

QLineEdit *TSolverBase::AddResult(QFrame *panel, int row, int group, const QString &label, const QString &name,
                                  const QString &unit)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFixedWidth(EditWidth);
    PlaceCells(panel, row, group, label, edit, unit);
    return edit;
}

TImageEx *TSolverBase::AddSolutionImage(QFrame *panel, int imageIndex)
{
    auto *image = new TImageEx;
    image->setObjectName(QStringLiteral("SolutionImage"));
    image->setFixedSize(48, 48);
    image->SetTransparent(true);
    image->SetImages(&SolverImages(48));
    image->SetImageIndex(imageIndex);
    panel->setProperty(PictureProperty, true);
    // The picture spans four rows so that it does not stretch the first one; the 64-pixel column
    // leaves 16 pixels beside it.
    PanelGrid(panel)->addWidget(image, 0, 0, 4, 1, Qt::AlignTop);
    PanelGrid(panel)->setColumnMinimumWidth(0, 64);
    return image;
}

void TSolverBase::SetHelp(const QString &title)
{
    m_helpPanel->SetTitle(title);
}

void TSolverBase::BindInput(TSolverSpinEdit *edit, bool keyUp)
{
    connect(edit, &QDoubleSpinBox::valueChanged, this, [this] { Calculate(); });
    // valueChanged stays silent when an edit leaves the number as it was, such as 5 becoming 5.0;
    // the key release recalculates then too. Empty or half-typed text leaves the last results
    // standing.
    if (keyUp)
        connect(edit, &TSolverSpinEdit::KeyUp, this, [this, edit] {
            if (HasPositiveValue(edit))
                Calculate();
        });
}

void TSolverBase::SetResult(QLineEdit *edit, double value)
{
    edit->setText(FormatSolverNumber(value));
}

TSolverSpinEdit *TSolverBase::Input(const QString &name) const
{
    return findChild<TSolverSpinEdit *>(name);
}

double TSolverBase::Value(const QString &name) const
{
    // The name must be one given to AddInput on this page: the lookup returns null for others and
    // is not checked here. The named SetResult has the same condition for AddResult.
    return Input(name)->value();
}

QLineEdit *TSolverBase::Result(const QString &name) const
{
    return findChild<QLineEdit *>(name);
}

void TSolverBase::SetResult(const QString &name, double value)
{
    SetResult(Result(name), value);
}

} // namespace korv
