/*
 * Shows a vehicle's attributes as a two-column tree of headings, captions and values, and lets
 * users with the right edit them in place. The fills build the rows inside Fill(), which guards
 * them with m_filling so that the change handlers stay quiet. An edit runs from the delegate's
 * editor through the value text role of the model to RowEdited, which stores it and redraws the
 * cell from what is stored. Rows carry plain pointers to attributes, groups, categories and
 * products, so the row kind must be checked before a pointer is cast. Folded headings live on as
 * keys between fills and in the registry between runs.
 */
#include "fAttributeInfo.h"

#include "GridDrawing.h"
#include "Registry.h"
#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "dmDataAbstract.h"
#include "fMain.h"
#include "fProductDetails.h"
#include "kxApplicationContext.h"
#include "kxAttributeStructure.h"
#include "kxCommon_Intf.h"
#include "kxProductStructure.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "qelMiscFuncs.h"
#include "qelRegFuncs.h"
#include "qelSettings.h"
#include "uAttributeRows.h"
#include "uGridViews.h"
#include "uInfoSheets.h"
#include "uSearchPanel.h"
#include "uVehiclePageHelpers.h"
#include "uVehicleState.h"
#include "widgets/FlowPanel.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"
#include "widgets/ReadableColor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QValidator>
#include <QLabel>
#include <QVBoxLayout>

#include <climits>

namespace korv {
namespace {

constexpr int HelpImageIndex = 59;
const QColor LocalDataColor(Qt::blue);
const QString ImageText = QStringLiteral("Click to view image");

// Typing comes out in upper case.
class TUpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Changes the text through the reference instead of refusing it, and accepts whatever comes,
    // so it blocks neither typing nor the commit of an editor.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// The pop-up memo: the text in a line, the whole text in a box that drops
// down under it.
class TPopupMemoEdit : public QWidget {
public:
    explicit TPopupMemoEdit(QWidget *parent) : QWidget(parent), m_line(new QLineEdit), m_button(new QToolButton)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_line->setValidator(new TUpperCaseValidator(m_line));
        m_line->setFrame(false);
        layout->addWidget(m_line, 1);
        m_button->setObjectName(QStringLiteral("MemoButton"));
        m_button->setText(QStringLiteral("\u2026"));
        layout->addWidget(m_button);
        setFocusProxy(m_line);
        // textEdited comes from the user's typing and not from setText, so SetText can show a
        // flattened line while m_text keeps its line breaks. Typing in the line makes the line's
        // text the whole value.
        connect(m_line, &QLineEdit::textEdited, this, [this](const QString &text) {
            m_text = text;
            setProperty("touched", true);
        });
        connect(m_button, &QToolButton::clicked, this, &TPopupMemoEdit::Drop);
    }
    QString Text() const { return m_text; }
    void SetText(const QString &text)
    {
        m_text = text;
        // A line edit has one line, so "A", a line break and "B" show as "A B" while m_text keeps
        // the break for the drop-down box.
        m_line->setText(QString(text).replace(u'\n', u' '));
    }
    void Drop()
    {
        // A click outside closes a Qt::Popup, and WA_DeleteOnClose then frees it together with the
        // memo. The text goes back only through the OK button, so closing the box in another way
        // drops what was typed in it.
        auto *popup = new QFrame(this, Qt::Popup);
        popup->setAttribute(Qt::WA_DeleteOnClose);
        popup->setFrameShape(QFrame::Box);
        auto *layout = new QVBoxLayout(popup);
        layout->setContentsMargins(2, 2, 2, 2);
        auto *memo = new QPlainTextEdit(m_text, popup);
        memo->setObjectName(QStringLiteral("PopupMemo"));
        connect(memo, &QPlainTextEdit::textChanged, memo, [memo] {
            const QString text = memo->toPlainText();
            // setPlainText below raises textChanged again; this test ends that second round, since
            // the text is then in upper case already.
            if (text == text.toUpper())
                return;
            // setPlainText sends the cursor to the start. With "c" typed behind "AB" the position
            // is 3, and it is put back to 3 behind "ABC", so that typing goes on where it was.
            const int position = memo->textCursor().position();
            memo->setPlainText(text.toUpper());
            QTextCursor cursor = memo->textCursor();
            cursor.setPosition(position);
            memo->setTextCursor(cursor);
        });
        layout->addWidget(memo);
        auto *ok = new QPushButton(QStringLiteral("OK"), popup);
        layout->addWidget(ok, 0, Qt::AlignRight);
        connect(ok, &QPushButton::clicked, popup, [this, memo, popup] {
            SetText(memo->toPlainText());
            // SetText raises no textEdited, so the mark that lets setModelData store the text has
            // to be set by hand.
            setProperty("touched", true);
            popup->close();
        });
        popup->resize(qMax(width(), 240), 140);
        popup->move(mapToGlobal(QPoint(0, height())));
        popup->show();
        memo->setFocus();
    }

private:
    QLineEdit *m_line;
    QToolButton *m_button;
    // The full text with its line breaks; m_line shows it flattened to one line.
    QString m_text;
};

// Paints headings, captions and values (check boxes, links, search marks)
// and makes the value editors.
class TAttributeGridDelegate : public QStyledItemDelegate {
public:
    TAttributeGridDelegate(TAttributeInfoFrame *frame) : QStyledItemDelegate(frame), m_frame(frame) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    TAttributeInfoFrame *m_frame;
};

// Paints in two steps: the text is taken out of the option, so that the style draws just the
// background, selection and focus, and is then drawn by hand in the rectangle the style gives for
// it. That leaves font, colour and search marks to this method.
void TAttributeGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QModelIndex caption = index.siblingAtColumn(0);
    const TAttributeInfoFrame::RowKind kind = TAttributeInfoFrame::KindOf(caption);
    Q_UNUSED(kind);
    const bool heading = TAttributeInfoFrame::IsHeading(caption);
    const QString searchText = m_frame->SearchText();
    const QString text = opt.text;
    opt.text.clear();
    // A heading without a parent gets a gradient, other headings the flat button colour, and the
    // caption of a value row the alternate base. The value cells keep the background they came
    // with.
    if (caption.data(TAttributeInfoFrame::TopStyleRole).toBool()) {
        QLinearGradient gradient(opt.rect.topLeft(), opt.rect.bottomLeft());
        gradient.setColorAt(0, opt.palette.color(QPalette::Button).lighter(108));
        gradient.setColorAt(1, opt.palette.color(QPalette::Button).darker(112));
        opt.backgroundBrush = gradient;
    } else if (heading || index.column() == 0) {
        opt.backgroundBrush = index.column() == 0 && !heading ? opt.palette.alternateBase() : opt.palette.button();
    }
    // The cell is drawn first without its indicator, then the box by itself at the place the style
    // gives for a copy of the option that still has the indicator. The state comes from the
    // model's check state, and the early return leaves the cell without text.
    if (index.column() == 1 && index.data(Qt::CheckStateRole).isValid()) {
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QStyleOptionViewItem check = option;
        initStyleOption(&check, index);
        check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check, widget);
        check.state &= ~QStyle::State_HasFocus;
        check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
        return;
    }
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const bool selected = opt.state & QStyle::State_Selected;
    // While the search panel holds a text, a cell containing it is drawn with the hits marked and
    // is then finished: the bold of headings, the underline of links and the row colours below do
    // not reach it.
    if (!searchText.isEmpty() && text.contains(searchText, Qt::CaseInsensitive)) {
        DrawHighlightedText(widget, painter, selected, textRect.adjusted(0, 0, 0, 0), searchText,
                                               text);
        return;
    }
    painter->save();
    QFont font = opt.font;
    QColor color = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // Set by SetAttributeValueCell for a local value. On a selected row the highlight text colour
    // goes first, since the row's own colour is chosen for the normal background.
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.isValid() && !selected)
        color = foreground.value<QBrush>().color();
    if (heading)
        font.setBold(true);
    if (index.data(TAttributeInfoFrame::EditorRole).toInt() == int(TAttributeEditor::Hyperlink) && !text.isEmpty()) {
        font.setUnderline(true);
        if (!selected)
            color = ApplicationServices()->GetAccentColor();
    }
    if (!selected) {
        // The row's own colours (a local value's blue, a link's) are chosen
        // for a light ground; on a dark look they take a shade that reads
        // on every shade of it (a heading's is shaded top to foot).
        const QColor ground = opt.backgroundBrush.gradient() ? opt.palette.color(QPalette::Button)
                              : opt.backgroundBrush.style() != Qt::NoBrush ? opt.backgroundBrush.color()
                              : opt.palette.color((opt.features & QStyleOptionViewItem::Alternate) ? QPalette::AlternateBase
                                                                                                   : QPalette::Base);
        // The shades found under the text decide. When they are not valid, the single ground
        // colour stands in for both ends of the range; for a gradient, which has no one colour,
        // that is the button colour.
        const GroundShades painted = PaintedShades(painter, textRect);
        color = ReadableOnShades(color, painted.isValid() ? painted : GroundShades{ground, ground});
    }
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

// Makes an editor for the value cell of an attribute row, by the editor kind SetAttributeValueCell
// stored with the cell. Check boxes and links end in the default branch and get none: the box is
// toggled by the view itself and the link opens on a click. Each editor made here sets its
// "touched" property on a change, which setModelData asks for before it stores.
QWidget *TAttributeGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                              const QModelIndex &index) const
{
    if (index.column() != 1 || TAttributeInfoFrame::KindOf(index.siblingAtColumn(0)) != TAttributeInfoFrame::AttributeRow)
        return nullptr;
    QWidget *editor = nullptr;
    switch (TAttributeEditor(index.data(TAttributeInfoFrame::EditorRole).toInt())) {
    case TAttributeEditor::IntegerSpin: {
        auto *spin = new QSpinBox(parent);
        // A QSpinBox starts with the range 0 to 99 and clamps what it is given: without the full
        // range a stored 1500 would open as 99 and a negative number as 0.
        spin->setRange(INT_MIN, INT_MAX);
        spin->setFrame(false);
        connect(spin, &QSpinBox::valueChanged, spin, [spin] { spin->setProperty("touched", true); });
        editor = spin;
        break;
    }
    case TAttributeEditor::FloatSpin: {
        auto *spin = new QDoubleSpinBox(parent);
        // The default range would clamp here too. Four decimals are shown and kept, so 1.23456
        // opens as 1.2346; it stays unchanged in the store unless the user edits it.
        spin->setRange(-1e12, 1e12);
        spin->setDecimals(4);
        spin->setFrame(false);
        connect(spin, &QDoubleSpinBox::valueChanged, spin, [spin] { spin->setProperty("touched", true); });
        editor = spin;
        break;
    }
    case TAttributeEditor::Memo:
        editor = new TPopupMemoEdit(parent);
        break;
    case TAttributeEditor::PickList: {
        auto *combo = new QComboBox(parent);
        // The list offers values but does not bind the user: other text can be typed, and NoInsert
        // keeps it from being added to the list on Enter. With no attribute or no known type the
        // list is just empty.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setValidator(new TUpperCaseValidator(combo));
        if (auto *attribute = static_cast<TkxAttribute *>(TAttributeInfoFrame::ObjectOf(index.siblingAtColumn(0)))) {
            if (const TkxAttributeType *type = BrowserState()->FindAttributeType(attribute->AttributeTypeId)) {
                for (int i = 0; i < type->PickList()->GetCount(); ++i)
                    combo->addItem(type->PickList()->Items(i)->PickItem);
            }
        }
        // The drop-down may be wider than the narrow value column, so that the longest entry is
        // not cut; the 24 pixels are added to the width the entries ask for.
        combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 24);
        connect(combo, &QComboBox::currentTextChanged, combo, [combo] { combo->setProperty("touched", true); });
        editor = combo;
        break;
    }
    case TAttributeEditor::Text: {
        auto *line = new QLineEdit(parent);
        line->setFrame(false);
        line->setValidator(new TUpperCaseValidator(line));
        connect(line, &QLineEdit::textEdited, line, [line] { line->setProperty("touched", true); });
        editor = line;
        break;
    }
    default:
        return nullptr;
    }
    editor->setObjectName(QStringLiteral("ValueEditor"));
    // The grid's popup menu in the editors too.
    if (TMainForm *form = MainForm(); form && form->EditPopup()) {
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        QMenu *menu = form->EditPopup();
        connect(editor, &QWidget::customContextMenuRequested, editor,
                [editor, menu](const QPoint &position) { menu->popup(editor->mapToGlobal(position)); });
    }
    return editor;
}

void TAttributeGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(TAttributeInfoFrame::ValueTextRole).toString();
    // An empty text or one that is no number becomes 0 in the spin boxes. Real numbers are read
    // with a decimal point whatever the system's locale, to match how setModelData writes them.
    // TPopupMemoEdit has no Q_OBJECT, so it takes a dynamic_cast where the Qt widgets take a
    // qobject_cast.
    if (auto *spin = qobject_cast<QSpinBox *>(editor))
        spin->setValue(text.trimmed().toInt());
    else if (auto *real = qobject_cast<QDoubleSpinBox *>(editor))
        real->setValue(QLocale::c().toDouble(text.trimmed()));
    else if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setEditText(text);
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(text);
    else if (auto *memo = dynamic_cast<TPopupMemoEdit *>(editor))
        memo->SetText(text);
    // Filling a spin box or a combo box raises the same signals as the user's change, so the mark
    // is cleared last. Without this, moving through a row with an empty number would store the 0
    // its editor shows.
    editor->setProperty("touched", false);
}

void TAttributeGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // An editor only passed through stores nothing.
    if (!editor->property("touched").toBool())
        return;
    QString text;
    // Whole and real numbers are written without padding or group marks: a box showing 12.5000
    // gives "12.5".
    if (auto *spin = qobject_cast<QSpinBox *>(editor))
        text = QString::number(spin->value());
    else if (auto *real = qobject_cast<QDoubleSpinBox *>(editor))
        text = QLocale::c().toString(real->value(), 'g', 12);
    else if (auto *combo = qobject_cast<QComboBox *>(editor))
        text = combo->currentText();
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        text = line->text();
    else if (auto *memo = dynamic_cast<TPopupMemoEdit *>(editor))
        text = memo->Text();
    // Cleared before the store, so a second commit of the same editor, as when it loses focus
    // after Enter, does nothing.
    editor->setProperty("touched", false);
    // The change of this role raises itemChanged, and that brings RowEdited, which stores the
    // value and sets the shown text. An unchanged text raises no signal and so stores nothing.
    model->setData(index, text, TAttributeInfoFrame::ValueTextRole);
}

// The "Products" and manufacturer headings are plain rows and do not count here, though they carry
// the heading role. Use IsHeading to ask about the look of a row and this to ask whether it stands
// for a category or a group.
bool IsHeadingKind(TAttributeInfoFrame::RowKind kind)
{
    return kind == TAttributeInfoFrame::CategoryRow || kind == TAttributeInfoFrame::GroupRow;
}

// The first category in the list serves as the root. Null when the list is empty, which callers
// must check.
TkxAttributeCategory *RootCategory()
{
    TkxAttributeCategoryList *categories = BrowserState()->GetAttributeStructure()->Categories();
    return categories->GetCount() > 0 ? categories->Items(0) : nullptr;
}

} // namespace

// --- TAttributeGrid -------------------------------------------------------------

TAttributeGrid::TAttributeGrid(QWidget *parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("VehicleGrid"));
    setFrameShape(QFrame::NoFrame);
    setHeaderHidden(true);
    // Word wrap lets rows differ in height, so the view may not take the height of the first row
    // for the others.
    setUniformRowHeights(false);
    setWordWrap(true);
    setAllColumnsShowFocus(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIndentation(14);
    // Moves must arrive with no button held too, or mouseMoveEvent could not show the split cursor
    // over the divider. With the header hidden, that cursor is the only sign that the columns can
    // be dragged.
    setMouseTracking(true);
    header()->setStretchLastSection(true);
}

// The base class closes the editor and handles the hints of Tab and Shift+Tab; the hint tested
// below is the one the delegate sends for Enter. indexBelow passes over rows inside folded
// headings, and on the last row the current cell stays where it is.
void TAttributeGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeView::closeEditor(editor, hint);
    if (hint != QAbstractItemDelegate::SubmitModelCache)
        return;
    // Enter: on to the next row.
    const QModelIndex next = indexBelow(currentIndex().siblingAtColumn(0));
    if (next.isValid())
        setCurrentIndex(next.siblingAtColumn(1));
}

// Closes the open editor without a commit, so setModelData is not run and the typed text is lost.
// It calls the base version directly, and with no hint, so the current cell does not move on.
// Without an open editor nothing happens.
void TAttributeGrid::CancelEdit()
{
    if (QWidget *editor = indexWidget(currentIndex()))
        QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Three pixels to either side count as the divider: with a first column of 200, x from 197 to 203.
bool TAttributeGrid::OnDivider(const QPoint &position) const
{
    return qAbs(position.x() - columnWidth(0)) <= 3;
}

void TAttributeGrid::mousePressEvent(QMouseEvent *event)
{
    // A press on the divider is kept from the base class, which would otherwise change the current
    // cell and perhaps open an editor.
    if (event->button() == Qt::LeftButton && OnDivider(event->position().toPoint())) {
        m_dragging = true;
        return;
    }
    QTreeView::mousePressEvent(event);
}

void TAttributeGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (m_dragging) {
        // Both columns keep at least 40 pixels: in a viewport of 300 the first may be 40 to 260
        // wide. In one of 60 the upper limit of 20 is raised to 40, because qBound needs a maximum
        // no smaller than its minimum.
        setColumnWidth(0, qBound(40, position.x(), qMax(40, viewport()->width() - 40)));
        return;
    }
    viewport()->setCursor(OnDivider(position) ? Qt::SplitHCursor : Qt::ArrowCursor);
    QTreeView::mouseMoveEvent(event);
}

void TAttributeGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging)
        m_dragging = false;
    else
        QTreeView::mouseReleaseEvent(event);
    // Sent after a drag as well as after a plain click, since the frame takes the new column ratio
    // from it; the base class has dealt with a plain click by then.
    emit MouseReleased(event);
}

void TAttributeGrid::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    emit Resized();
}

// --- TAttributeInfoFrame --------------------------------------------------------

TAttributeInfoFrame::TAttributeInfoFrame(QWidget *parent)
    : TInfoSheetFrame(parent), m_searchPanel(new TSearchPanel(this)), m_grid(new TAttributeGrid(this)),
      m_rows(new QStandardItemModel(0, 2, this)), m_printGrid(new QTreeView(this)),
      m_printRows(new QStandardItemModel(0, 2, this)), m_helpPanel(new FlowPanel(this)),
      m_productDetails(new TProductDetailsFrame(this)),
      m_reportLink(std::make_unique<TTreeReportLink>(QStringLiteral("VehicleInfoLink")))
{
    setObjectName(QStringLiteral("AttributeInfoFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_searchPanel->setObjectName(QStringLiteral("SearchPanel"));
    // The panel drives two fills: a search shows the matching rows and answers whether there are
    // any, and a cancel goes back to the content of the node selected in the tree.
    m_searchPanel->OnSearch = [this](const QString &text) { return RunSearch(text); };
    m_searchPanel->OnCancel = [this] { ShowCurrentSelection(); };
    layout->addWidget(m_searchPanel);

    m_grid->setModel(m_rows);
    m_grid->setItemDelegate(new TAttributeGridDelegate(this));
    layout->addWidget(m_grid, 1);
    // The label lies inside the viewport, over the empty grid. Fill() shows it or hides it
    // according to the rows it ends up with.
    m_emptyLabel = CreateEmptyPageLabel(m_grid->viewport());
    (new QVBoxLayout(m_grid->viewport()))->addWidget(m_emptyLabel, 0, Qt::AlignTop);
    // During a fill the current row changes while rows come and go, so the handler waits; Fill()
    // updates the help once when it is done.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_filling)
            UpdateHelp();
    });
    // itemChanged comes for the frame's own writes as well as for the user's, and m_filling tells
    // them apart. Captions are in column 0 and cannot be edited.
    connect(m_rows, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (!m_filling && item->column() == 1)
            RowEdited(item);
    });
    connect(m_grid, &TAttributeGrid::MouseReleased, this, [this](QMouseEvent *event) {
        // Keeps the place of the divider as a share of the width, so that it outlives a resize:
        // 120 pixels of 400 give 0.3, and ApplyHeaderRatio turns that into 180 at a width of 600.
        // The test avoids a division by zero.
        if (m_grid->viewport()->width() > 0)
            m_rowHeaderRatio = double(m_grid->columnWidth(0)) / m_grid->viewport()->width();
        const QModelIndex index = m_grid->indexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index.column() == 1
            && index.data(EditorRole).toInt() == int(TAttributeEditor::Hyperlink) && !index.data().toString().isEmpty()) {
            // OpenImageAttribute works on the current row, so the clicked one has to become
            // current first.
            m_grid->setCurrentIndex(index);
            OpenImageAttribute();
        }
    });
    connect(m_grid, &TAttributeGrid::Resized, this, [this] {
        if (TMainForm *form = MainForm()) {
            // The watermark is renewed on a resize only if the information page is active with
            // this tab in front; the column ratio is applied in either case. PageActivated asks
            // for the watermark when the page comes up again.
            auto *page = qobject_cast<TInfoPage *>(form->GetActivePage());
            if (page && page->ActiveTab() == TInfoPage::AttributesTab)
                PostWatermark();
        }
        ApplyHeaderRatio();
    });

    m_printGrid->setObjectName(QStringLiteral("PrintGrid"));
    m_printGrid->setModel(m_printRows);
    m_printGrid->hide();

    m_helpPanel->setObjectName(QStringLiteral("HelpPanel"));
    m_helpPanel->SetBorders(Qt::TopEdge);
    m_helpPanel->SetIcon(Images32().Icon(HelpImageIndex), 32);
    m_helpPanel->hide();
    layout->addWidget(m_helpPanel);
    m_productDetails->setObjectName(QStringLiteral("ProductDetailsFrame"));
    m_productDetails->hide();
    layout->addWidget(m_productDetails);

    // The report is made from the hidden print grid and not from the visible one, so the fixed
    // caption width for paper does not disturb the user's columns.
    m_reportLink->SetComponent(m_printGrid);
    m_reportLink->SetCaptionWidth(CaptionPrintWidth);

    // Has to come before the first fill, because the headings take their folded state from this
    // key list as they are added.
    LoadCollapsedGroups();
    // Another vehicle: what is typed in the open editor is dropped.
    connect(BrowserState(), &IVehicleState::VehicleTreeBuildRequested, this,
            &TAttributeInfoFrame::CancelGridEdit);
    const kxLoginResult19 *login = ApplicationServices()->GetSessionManager()->LoginResult();
    TMainForm *form = MainForm();
    QAction *translate = form ? form->Action(QStringLiteral("TranslationAction")) : nullptr;
    // The menu serves editing and translation, so it is attached if the user may do either: with a
    // right to change values, or with the translation action visible.
    if (form && form->EditPopup() && ((login && (login->CanEdit || login->CanLocal)) || (translate && translate->isVisible()))) {
        m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
            if (TMainForm *main = MainForm())
                main->EditPopup()->popup(m_grid->viewport()->mapToGlobal(position));
        });
    }
    // With CurrentChanged an editor opens as soon as a value cell becomes current, with no second
    // click. Without the right to edit there are no triggers at all, and FocusFirstRow reads the
    // right back from this setting.
    m_grid->setEditTriggers(CanEditValues() ? QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                                                  | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                            : QAbstractItemView::NoEditTriggers);
    m_grid->setColumnWidth(0, qRound(m_grid->viewport()->width() * 0.5));
    UpdateAppearance();
}

TAttributeInfoFrame::~TAttributeInfoFrame()
{
    // An exception leaving a destructor would end the program, so a failed save is logged and the
    // folded state is lost. The grid and its rows still exist at this point, as child objects go
    // only after this body; the save needs both.
    try {
        SaveCollapsedGroups();
    } catch (const std::exception &error) {
        qWarning("korv: the collapsed headings were not saved: %s", error.what());
    }
}

QString TAttributeInfoFrame::CollapsedGroupsKey()
{
    return QString::fromUtf16(ProgramKey) + QStringLiteral("CollapsedGroups");
}

// Either right will do: changing values for everyone or keeping local ones. With no login result
// the answer is no.
bool TAttributeInfoFrame::CanEditValues() const
{
    const kxLoginResult19 *login = ApplicationServices()->GetSessionManager()->LoginResult();
    return login && (login->CanEdit || login->CanLocal);
}

QString TAttributeInfoFrame::SearchText() const
{
    return m_searchPanel->SearchText();
}

// Kind, heading mark and object are stored in column 0 only, so these three readers step there
// first and take an index from either column.
TAttributeInfoFrame::RowKind TAttributeInfoFrame::KindOf(const QModelIndex &index)
{
    return RowKind(index.siblingAtColumn(0).data(KindRole).toInt());
}

bool TAttributeInfoFrame::IsHeading(const QModelIndex &index)
{
    return index.siblingAtColumn(0).data(HeadingRole).toBool();
}

// The result has no type of its own: ask KindOf before casting it. The row does not own the object
// or keep it alive, and for the plain headings it is null.
void *TAttributeInfoFrame::ObjectOf(const QModelIndex &index)
{
    return reinterpret_cast<void *>(index.siblingAtColumn(0).data(ObjectRole).value<quintptr>());
}

// Takes two kinds of node and ignores the others. For a common install the category table is first
// moved to the record of the node; if the table is closed or the bookmark is no longer valid, the
// grid is left as it is.
void TAttributeInfoFrame::ShowNode(const TInfoNode &node)
{
    if (node.Kind == TInfoNodeKind::AttributeCategory) {
        ShowCategory(node);
    } else if (node.Kind == TInfoNodeKind::CommonInstall) {
        TDataAbstractData *tables = DataAbstractData();
        TDADataTable *table = tables ? tables->CommonInstallCategoryTable() : nullptr;
        const TDABookmark bookmark = InfoTreeSeams().NodeBookmark ? InfoTreeSeams().NodeBookmark() : 0;
        if (!table || !table->Active() || bookmark == 0 || !table->BookmarkValid(bookmark))
            return;
        table->GotoBookmark(bookmark);
        ShowCommonInstalls();
    }
}

// --- the fills ----------------------------------------------------------------

void TAttributeInfoFrame::Fill(bool resetSearch, const std::function<void()> &addRows)
{
    // Frame for all the fills, in which the order matters: close the editor, save the folded
    // state, clear, add, lay out, focus. A search passes false for resetSearch, as the fill would
    // otherwise wipe the text being searched for.
    BusyCursorScope busy;
    if (resetSearch)
        m_searchPanel->ResetSearchEdit();
    // Done while the row being edited still exists. What was typed in it is not stored.
    CancelGridEdit();
    // Reads which headings are open before their rows are removed; the new rows get their folded
    // state from the list this brings up to date.
    SyncCollapsedGroups();
    {
        // Set back on leaving the block, by an exception too, so that edits are not ignored for
        // good after a fill that failed.
        QScopedValueRollback<bool> filling(m_filling, true);
        m_grid->setUpdatesEnabled(false);
        m_rows->removeRows(0, m_rows->rowCount());
        // Updates have no such guard: without the catch a failing fill would leave the grid
        // frozen.
        try {
            addRows();
        } catch (...) {
            m_grid->setUpdatesEnabled(true);
            throw;
        }
        // Spans and folding belong to the view and not to the model, so they have to be set anew
        // for the new rows.
        ApplyRowLayout(QModelIndex());
        m_grid->setUpdatesEnabled(true);
        if (m_rows->rowCount() > 0)
            FocusFirstRow();
        // A search that finds nothing is no empty page.
        m_emptyLabel->setVisible(resetSearch && m_rows->rowCount() == 0);
    }
    UpdateHelp();
    PostWatermark();
}

// Goes to the first attribute or product, searching depth first, or to the first top row if there
// is none. The grid must hold at least one row.
void TAttributeInfoFrame::FocusFirstRow()
{
    QModelIndex first;
    std::function<bool(const QModelIndex &)> find = [&](const QModelIndex &parent) {
        for (int row = 0; row < m_rows->rowCount(parent); ++row) {
            const QModelIndex index = m_rows->index(row, 0, parent);
            const RowKind kind = KindOf(index);
            if (kind == AttributeRow || kind == ProductRow) {
                first = index;
                return true;
            }
            if (find(index))
                return true;
        }
        return false;
    };
    if (!find(QModelIndex()))
        first = m_rows->index(0, 0);
    // Opens the headings above it when they were collapsed, as the grid's
    // focus would.
    for (QModelIndex parent = first.parent(); parent.isValid(); parent = parent.parent())
        m_grid->expand(parent);
    // The triggers are lifted while the current cell is set, because CurrentChanged would open an
    // editor after each fill without the user asking. They are restored to the same set the
    // constructor gave, provided the grid was editable before.
    const bool editable = m_grid->editTriggers() != QAbstractItemView::NoEditTriggers;
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // On an attribute the value cell becomes current, so the user can start typing there; other
    // rows take the caption cell.
    m_grid->setCurrentIndex(KindOf(first) == AttributeRow ? first.siblingAtColumn(1) : first);
    if (editable)
        m_grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                                | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Starts at the top and then scrolls only as far as the current row needs, so the headings
    // above it stay in view if they fit.
    m_grid->scrollToTop();
    m_grid->scrollTo(m_grid->currentIndex());
}

void TAttributeInfoFrame::ShowCategory(const TInfoNode &node)
{
    Fill(true, [this, &node] {
        // The tree's own selection goes first. With no selected category or no serials in the
        // node, the content of the node's category is shown instead; without a category either,
        // the grid stays empty.
        const QList<TkxAttributeCategory *> selected =
            InfoTreeSeams().SelectedCategories ? InfoTreeSeams().SelectedCategories() : QList<TkxAttributeCategory *>();
        if (selected.isEmpty() || node.Selection.Serials.isEmpty()) {
            if (auto *category = static_cast<TkxAttributeCategory *>(node.Data))
                AddCategoryContent(nullptr, category);
            return;
        }
        // One selected node shows its content with no heading of its own. With two or more each
        // category gets a heading, to tell their contents apart.
        const bool several = node.Selection.Serials.size() >= 2;
        for (TkxAttributeCategory *category : selected) {
            QStandardItem *parent = nullptr;
            if (several) {
                // Always open: the key list is not asked.
                parent = AddHeading(nullptr, category->Category, CategoryRow, category);
            }
            AddCategoryContent(parent, category);
        }
    });
}

void TAttributeInfoFrame::AddRootContent()
{
    // The root gets no row itself; what it holds stands at the top level.
    if (TkxAttributeCategory *root = RootCategory())
        AddCategoryContent(nullptr, root);
}

namespace {

// Rows in display order, depth first.
void CollectRows(QStandardItem *parent, QList<QStandardItem *> &rows)
{
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem *item = parent->child(row, 0);
        // A row is listed ahead of the rows below it, and RemoveRows relies on that order.
        rows << item;
        CollectRows(item, rows);
    }
}

// Looks through all levels below the item. Products do not count, so a group that holds nothing
// else has no attribute in this sense.
bool HasAttributeBelow(const QStandardItem *item)
{
    for (int row = 0; row < item->rowCount(); ++row) {
        const QStandardItem *child = item->child(row, 0);
        if (child->data(TAttributeInfoFrame::KindRole).toInt() == TAttributeInfoFrame::AttributeRow
            || HasAttributeBelow(child))
            return true;
    }
    return false;
}

} // namespace

// The list must be in the order of CollectRows, parents first. For a group and an attribute in it,
// the attribute is removed and then the group; the other way round, removing the group would free
// the attribute and leave its pointer in the list dangling.
void TAttributeInfoFrame::RemoveRows(QList<QStandardItem *> rows)
{
    // From the last to the first, so that no row is freed before its own
    // rows are.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        QStandardItem *item = *it;
        QStandardItem *parent = item->parent() ? item->parent() : m_rows->invisibleRootItem();
        parent->removeRow(item->row());
    }
}

// Builds the whole tree from the root and then cuts it down in two rounds: first the attributes
// the table does not list, then the categories and groups left without an attribute. A group with
// only products goes in the second round, and its products with it.
void TAttributeInfoFrame::ShowCommonInstalls()
{
    Fill(true, [this] {
        AddRootContent();
        QSet<int> listed;
        TDataAbstractData *tables = DataAbstractData();
        TDADataTable *table = tables ? tables->CommonInstallAttributeTable() : nullptr;
        // With the table missing or closed the set stays empty, so the attributes are all dropped,
        // the headings after them, and the page ends up empty.
        if (table && table->Active()) {
            const int field = table->FieldByName(QStringLiteral("AttributeId"));
            for (int row = 0; row < table->RecordCount(); ++row)
                listed.insert(table->ViewValue(row, field).toInt());
        }
        QList<QStandardItem *> rows;
        CollectRows(m_rows->invisibleRootItem(), rows);
        QList<QStandardItem *> drop;
        for (QStandardItem *item : std::as_const(rows)) {
            if (item->data(KindRole).toInt() != AttributeRow)
                continue;
            auto *attribute = reinterpret_cast<TkxAttribute *>(item->data(ObjectRole).value<quintptr>());
            if (!listed.contains(attribute->AttributeId))
                drop << item;
        }
        RemoveRows(drop);
        // Must be collected again: the old list still holds pointers to the rows just freed.
        rows.clear();
        CollectRows(m_rows->invisibleRootItem(), rows);
        drop.clear();
        for (QStandardItem *item : std::as_const(rows)) {
            if (IsHeadingKind(RowKind(item->data(KindRole).toInt())) && !HasAttributeBelow(item))
                drop << item;
        }
        RemoveRows(drop);
    });
}

// Fills the grid with everything and then removes what does not fit. Blank rows hidden by
// m_hideBlankValues are not added in the first place, so a search does not bring them back.
void TAttributeInfoFrame::ShowSearchResults(const QString &text)
{
    Fill(false, [this, &text] {
        AddRootContent();
        const QString upper = text.toUpper();
        const auto matches = [&upper](const QStandardItem *caption, const QStandardItem *value) {
            // An empty text is contained in every string, so without this test it would keep all
            // the rows; as it is, it keeps none.
            if (upper.isEmpty())
                return false;
            if (caption->text().toUpper().contains(upper))
                return true;
            // The value role and not the shown text is searched, because a check box cell shows no
            // text. Its stored value can be found this way.
            return value && value->data(ValueTextRole).toString().toUpper().contains(upper);
        };
        QList<QStandardItem *> drop;
        // Whether the row or a row below it matches; rows of a branch with
        // no match on the path and none below go.
        const std::function<bool(QStandardItem *, bool)> walk = [&](QStandardItem *parent, bool pathMatches) {
            bool any = false;
            for (int row = 0; row < parent->rowCount(); ++row) {
                QStandardItem *caption = parent->child(row, 0);
                const bool self = matches(caption, parent->child(row, 1));
                const bool below = walk(caption, pathMatches || self);
                // Searching for "brake", a heading "Brakes" keeps all its rows through
                // pathMatches, even one called "Pad width". A heading "Engine" with one matching
                // row stays for that row's sake, while its other rows go.
                if (!self && !below && !pathMatches)
                    drop << caption;
                any = any || self || below;
            }
            return any;
        };
        walk(m_rows->invisibleRootItem(), false);
        QList<QStandardItem *> rows;
        CollectRows(m_rows->invisibleRootItem(), rows);
        // The walk notes a row after those below it, but RemoveRows needs it ahead of them. Going
        // through the rows in display order and picking the noted ones puts the list right.
        QList<QStandardItem *> ordered;
        for (QStandardItem *item : std::as_const(rows))
            if (drop.contains(item))
                ordered << item;
        RemoveRows(ordered);
    });
}

void TAttributeInfoFrame::ShowCurrentSelection()
{
    const TInfoNodeSource &source = InfoNodeSource();
    // The installed source is asked first and the favourites stand in if it gives no node. With
    // neither, the grid keeps what it shows. A common install is filled without moving the
    // category table, unlike in ShowNode.
    std::optional<TInfoNode> node = source ? source() : std::nullopt;
    if (!node && InfoTreeSeams().FavoriteNode)
        node = InfoTreeSeams().FavoriteNode();
    if (!node)
        return;
    if (node->Kind == TInfoNodeKind::CommonInstall)
        ShowCommonInstalls();
    else if (node->Kind == TInfoNodeKind::AttributeCategory)
        ShowCategory(*node);
}

// --- rows -----------------------------------------------------------------------

namespace {

// This and the next two answer whether a branch would show a value anywhere below, so that hiding
// blank values takes blank headings along. They stop at the first value found. Products are not
// looked at, so with blanks hidden a group without attribute values is left out even if it has
// products.
bool ListHasValue(TkxAttributeList *list)
{
    for (int i = 0; i < list->GetCount(); ++i)
        if (!BrowserState()->GetAttributeDisplayText(list->Items(i)).isEmpty())
            return true;
    return false;
}

bool GroupHasValue(TkxAttributeGroup *group)
{
    if (ListHasValue(group->Attributes()))
        return true;
    for (int i = 0; i < group->Groups()->GetCount(); ++i)
        if (GroupHasValue(group->Groups()->Items(i)))
            return true;
    return false;
}

bool CategoryHasValue(TkxAttributeCategory *category)
{
    if (ListHasValue(category->Attributes()))
        return true;
    for (int i = 0; i < category->Groups()->GetCount(); ++i)
        if (GroupHasValue(category->Groups()->Items(i)))
            return true;
    for (int i = 0; i < category->Categories()->GetCount(); ++i)
        if (CategoryHasValue(category->Categories()->Items(i)))
            return true;
    return false;
}

// AddCategories skips the category with this id, along with everything below it, whether or not it
// has values.
constexpr int HiddenCategoryId = 254;

} // namespace

// A heading is a row of one cell, which ApplyRowLayout stretches over both columns, so code
// reading column 1 must expect no item there. A row without a parent goes to the top level and is
// marked for the gradient.
QStandardItem *TAttributeInfoFrame::AddHeading(QStandardItem *parent, const QString &caption, RowKind kind, void *object)
{
    auto *item = new QStandardItem(caption);
    item->setEditable(false);
    item->setData(int(kind), KindRole);
    item->setData(QVariant::fromValue(quintptr(object)), ObjectRole);
    item->setData(parent == nullptr, TopStyleRole);
    item->setData(true, HeadingRole);
    (parent ? parent : m_rows->invisibleRootItem())->appendRow(item);
    return item;
}

QStandardItem *TAttributeInfoFrame::AddValueRow(QStandardItem *parent, const QString &caption, RowKind kind,
                                                void *object)
{
    auto *item = new QStandardItem(caption);
    item->setEditable(false);
    item->setData(int(kind), KindRole);
    item->setData(QVariant::fromValue(quintptr(object)), ObjectRole);
    auto *value = new QStandardItem;
    value->setEditable(false);
    // No editor kind: product rows keep this value, while SetAttributeValueCell overwrites it for
    // attributes.
    value->setData(-1, EditorRole);
    (parent ? parent : m_rows->invisibleRootItem())->appendRow({item, value});
    return item;
}

// Sets the order within a category: subcategories, then groups, then its own attributes. It calls
// itself through AddCategories until the structure ends.
void TAttributeInfoFrame::AddCategoryContent(QStandardItem *parent, TkxAttributeCategory *category)
{
    AddCategories(parent, category->Categories());
    AddGroups(parent, category->Groups());
    AddAttributes(parent, category->Attributes());
}

void TAttributeInfoFrame::AddCategories(QStandardItem *parent, TkxAttributeCategoryList *list)
{
    for (int i = 0; i < list->GetCount(); ++i) {
        TkxAttributeCategory *category = list->Items(i);
        if (category->CategoryId == HiddenCategoryId || (m_hideBlankValues && !CategoryHasValue(category)))
            continue;
        QStandardItem *row = AddHeading(parent, category->Category, CategoryRow, category);
        // Just noted in the row here; ApplyRowLayout passes it on to the view once the whole tree
        // stands.
        row->setData(m_collapsedKeys.contains(CategoryCollapseKey(category->CategoryId)), CollapsedRole);
        AddCategoryContent(row, category);
    }
}

void TAttributeInfoFrame::AddGroups(QStandardItem *parent, TkxAttributeGroupList *list)
{
    for (int i = 0; i < list->GetCount(); ++i) {
        TkxAttributeGroup *group = list->Items(i);
        if (m_hideBlankValues && !GroupHasValue(group))
            continue;
        QStandardItem *row = AddHeading(parent, group->Group, GroupRow, group);
        row->setData(m_collapsedKeys.contains(GroupCollapseKey(group->GroupId)), CollapsedRole);
        AddGroups(row, group->Groups());
        AddAttributes(row, group->Attributes());
        AddProducts(row, group->GroupId);
    }
}

void TAttributeInfoFrame::AddAttributes(QStandardItem *parent, TkxAttributeList *list)
{
    for (int i = 0; i < list->GetCount(); ++i) {
        TkxAttribute *attribute = list->Items(i);
        if (m_hideBlankValues && BrowserState()->GetAttributeDisplayText(attribute).isEmpty())
            continue;
        QStandardItem *caption = AddValueRow(parent, attribute->Caption, AttributeRow, attribute);
        // A top row reports no parent, though it is held by the invisible root, so the value cell
        // has to be looked up there.
        QStandardItem *owner = caption->parent() ? caption->parent() : m_rows->invisibleRootItem();
        SetAttributeValueCell(caption, owner->child(caption->row(), 1), attribute);
    }
}

// Brings a row in line with its attribute, both in a fill and after an edit. It must run with
// m_filling set, since its writes raise itemChanged, which would otherwise come back to RowEdited
// as if the user had typed.
void TAttributeInfoFrame::SetAttributeValueCell(QStandardItem *caption, QStandardItem *value, TkxAttribute *attribute)
{
    const kxLoginResult19 *login = ApplicationServices()->GetSessionManager()->LoginResult();
    const bool canLocal = login && login->CanLocal;
    const TAttributeEditor editor =
        ChooseAttributeEditor(BrowserState()->FindAttributeType(attribute->AttributeTypeId), canLocal);
    const QString text = BrowserState()->GetAttributeDisplayText(attribute);
    value->setData(int(editor), EditorRole);
    value->setData(text, ValueTextRole);
    const bool editable = CanEditValues();
    if (editor == TAttributeEditor::CheckBox) {
        value->setText(QString());
        value->setCheckable(true);
        value->setCheckState(CheckBoxChecked(text) ? Qt::Checked : Qt::Unchecked);
        // The flags are replaced as a whole, which also takes away the text editing a new item
        // starts with. Without the right to edit, the box still shows its state but cannot be
        // toggled.
        value->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                                 : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    } else {
        value->setText(text);
        // A link has no editor, as a click on it opens the picture.
        value->setEditable(editable && editor != TAttributeEditor::Hyperlink);
    }
    // A local value shows in blue, with the server's value as the hint.
    const bool local = !attribute->LocalValue().isEmpty() && editor != TAttributeEditor::Hyperlink;
    for (QStandardItem *item : {caption, value}) {
        // The empty variants matter after an edit: they take the colour and the hint away again
        // from a row whose local value is gone.
        item->setData(local ? QVariant(QBrush(LocalDataColor)) : QVariant(), Qt::ForegroundRole);
        item->setData(local ? QVariant(LocalValueHint(attribute->Value())) : QVariant(), Qt::ToolTipRole);
    }
}

// Adds the vehicle's products of this group below it, under a "Products" heading and one heading
// for each manufacturer. Universal products take part only if the browser state says so.
void TAttributeInfoFrame::AddProducts(QStandardItem *groupRow, int groupId)
{
    TBrowserState *data = BrowserState();
    const bool universal = data->ShowUniversalProducts();
    QList<const TkxProduct *> candidates;
    for (int i = 0; i < data->VehicleProducts().Count(); ++i) {
        const TkxProduct *product = data->VehicleProducts().At(i);
        if (universal || !product->Universal)
            candidates << product;
    }
    if (candidates.isEmpty())
        return;
    TqelSettings *ranks = data->GetRankSettings();
    // The rank settings use the manufacturer's id as the key: for id 12, "12" holds the rank, with
    // -1 if there is none, and "12chk" holds whether the manufacturer is shown.
    const bool ranked = ranks->GetBoolean(QStringLiteral("Ranked"), false);
    const QStringList names = RankedManufacturerNames(
        candidates, [ranks](int id) { return ranks->GetInteger(QString::number(id), -1); });
    TkxManufacturerList *manufacturers = data->GetManufacturers();
    // Finds a heading by its caption, ignoring case, or adds it, so that the products of one
    // manufacturer gather under a single heading. Value rows with the same text are not taken for
    // it.
    const auto childHeading = [this](QStandardItem *parent, const QString &caption) {
        for (int row = 0; row < parent->rowCount(); ++row) {
            QStandardItem *child = parent->child(row, 0);
            if (child->data(KindRole).toInt() == PlainRow && child->data(HeadingRole).toBool()
                && child->text().compare(caption, Qt::CaseInsensitive) == 0)
                return child;
        }
        return AddHeading(parent, caption, PlainRow, nullptr);
    };
    for (const QString &name : names) {
        // All candidates are gone through once for each name, which puts the manufacturers in the
        // order of the names and leaves the products of each in the order of the vehicle's list.
        for (const TkxProduct *product : std::as_const(candidates)) {
            const kxIntegerArray *groups = product->AttributeGroups();
            bool inGroup = false;
            for (int i = 0; groups && i < groups->Count() && !inGroup; ++i)
                inGroup = groups->GetItems(i) == groupId;
            if (!inGroup || product->Manufacturer.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // The choice of manufacturers applies while ranking is switched on. One with no such
            // setting counts as chosen.
            if (ranked && !ranks->GetBoolean(QString::number(product->ManufacturerId) + QStringLiteral("chk"), true))
                continue;
            const int index = manufacturers->IndexOfManufacturerId(product->ManufacturerId);
            if (index < 0)
                continue;
            // The headings are made only when a product has passed all the tests, so no empty
            // "Products" heading is left in a group.
            QStandardItem *products = childHeading(groupRow, QStringLiteral("Products"));
            QStandardItem *maker = childHeading(products, manufacturers->GetItem(index)->Manufacturer);
            QStandardItem *row = AddValueRow(maker, product->PartNumber, ProductRow, const_cast<TkxProduct *>(product));
            QStandardItem *value = maker->child(row->row(), 1);
            value->setText(product->Description.toUpper());
            // Stored as the value too, since the search and SelectionText read this role and not
            // the shown text.
            value->setData(product->Description.toUpper(), ValueTextRole);
        }
    }
}

void TAttributeInfoFrame::ApplyRowLayout(const QModelIndex &parent)
{
    for (int row = 0; row < m_rows->rowCount(parent); ++row) {
        const QModelIndex index = m_rows->index(row, 0, parent);
        if (index.data(HeadingRole).toBool()) {
            m_grid->setFirstColumnSpanned(row, parent, true);
            // Headings without a folded mark come out open. Those are the "Products" and
            // manufacturer rows and the categories of a multiple selection.
            m_grid->setExpanded(index, !index.data(CollapsedRole).toBool());
        } else {
            m_grid->setFirstColumnSpanned(row, parent, false);
        }
        ApplyRowLayout(index);
    }
}

// --- collapsed headings ---------------------------------------------------------

void TAttributeInfoFrame::SyncCollapsedGroups()
{
    // Updates the keys of the categories and groups now in the grid and leaves others alone, so
    // the folding of a category not shown at the moment is kept. Plain headings have no key, and
    // their folding is lost with the next fill.
    const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int row = 0; row < m_rows->rowCount(parent); ++row) {
            const QModelIndex index = m_rows->index(row, 0, parent);
            const RowKind kind = KindOf(index);
            if (kind == CategoryRow || kind == GroupRow) {
                const QString key = kind == CategoryRow
                                        ? CategoryCollapseKey(static_cast<TkxAttributeCategory *>(ObjectOf(index))->CategoryId)
                                        : GroupCollapseKey(static_cast<TkxAttributeGroup *>(ObjectOf(index))->GroupId);
                if (m_grid->isExpanded(index))
                    m_collapsedKeys.removeAll(key);
                else if (!m_collapsedKeys.contains(key))
                    m_collapsedKeys << key;
            }
            walk(index);
        }
    };
    walk(QModelIndex());
}

void TAttributeInfoFrame::LoadCollapsedGroups()
{
    TRegistry reg;
    // The names of the values are the keys themselves. If the registry key cannot be opened, the
    // list is left as it is.
    if (reg.OpenKeyReadOnly(CollapsedGroupsKey()))
        m_collapsedKeys = reg.GetValueNames();
}

void TAttributeInfoFrame::SaveCollapsedGroups()
{
    // Takes in what the user has folded or opened since the last fill.
    SyncCollapsedGroups();
    // The old list or the new one reaches the file, never half of either.
    RegistryBatch batch(HKEY_CURRENT_USER);
    TRegistry reg;
    if (!reg.OpenKey(CollapsedGroupsKey(), true))
        return;
    // The old names are removed first; without this a heading opened since would come back folded.
    // The 0 written below means nothing, as loading reads the names alone.
    DeleteRegValues(reg);
    for (const QString &key : std::as_const(m_collapsedKeys))
        reg.WriteInteger(key, 0);
    batch.Commit();
}

// --- help, editing, images ------------------------------------------------------

void TAttributeInfoFrame::UpdateHelp()
{
    MainFormUpdateScope frozen;
    const QModelIndex current = m_grid->currentIndex();
    // With no current row it counts as a plain one, which clears both panels.
    const RowKind kind = current.isValid() ? KindOf(current) : PlainRow;
    if (kind == AttributeRow) {
        auto *attribute = static_cast<TkxAttribute *>(ObjectOf(current));
        m_helpPanel->SetTitle(attribute->Caption.trimmed());
        m_helpPanel->SetText(AttributeHelpText(attribute->Description));
        // The panel appears only for a description with some text. The product details are told
        // about the row in every branch, so that the product of an earlier row does not stay on
        // view.
        m_helpPanel->setVisible(!attribute->Description.trimmed().isEmpty());
        m_productDetails->ShowProduct(nullptr);
    } else if (kind == ProductRow) {
        m_helpPanel->hide();
        m_productDetails->ShowProduct(static_cast<TkxProduct *>(ObjectOf(current)));
    } else {
        m_helpPanel->hide();
        m_productDetails->ShowProduct(nullptr);
    }
    // A panel coming up below takes height from the grid and could push the current row out of
    // sight.
    if (current.isValid())
        m_grid->scrollTo(current);
}

void TAttributeInfoFrame::RowEdited(QStandardItem *valueItem)
{
    if (!valueItem)
        return;
    const QModelIndex caption = valueItem->index().siblingAtColumn(0);
    if (KindOf(caption) != AttributeRow)
        return;
    auto *attribute = static_cast<TkxAttribute *>(ObjectOf(caption));
    // For a check box the state of the box is the value and is turned into its text form; for the
    // others the text was left in the value role by setModelData.
    const bool check = valueItem->isCheckable();
    const QString text = check ? CheckBoxValue(valueItem->checkState() == Qt::Checked)
                               : valueItem->data(ValueTextRole).toString();
    TBrowserState *data = BrowserState();
    // A text that differs only in case is not stored. The editors turn typing into upper case, so
    // an old value in small letters would otherwise be rewritten without a real change.
    if (text.compare(data->GetAttributeDisplayText(attribute), Qt::CaseInsensitive) != 0) {
        try {
            data->SetAttributeValue(attribute, text);
        } catch (const std::exception &error) {
            ShowMessageBox(MessageKind::Error, QString::fromUtf8(error.what()), this);
        }
    }
    // The row shows what is stored now.
    QScopedValueRollback<bool> filling(m_filling, true);
    // Runs after a failed store as well, and the cell then goes back to the old value. After a
    // good one it also sets the visible text, which the delegate leaves alone.
    SetAttributeValueCell(m_rows->itemFromIndex(caption), valueItem, attribute);
}

void TAttributeInfoFrame::CancelGridEdit()
{
    m_grid->CancelEdit();
}

void TAttributeInfoFrame::OpenImageAttribute()
{
    const QModelIndex current = m_grid->currentIndex();
    if (KindOf(current) != AttributeRow)
        return;
    // Passes on the attribute's own value, not the text shown in the cell.
    PreviewVehiclePicture(static_cast<TkxAttribute *>(ObjectOf(current))->Value());
}

// --- search, translation, appearance ---------------------------------------------

bool TAttributeInfoFrame::RunSearch(const QString &text)
{
    ShowSearchResults(text);
    return m_rows->rowCount() > 0;
}

void TAttributeInfoFrame::Search()
{
    m_searchPanel->FocusSearch();
}

QString TAttributeInfoFrame::SelectionText() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return QString();
    const QModelIndex caption = current.siblingAtColumn(0);
    const QModelIndex value = current.siblingAtColumn(1);
    if (IsHeading(caption))
        return caption.data().toString();
    // Both parts go in with one arg call, so a "%1" or "%2" inside a caption is not taken for a
    // place marker. The value role gives a check box a text here too.
    return QStringLiteral("%1: %2").arg(caption.data().toString(), value.data(ValueTextRole).toString());
}

void TAttributeInfoFrame::TranslateSelection()
{
    if (TMainForm *form = MainForm())
        form->ShowTranslatePanel(SelectionText());
}

bool TAttributeInfoFrame::CanTranslate()
{
    return m_grid->currentIndex().isValid();
}

void TAttributeInfoFrame::PageActivated()
{
    PostWatermark();
}

void TAttributeInfoFrame::UpdateAppearance()
{
    m_productDetails->UpdateAppearance();
    m_searchPanel->UpdateAppearance();
}

void TAttributeInfoFrame::ApplyHeaderRatio()
{
    m_grid->setColumnWidth(0, qRound(m_grid->viewport()->width() * m_rowHeaderRatio));
}

// Gathers requests: while one is waiting, further ones are dropped, so a row of resizes leads to
// one new watermark. The queued call runs from the event loop, after the fill or resize that asked
// for it.
void TAttributeInfoFrame::PostWatermark()
{
    if (m_watermarkPending)
        return;
    m_watermarkPending = true;
    QMetaObject::invokeMethod(this, &TAttributeInfoFrame::UpdateWatermark, Qt::QueuedConnection);
}

void TAttributeInfoFrame::UpdateWatermark()
{
    // Cleared first, so that a request made from here on is queued again and not lost.
    m_watermarkPending = false;
    const QPixmap picture = GridImageCollection().Picture(WatermarkIndex);
    if (picture.isNull())
        return;
    // The old watermark is in no member; it is found by its type among the viewport's direct
    // children and removed, so that watermarks do not pile up. Without a picture the method has
    // returned before this.
    delete m_grid->viewport()->findChild<TGridWatermark *>(QString(), Qt::FindDirectChildrenOnly);
    new TGridWatermark(m_grid, picture);
}

// --- printing --------------------------------------------------------------------

void TAttributeInfoFrame::CopyToPrintGrid()
{
    // Emptied and filled for each print, so the paper shows the values as they are now. A clone
    // takes an item's data but not its children, which is why the copy goes down the tree itself,
    // with one cell for a heading and two for a value row.
    m_printRows->removeRows(0, m_printRows->rowCount());
    const std::function<void(const QModelIndex &, QStandardItem *)> copy = [&](const QModelIndex &parent,
                                                                                QStandardItem *target) {
        for (int row = 0; row < m_rows->rowCount(parent); ++row) {
            QList<QStandardItem *> items;
            QStandardItem *caption = m_rows->itemFromIndex(m_rows->index(row, 0, parent))->clone();
            items << caption;
            if (!caption->data(HeadingRole).toBool())
                items << m_rows->itemFromIndex(m_rows->index(row, 1, parent))->clone();
            target->appendRow(items);
            copy(m_rows->index(row, 0, parent), caption);
        }
    };
    copy(QModelIndex(), m_printRows->invisibleRootItem());
    // A second walk, once the rows are in place. Both trees have the same shape, so equal row
    // numbers belong together, and headings folded on the screen are folded in the print grid too.
    const std::function<void(const QModelIndex &, const QModelIndex &)> layout = [&](const QModelIndex &source,
                                                                                     const QModelIndex &target) {
        for (int row = 0; row < m_rows->rowCount(source); ++row) {
            m_printGrid->setFirstColumnSpanned(row, target, m_grid->isFirstColumnSpanned(row, source));
            m_printGrid->setExpanded(m_printRows->index(row, 0, target), m_grid->isExpanded(m_rows->index(row, 0, source)));
            layout(m_rows->index(row, 0, source), m_printRows->index(row, 0, target));
        }
    };
    layout(QModelIndex(), QModelIndex());
    // The same width the report link was given in the constructor, whatever the width of the
    // visible column.
    m_printGrid->setColumnWidth(0, CaptionPrintWidth);
}

void TAttributeInfoFrame::Print()
{
    CopyToPrintGrid();
    IApplicationServices *data = ApplicationServices();
    m_reportLink->SetReportTitle(BrowserState()->GetVehicleTitle());
    data->PreviewReport(m_reportLink.get(), true, true);
}

bool TAttributeInfoFrame::CanPrint()
{
    return m_rows->rowCount() > 0;
}

} // namespace korv
