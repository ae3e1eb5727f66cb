#include "ScreenRegions.h"

#include "LookController.h"
#include "widgets/Scheduler.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDeadlineTimer>
#include <QCommandLinkButton>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextEdit>
#include <QTextItem>
#include <QToolButton>
#include <QThread>
#include <QTreeView>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace korv {
namespace {

QString Describe(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += u' ' + widget->objectName();
    return name;
}

QString OneLine(QString text)
{
    text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ').replace(QChar::LineSeparator, u' ');
    return text.simplified().left(60);
}


// Where a widget paints text of its own (an empty grid's sentence, group
// rows, the scheduler's day and event texts, a tab's caption) and where it
// draws its pictures (a cell's icon, a combo box's swatch, wherever the
// style lays them): its paint event is played into a device that keeps
// each piece of text drawn, with its place and font, and each picture's
// place, and draws nothing.
class TextRecorder : public QPaintDevice {
public:
    struct Piece {
        QRect rect;
        QString text;
        QFont font;
    };

    struct Picture {
        QRect rect;
        bool shown; // not drawn see-through (a line edit's clear button with no text)
    };

    explicit TextRecorder(const QWidget *widget) : m_widget(widget), m_engine(this) {}

    QPaintEngine *paintEngine() const override { return const_cast<Engine *>(&m_engine); }
    QList<Piece> pieces;
    QList<Picture> pictures;
    QList<QRect> boxes; // the outlines of check boxes: rectangles of a box's size
    QList<QLine> rowLines; // lines drawn across: a grid's between its rows

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_widget->width();
        case PdmHeight:
            return m_widget->height();
        case PdmWidthMM:
            return m_widget->widthMM();
        case PdmHeightMM:
            return m_widget->heightMM();
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmDpiX:
            return m_widget->logicalDpiX();
        case PdmDpiY:
            return m_widget->logicalDpiY();
        case PdmPhysicalDpiX:
            return m_widget->physicalDpiX();
        case PdmPhysicalDpiY:
            return m_widget->physicalDpiY();
        case PdmNumColors:
            return m_widget->colorCount();
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder *device) : QPaintEngine(AllFeatures), m_device(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &at, const QPixmap &, const QRectF &) override { Picture(at); }
        void drawImage(const QRectF &at, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
        {
            Picture(at);
        }
        void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawLines(const QLineF *lines, int count) override
        {
            for (int i = 0; i < count; ++i) {
                const QLineF line = painter()->deviceTransform().map(lines[i]);
                if (std::abs(line.dy()) < 0.5 && std::abs(line.dx()) >= 1)
                    m_device->rowLines << QLine(int(std::floor(std::min(line.x1(), line.x2()))), int(std::floor(line.y1())),
                                                int(std::ceil(std::max(line.x1(), line.x2()))), int(std::floor(line.y1())));
            }
        }
        using QPaintEngine::drawLines;
        // A check box is outlined round its box (Fusion's antialiased
        // outline half a pixel in, the look's on the box's outer pixels):
        // a rectangle a pixel short of the box's size each way.
        void drawRects(const QRectF *rects, int count) override
        {
            const QWidget *widget = m_device->m_widget;
            const QSize box(widget->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
                            widget->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget));
            for (int i = 0; i < count; ++i) {
                const QRectF drawn = painter()->deviceTransform().mapRect(rects[i]);
                if (std::abs(drawn.width() + 1 - box.width()) > 0.5 || std::abs(drawn.height() + 1 - box.height()) > 0.5)
                    continue;
                const QRect at(QPoint(int(std::floor(drawn.x())), int(std::floor(drawn.y()))), box);
                if (!m_device->boxes.contains(at))
                    m_device->boxes << at;
            }
        }
        void drawEllipse(const QRectF &) override {}
        void drawPoints(const QPointF *, int) override {}
        void drawTextItem(const QPointF &at, const QTextItem &item) override
        {
            if (item.text().trimmed().isEmpty())
                return;
            const QRectF local(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            // A pixel round it for the glyphs' antialiased edges, but none
            // past the clip: a cell's text stands on the cell's ground, not
            // on the row or header beside it.
            QRect rect = painter()->deviceTransform().mapRect(local).toAlignedRect().adjusted(-1, -1, 1, 1);
            if (painter()->hasClipping())
                rect &= painter()->deviceTransform().mapRect(painter()->clipBoundingRect()).toAlignedRect();
            if (!rect.isEmpty())
                m_device->pieces.append({rect, item.text(), item.font()});
        }

    private:
        void Picture(const QRectF &at)
        {
            QRect rect = painter()->deviceTransform().mapRect(at).toAlignedRect();
            if (painter()->hasClipping())
                rect &= painter()->deviceTransform().mapRect(painter()->clipBoundingRect()).toAlignedRect();
            if (!rect.isEmpty())
                m_device->pictures.append({rect, painter()->opacity() > 0.05});
        }

        TextRecorder *m_device;
    };

    const QWidget *m_widget;
    Engine m_engine;
};

// What `widget` paints itself, in its own coordinates; its children are
// left to themselves.
struct Painted {
    QList<TextRecorder::Piece> text;
    QList<TextRecorder::Picture> pictures;
    QList<QRect> boxes;
    QList<QLine> rowLines;
};
Painted PaintedBy(QWidget *widget)
{
    TextRecorder recorder(widget);
    widget->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
    return {recorder.pieces, recorder.pictures, recorder.boxes, recorder.rowLines};
}

// The pictures of at most `size` (give or take a pixel of scaling) that
// `widget` paints, left to right: a face's or a bevel's larger pixmaps are
// no picture.
QList<TextRecorder::Picture> PaintedPictures(QWidget *widget, const QSize &size)
{
    QList<TextRecorder::Picture> pictures = PaintedBy(widget).pictures;
    pictures.removeIf([size](const TextRecorder::Picture &picture) {
        return picture.rect.width() > size.width() + 1 || picture.rect.height() > size.height() + 1;
    });
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const auto &a, const auto &b) { return a.rect.left() < b.rect.left(); });
    return pictures;
}

// The option a widget paints with (a spin box's has its buttons and which
// way it can step).
template <class Option, class Widget>
Option StyleOptionOf(Widget *widget)
{
    struct Options : Widget {
        using Widget::initStyleOption;
    };
    Option option;
    (widget->*&Options::initStyleOption)(&option);
    return option;
}

// Where a check box or a radio button draws its box or circle, with the
// option it paints with.
template <class Button>
QRect IndicatorOf(Button *button, QStyle::SubElement element)
{
    const QStyleOptionButton option = StyleOptionOf<QStyleOptionButton>(button);
    return button->style()->subElementRect(element, &option, button);
}

bool IsCheckMark(ScreenRegion::Kind kind)
{
    return kind == ScreenRegion::CheckBox || kind == ScreenRegion::TickedBox || kind == ScreenRegion::RadioButton
           || kind == ScreenRegion::ChosenRadioButton || kind == ScreenRegion::Edge || kind == ScreenRegion::GroupBox
           || kind == ScreenRegion::Cell || kind == ScreenRegion::Frame;
}

// Gathers the places of one window's widgets in the root's coordinates.
class RegionWalk {
public:
    explicit RegionWalk(QWidget *root) : m_root(root) {}

    QList<ScreenRegion> Walk()
    {
        Visit(m_root, m_root->rect());
        return m_regions;
    }

private:
    void Add(ScreenRegion::Kind kind, const QWidget *widget, const QRect &local, const QRect &clip,
             const QString &caption, const QFont *drawnIn = nullptr)
    {
        const QRect rect = QRect(widget->mapTo(m_root, local.topLeft()), local.size()) & clip;
        // A check box or a radio button is read against the ground round
        // it: it is measured only where all of it and that ground shows.
        if (IsCheckMark(kind) && rect.size() != local.size())
            return;
        // A sliver shows too little of what is drawn there to measure; a
        // picture larger than the largest glyph (with the 2 pixels of ground
        // round it) is a photograph or artwork, shown as it is, not a mark.
        constexpr int LargestPicture = LargestGlyph + 4;
        if (rect.width() < 4 || rect.height() < 4 || (kind != ScreenRegion::Picture && rect.height() * 2 < local.height())
            || (kind == ScreenRegion::Picture && (local.width() > LargestPicture || local.height() > LargestPicture)))
            return;
        const QFont font = drawnIn ? *drawnIn : widget->font();
        const bool large = font.pointSizeF() >= 18 || (font.bold() && font.pointSizeF() >= 14)
                           || (font.pointSizeF() < 0 && (font.pixelSize() >= 24 || (font.bold() && font.pixelSize() >= 19)));
        if (kind == ScreenRegion::Text && large)
            kind = ScreenRegion::LargeText;
        m_regions.append({kind, rect, Describe(widget), OneLine(caption), widget});
    }

    void Visit(QWidget *widget, QRect clip)
    {
        if (widget != m_root && (widget->isWindow() || !widget->isVisible()))
            return;
        m_around = clip;
        clip &= QRect(widget->mapTo(m_root, QPoint()), widget->size());
        if (clip.isEmpty())
            return;
        if (widget->isEnabled())
            Measure(widget, clip);
        for (QObject *child : widget->children())
            if (child->isWidgetType())
                Visit(static_cast<QWidget *>(child), clip);
    }

    void Measure(QWidget *widget, const QRect &clip)
    {
        if (widget->inherits("korv::TImageEx")) {
            Add(ScreenRegion::Picture, widget, widget->rect(), clip, QString());
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (!label->text().trimmed().isEmpty())
                Add(ScreenRegion::Text, label, label->contentsRect(), clip, label->text());
            const QPixmap pixmap = label->pixmap();
            if (!pixmap.isNull()) {
                const QSize size = pixmap.deviceIndependentSize().toSize();
                const QRect at = QStyle::alignedRect(label->layoutDirection(), label->alignment(), size,
                                                     label->contentsRect());
                Add(ScreenRegion::Picture, label, at.adjusted(-2, -2, 2, 2), clip, label->toolTip());
            }
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            MeasureButton(button, clip);
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            // A field inside a combo box or a spin box has no frame of its own.
            if (edit->hasFrame())
                AddEdge(edit, edit->placeholderText());
            if (!edit->text().trimmed().isEmpty() && edit->echoMode() == QLineEdit::Normal)
                MeasureEdit(edit, clip);
        } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget)) {
            MeasureSpin(spin, clip);
        } else if (auto *text = qobject_cast<QTextEdit *>(widget)) {
            if (!text->document()->isEmpty())
                Add(ScreenRegion::Text, text->viewport(), text->viewport()->rect(), clip, text->toPlainText());
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
            if (!plain->document()->isEmpty())
                Add(ScreenRegion::Text, plain->viewport(), plain->viewport()->rect(), clip, plain->toPlainText());
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            if (combo->hasFrame())
                AddEdge(combo, combo->currentText());
            AddComboArrow(combo, clip);
            if (!combo->currentText().isEmpty() && !combo->isEditable())
                MeasureCombo(combo, clip);
        } else if (auto *header = qobject_cast<QHeaderView *>(widget)) {
            MeasureHeader(header, clip);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            MeasureView(view, clip);
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            MeasureGroupBox(group, clip);
        } else if (auto *navigator = qobject_cast<TSchedulerDateNavigator *>(widget)) {
            MeasurePainted(navigator, clip, {});
            MeasureNavigator(navigator, clip);
        } else if (!IsViewport(widget) && !widget->inherits("QOpenGLWidget") && !widget->inherits("QQuickWidget")
                   && !QString::fromLatin1(widget->metaObject()->className()).startsWith(u"QWebEngine")) {
            MeasurePainted(widget, clip, {});
        }
    }

    // The viewport of an item view or a text editor, which are measured
    // as such; any other scroll area's viewport holds what it paints itself.
    static bool IsViewport(const QWidget *widget)
    {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
        return area && area->viewport() == widget
               && (qobject_cast<const QAbstractItemView *>(area) || qobject_cast<const QTextEdit *>(area)
                   || qobject_cast<const QPlainTextEdit *>(area));
    }

    // The text the widget paints itself, each piece a place, less what lies
    // in `measured` (cells measured as such).
    void MeasurePainted(QWidget *widget, const QRect &clip, const QList<QRect> &measured)
    {
        MeasurePaintedText(widget, PaintedBy(widget).text, clip, measured);
    }

    void MeasurePaintedText(QWidget *widget, const QList<TextRecorder::Piece> &pieces, const QRect &clip,
                            const QList<QRect> &measured)
    {
        auto *menu = qobject_cast<QMenu *>(widget);
        for (const TextRecorder::Piece &piece : pieces) {
            const QPoint centre = piece.rect.center();
            if (std::any_of(measured.cbegin(), measured.cend(), [centre](const QRect &r) { return r.contains(centre); }))
                continue;
            // A disabled item's faded text is meant not to stand out.
            if (menu && menu->actionAt(centre) && !menu->actionAt(centre)->isEnabled())
                continue;
            Add(ScreenRegion::Text, widget, piece.rect, clip, piece.text, &piece.font);
        }
    }

    // A control's outline or fill (or a frame it draws at `drawn`), on the
    // ground round it: measured where that ground is its parent's, not
    // where another widget beside it comes within the two pixels round it
    // (editors in a grid's adjoining cells).
    void AddEdge(QWidget *control, const QString &caption, QRect drawn = {},
                 ScreenRegion::Kind kind = ScreenRegion::Edge)
    {
        if (drawn.isNull())
            drawn = control->rect();
        const QRect place = drawn.translated(control->pos()).adjusted(-2, -2, 2, 2);
        if (const QWidget *parent = control->parentWidget())
            for (const QObject *child : parent->children()) {
                const auto *sibling = qobject_cast<const QWidget *>(child);
                if (sibling && sibling != control && sibling->isVisible() && !sibling->isWindow()
                    && sibling->geometry().intersects(place))
                    return;
            }
        Add(kind, control, drawn.adjusted(-2, -2, 2, 2), m_around, caption);
    }

    // The drop-down arrow on the face it is drawn on: the arrow's part of
    // the box, a little in from the separator and the outline round it.
    void AddComboArrow(QComboBox *combo, const QRect &clip)
    {
        const QStyleOptionComboBox option = StyleOptionOf<QStyleOptionComboBox>(combo);
        const QRect arrow =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo) & combo->rect();
        Add(ScreenRegion::Mark, combo, arrow.adjusted(2, 3, -2, -3), clip, QStringLiteral("drop-down arrow"));
    }

    // A group box's title, and its frame where the style drew it (a flat
    // box has none round it).
    void MeasureGroupBox(QGroupBox *group, const QRect &clip)
    {
        const Painted painted = PaintedBy(group);
        MeasurePaintedText(group, painted.text, clip, {});
        if (group->isFlat())
            return;
        QRect frame;
        for (const TextRecorder::Picture &picture : painted.pictures)
            frame |= picture.rect;
        for (const QRect &box : painted.boxes)
            frame |= box;
        if (frame.width() >= group->width() - 4 && frame.height() * 2 >= group->height())
            AddEdge(group, group->title(), frame, ScreenRegion::GroupBox);
    }

    // The calendar's selection, by its fill on the field, and today's frame
    // on the day's ground. A selection over weeks has its own colour round
    // most of it: a week's run of it is measured where the field is round
    // it, above, below and beside.
    void MeasureNavigator(TSchedulerDateNavigator *navigator, const QRect &clip)
    {
        const QDate first = navigator->FirstDate(), last = navigator->LastDate();
        const QDate from = std::min(navigator->SelectionStart(), navigator->SelectionFinish());
        const QDate to = std::max(navigator->SelectionStart(), navigator->SelectionFinish());
        const auto selected = [&](const QDate &day, const QDate &of) {
            return day >= from && day <= to && day.month() == of.month() && day.year() == of.year();
        };
        QRect run;
        bool fieldRound = true;
        for (QDate day = std::max(from, first); day.isValid() && day <= std::min(to, last); day = day.addDays(1)) {
            const QRect cell = navigator->DayRect(day);
            if (!run.isNull() && (cell.top() != run.top() || day.day() == 1)) {
                if (fieldRound)
                    Add(ScreenRegion::Edge, navigator, run.adjusted(-2, -2, 2, 2), clip, QStringLiteral("selected days"));
                run = {};
                fieldRound = true;
            }
            run |= cell;
            fieldRound = fieldRound && !selected(day.addDays(-7), day) && !selected(day.addDays(7), day);
        }
        if (!run.isNull() && fieldRound)
            Add(ScreenRegion::Edge, navigator, run.adjusted(-2, -2, 2, 2), clip, QStringLiteral("selected days"));
        const QDate today = QDate::currentDate();
        if (today >= first && today <= last)
            Add(ScreenRegion::Frame, navigator, navigator->DayRect(today), clip, QStringLiteral("today's frame"));
    }

    // A spin box's (a date edit's) edge, and each arrow that can step on
    // the face under it; its text is its field's.
    void MeasureSpin(QAbstractSpinBox *spin, const QRect &clip)
    {
        const QStyleOptionSpinBox option = StyleOptionOf<QStyleOptionSpinBox>(spin);
        if (option.frame)
            AddEdge(spin, spin->text());
        const auto *date = qobject_cast<QDateTimeEdit *>(spin);
        if (option.buttonSymbols != QAbstractSpinBox::UpDownArrows || (date && date->calendarPopup()))
            return;
        const struct {
            QStyle::SubControl control;
            QAbstractSpinBox::StepEnabledFlag step;
            const char *name;
        } arrows[] = {{QStyle::SC_SpinBoxUp, QAbstractSpinBox::StepUpEnabled, "up"},
                      {QStyle::SC_SpinBoxDown, QAbstractSpinBox::StepDownEnabled, "down"}};
        for (const auto &arrow : arrows) {
            // An arrow that cannot step is faded on purpose.
            if (!(option.stepEnabled & arrow.step))
                continue;
            const QRect button = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, arrow.control, spin);
            Add(ScreenRegion::Mark, spin, button.adjusted(2, 1, -2, -1), clip, QString::fromLatin1(arrow.name));
        }
    }

    // The current item's text, and its icon apart, where the style draws
    // it: the text stands on the box's face, not on the icon's colours.
    void MeasureCombo(QComboBox *combo, const QRect &clip)
    {
        QRect textRect = combo->rect().adjusted(3, 3, -20, -3);
        if (!combo->itemIcon(combo->currentIndex()).isNull()) {
            for (const TextRecorder::Picture &picture : PaintedPictures(combo, combo->iconSize())) {
                if (!picture.shown)
                    continue;
                Add(ScreenRegion::Picture, combo, picture.rect.adjusted(-2, -2, 2, 2), clip, combo->currentText());
                textRect.setLeft(picture.rect.right() + 4);
                break;
            }
        }
        Add(ScreenRegion::Text, combo, textRect, clip, combo->currentText());
    }

    // Selected text stands on the selection's colour, the rest on the
    // field's: each part is a place of its own.
    void MeasureEdit(QLineEdit *edit, const QRect &clip)
    {
        const QRect whole = edit->rect().adjusted(2, 2, -2, -2);
        if (!edit->hasSelectedText()) {
            Add(ScreenRegion::Text, edit, whole, clip, edit->text());
            return;
        }
        const int cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        const int anchor = edit->inputMethodQuery(Qt::ImAnchorRectangle).toRect().center().x();
        const int left = std::clamp(std::min(cursor, anchor), whole.left(), whole.right() + 1);
        const int right = std::clamp(std::max(cursor, anchor), whole.left(), whole.right() + 1);
        const int start = edit->selectionStart();
        const int end = edit->selectionEnd();
        const QString text = edit->text();
        const struct {
            QString text;
            int from, to;
        } parts[] = {{text.left(start), whole.left(), left}, {edit->selectedText(), left, right},
                     {text.mid(end), right, whole.right() + 1}};
        for (const auto &part : parts)
            if (!part.text.trimmed().isEmpty() && part.to > part.from)
                Add(ScreenRegion::Text, edit, QRect(part.from, whole.top(), part.to - part.from, whole.height()), clip,
                    part.text);
    }

    void MeasureButton(QAbstractButton *button, const QRect &clip)
    {
        const bool hasText = !button->text().trimmed().isEmpty();
        const bool hasIcon = !button->icon().isNull();
        // A command link paints its picture 7 pixels in, 10 down, beside its
        // caption and description.
        if (auto *link = qobject_cast<QCommandLinkButton *>(button)) {
            if (hasIcon)
                Add(ScreenRegion::Picture, link,
                    QRect(QPoint(7, 10), link->icon().actualSize(link->iconSize())).adjusted(-2, -2, 2, 2), clip,
                    link->text());
            MeasurePainted(link, clip, {});
            return;
        }
        // The box or circle, on the ground round it (one drawn at the
        // button's edge stands on its parent's).
        const QString name = button->text().isEmpty() ? button->toolTip() : button->text();
        if (auto *check = qobject_cast<QCheckBox *>(button))
            Add(check->checkState() == Qt::Unchecked ? ScreenRegion::CheckBox : ScreenRegion::TickedBox, check,
                IndicatorOf(check, QStyle::SE_CheckBoxIndicator).adjusted(-2, -2, 2, 2), m_around, name);
        else if (auto *radio = qobject_cast<QRadioButton *>(button))
            Add(radio->isChecked() ? ScreenRegion::ChosenRadioButton : ScreenRegion::RadioButton, radio,
                IndicatorOf(radio, QStyle::SE_RadioButtonIndicator).adjusted(-2, -2, 2, 2), m_around, name);
        auto *tool = qobject_cast<QToolButton *>(button);
        const bool iconOnly = hasIcon && (!hasText || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly));
        if (iconOnly) {
            // Where the style draws it; a button that draws it see-through or
            // not at all (a line edit's clear button while there is nothing
            // to clear) shows none.
            const QList<TextRecorder::Picture> painted = PaintedPictures(button, button->iconSize());
            const auto shown = std::find_if(painted.cbegin(), painted.cend(), [](const auto &p) { return p.shown; });
            if (shown != painted.cend()) {
                // Its ground is the face drawn under it, not the frame round
                // the face (an outline and a line inside it) that a small
                // button's picture comes near.
                QRect place = shown->rect.adjusted(-2, -2, 2, 2) & button->rect().adjusted(2, 2, -2, -2);
                if (!place.contains(shown->rect.adjusted(-1, -1, 1, 1)))
                    place = shown->rect.adjusted(-1, -1, 1, 1);
                Add(ScreenRegion::Picture, button, place, clip,
                    button->toolTip().isEmpty() ? button->text() : button->toolTip());
            }
            return;
        }
        if (!hasText)
            return;
        QRect textRect = button->rect().adjusted(3, 3, -3, -3);
        // The text beside or under a tool button's icon, without it.
        if (tool && hasIcon && tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
            textRect.setLeft(textRect.left() + tool->iconSize().width() + 2);
        else if (tool && hasIcon && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
            textRect.setTop(textRect.top() + tool->iconSize().height() + 2);
        QStyleOptionButton option;
        option.initFrom(button);
        if (button->inherits("QCheckBox"))
            textRect = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
        else if (button->inherits("QRadioButton"))
            textRect = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        Add(ScreenRegion::Text, button, textRect, clip, button->text());
    }

    void MeasureHeader(QHeaderView *header, const QRect &clip)
    {
        if (!header->model())
            return;
        const bool horizontal = header->orientation() == Qt::Horizontal;
        const auto caption = [header](int logical) {
            return header->model()->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
        };
        // What the header paints: its sections' captions, and text of its
        // own past them (a row below the sections, bands above them).
        QList<TextRecorder::Piece> own;
        int captionsFrom = INT_MAX, captionsTo = INT_MIN; // across the header
        for (const TextRecorder::Piece &piece : PaintedBy(header->viewport()).text) {
            const QPoint centre = piece.rect.center();
            const int logical = header->logicalIndexAt(centre);
            if (logical >= 0 && !header->isSectionHidden(logical) && IsPartOf(piece.text, caption(logical))) {
                captionsFrom = std::min(captionsFrom, horizontal ? piece.rect.top() : piece.rect.left());
                captionsTo = std::max(captionsTo, horizontal ? piece.rect.bottom() : piece.rect.right());
            } else {
                own << piece;
            }
        }
        // Its own text beside the captions stands on a row of its own: the
        // sections keep the depth a plain header gives them, on the other
        // side, between the captions and that text.
        const int depth = horizontal ? header->height() : header->width();
        const QSize plain = header->QHeaderView::sizeHint();
        const int sections = horizontal ? plain.height() : plain.width();
        int from = 0, to = depth - 1;
        if (captionsFrom <= captionsTo)
            for (const TextRecorder::Piece &piece : own) {
                const int top = horizontal ? piece.rect.top() : piece.rect.left();
                const int bottom = horizontal ? piece.rect.bottom() : piece.rect.right();
                if (bottom < captionsFrom)
                    from = std::max(from, std::clamp(depth - sections, bottom + 1, captionsFrom));
                else if (top > captionsTo)
                    to = std::min(to, std::clamp(sections - 1, captionsTo, top - 1));
            }
        const int count = header->count();
        for (int logical = 0; logical < count; ++logical) {
            if (header->isSectionHidden(logical))
                continue;
            const QString text = caption(logical);
            if (text.trimmed().isEmpty())
                continue;
            const int at = header->sectionViewportPosition(logical), size = header->sectionSize(logical);
            const QRect section = horizontal ? QRect(at, from, size, to - from + 1) : QRect(from, at, to - from + 1, size);
            Add(ScreenRegion::Text, header->viewport(), section.adjusted(3, 2, -3, -2), clip, text);
        }
        MeasurePaintedText(header->viewport(), own, clip, {});
    }

    // Whether a piece of drawn text is a line of `caption`, whole or elided.
    static bool IsPartOf(QString piece, const QString &caption)
    {
        piece = piece.simplified();
        const bool elided = piece.endsWith(QChar(0x2026));
        if (elided)
            piece.chop(1);
        if (piece.isEmpty())
            return false;
        for (const QString &line : caption.split(u'\n'))
            if (elided ? line.simplified().startsWith(piece) : line.simplified() == piece)
                return true;
        return false;
    }

    void MeasureCell(QAbstractItemView *view, const QModelIndex &index, const QRect &clip)
    {
        const QRect cell = view->visualRect(index);
        if (!cell.isValid() || !view->viewport()->rect().intersects(cell))
            return;
        if (!(index.flags() & Qt::ItemIsEnabled))
            return;
        QRect textRect = cell;
        // The check box where the delegate drew it (a row with a preview
        // line under it has its cells above the line).
        if (const QVariant state = index.data(Qt::CheckStateRole); state.isValid()) {
            const QString column = view->model()->headerData(index.column(), Qt::Horizontal).toString();
            for (const QRect &box : std::as_const(m_boxes))
                if (cell.contains(box.center())) {
                    Add(state.toInt() == Qt::Unchecked ? ScreenRegion::CheckBox : ScreenRegion::TickedBox,
                        view->viewport(), box.adjusted(-2, -2, 2, 2), clip & CellClip(view, cell),
                        QStringLiteral("check box of ") + (column.isEmpty() ? index.data().toString() : column));
                    break;
                }
        }
        if (!index.data(Qt::DecorationRole).isNull()) {
            // Where the delegate drew it (a tall row's at its top, say).
            const QSize icon = view->iconSize().expandedTo(QSize(32, 32));
            for (const TextRecorder::Picture &picture : m_pictures) {
                if (!picture.shown || !cell.contains(picture.rect.center())
                    || picture.rect.width() > icon.width() + 1 || picture.rect.height() > icon.height() + 1)
                    continue;
                Add(ScreenRegion::Picture, view->viewport(), picture.rect.adjusted(-2, -2, 2, 2), clip,
                    index.data().toString());
                // A list of icons writes its captions under its pictures.
                const auto *list = qobject_cast<const QListView *>(view);
                if (list && list->viewMode() == QListView::IconMode)
                    textRect.setTop(picture.rect.bottom() + 3);
                else
                    textRect.setLeft(picture.rect.right() + 3);
                break;
            }
        }
        // Only where the delegate draws text: a true or false it shows as a
        // check box alone is no text.
        const auto drawn = [&cell](const TextRecorder::Piece &piece) { return cell.contains(piece.rect.center()); };
        if (!index.data().toString().trimmed().isEmpty()
            && std::any_of(m_text.cbegin(), m_text.cend(), drawn)) {
            Add(ScreenRegion::Text, view->viewport(), textRect, clip, Shown(view, index));
            m_cells << cell;
        }
        AddCellLines(view, index, cell, clip);
    }

    // A cell the user may edit, by the lines its grid draws above and below
    // it (a grid without them has no edge to measure). A selected row is
    // told by its fill: the lines are read where neither the row nor those
    // next to it are selected. A cell that holds a widget (an editor kept
    // open), or has one above or below it, is skipped: the widget is a
    // control of its own, and its edge covers the rows' ground.
    void AddCellLines(QAbstractItemView *view, const QModelIndex &index, const QRect &cell, const QRect &clip)
    {
        if (view->editTriggers() == QAbstractItemView::NoEditTriggers || !(index.flags() & Qt::ItemIsEditable))
            return;
        for (const int row : {index.row() - 1, index.row(), index.row() + 1}) {
            const QModelIndex near = index.siblingAtRow(row);
            if (near.isValid() && view->indexWidget(near))
                return;
        }
        if (const QItemSelectionModel *selection = view->selectionModel())
            for (int row = std::max(0, index.row() - 1);
                 row <= std::min(index.row() + 1, index.model()->rowCount(index.parent()) - 1); ++row)
                if (selection->rowIntersectsSelection(row, index.parent()))
                    return;
        const auto across = [this, &cell](int y) {
            return std::any_of(m_rowLines.cbegin(), m_rowLines.cend(), [&](const QLine &line) {
                return line.y1() == y && line.x1() <= cell.left() + 1 && line.x2() >= cell.right() - 1;
            });
        };
        if (!across(cell.top() - 1) || !(across(cell.bottom()) || across(cell.bottom() + 1)))
            return;
        const QString column = view->model()->headerData(index.column(), Qt::Horizontal).toString();
        Add(ScreenRegion::Cell, view->viewport(), cell.adjusted(0, -3, 0, 3), clip,
            QStringLiteral("cell of ") + (column.isEmpty() ? index.data().toString() : column));
    }

    // The cell's text as its delegate shows it (a date as the locale writes
    // it, not as the model keeps it).
    static QString Shown(QAbstractItemView *view, const QModelIndex &index)
    {
        const QVariant value = index.data();
        if (auto *delegate = qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(index)))
            return delegate->displayText(value, view->locale());
        return value.toString();
    }

    void MeasureRow(QAbstractItemView *view, const QModelIndex &first, const QRect &clip)
    {
        const QAbstractItemModel *model = first.model();
        const int columns = model->columnCount(first.parent());
        auto *table = qobject_cast<QTableView *>(view);
        auto *tree = qobject_cast<QTreeView *>(view);
        for (int column = 0; column < columns; ++column) {
            if ((tree && tree->isColumnHidden(column)) || (table && table->isColumnHidden(column)))
                continue;
            MeasureCell(view, model->index(first.row(), column, first.parent()), clip);
        }
        // The expand arrow left of the cell of the tree's column, which
        // need not be the first; a hidden one shows none. A child's is drawn
        // though the top rows have none.
        if (tree && (tree->rootIsDecorated() || first.parent() != tree->rootIndex())
            && model->hasChildren(first.sibling(first.row(), 0))) {
            const int column = tree->treePosition() >= 0 ? tree->treePosition() : tree->header()->logicalIndex(0);
            const QRect cell = tree->visualRect(first.sibling(first.row(), column));
            const int indent = tree->indentation();
            if (cell.isValid())
                Add(ScreenRegion::Picture, tree->viewport(),
                    QRect(cell.left() - indent, cell.top(), indent, cell.height()), clip,
                    QStringLiteral("expand arrow of ") + first.sibling(first.row(), column).data().toString());
        }
    }

    // The first column `header` shows, left to right; -1 when it shows none.
    static int FirstShownColumn(const QHeaderView *header)
    {
        for (int visual = 0; visual < header->count(); ++visual)
            if (!header->isSectionHidden(header->logicalIndex(visual)))
                return header->logicalIndex(visual);
        return -1;
    }

    // The cells of a view, and what its viewport paints besides (an empty
    // grid's sentence, group rows).
    void MeasureView(QAbstractItemView *view, const QRect &clip)
    {
        m_cells.clear();
        const Painted painted = PaintedBy(view->viewport());
        m_pictures = painted.pictures;
        m_text = painted.text;
        m_boxes = painted.boxes;
        m_rowLines = painted.rowLines;
        MeasureCells(view, clip);
        MeasurePaintedText(view->viewport(), painted.text, clip, m_cells);
    }

    void MeasureCells(QAbstractItemView *view, const QRect &clip)
    {
        QAbstractItemModel *model = view->model();
        if (!model)
            return;
        const QRect shown = view->viewport()->rect();
        // A row is found by the first column the view shows, which need not
        // be the model's first.
        auto *tree = qobject_cast<QTreeView *>(view);
        auto *table = qobject_cast<QTableView *>(view);
        const int column = tree ? FirstShownColumn(tree->header()) : table ? FirstShownColumn(table->horizontalHeader()) : 0;
        if (column < 0)
            return;
        if (tree) {
            int walked = 0;
            for (QModelIndex row = model->index(0, 0, view->rootIndex()); row.isValid() && walked < 5000;
                 row = tree->indexBelow(row), ++walked) {
                const QRect rect = tree->visualRect(row.siblingAtColumn(column));
                if (rect.top() > shown.bottom())
                    break;
                if (rect.isValid() && rect.intersects(shown))
                    MeasureRow(view, row, clip);
            }
            return;
        }
        const int rows = std::min(model->rowCount(view->rootIndex()), 5000);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex first = model->index(row, 0, view->rootIndex());
            const QRect rect = view->visualRect(first.siblingAtColumn(column));
            if (rect.isValid() && rect.intersects(shown))
                MeasureRow(view, first, clip);
        }
    }

    // A cell in the root's coordinates: a box whose ground round it would
    // reach into the next cell is not measured.
    QRect CellClip(QAbstractItemView *view, const QRect &cell) const
    {
        return QRect(view->viewport()->mapTo(m_root, cell.topLeft()), cell.size());
    }

    QWidget *m_root;
    QRect m_around; // what shows of the parent of the widget being measured
    QList<ScreenRegion> m_regions;
    QList<QRect> m_cells; // of the view being measured, in its viewport's coordinates
    QList<TextRecorder::Picture> m_pictures; // the pictures its viewport paints
    QList<TextRecorder::Piece> m_text; // and the text
    QList<QRect> m_boxes; // and its check boxes
    QList<QLine> m_rowLines; // and the lines it draws across
};

QString KindName(ScreenRegion::Kind kind)
{
    switch (kind) {
    case ScreenRegion::Text:
        return QStringLiteral("text");
    case ScreenRegion::LargeText:
        return QStringLiteral("large-text");
    case ScreenRegion::CheckBox:
        return QStringLiteral("check-box");
    case ScreenRegion::TickedBox:
        return QStringLiteral("ticked-box");
    case ScreenRegion::RadioButton:
        return QStringLiteral("radio");
    case ScreenRegion::ChosenRadioButton:
        return QStringLiteral("chosen-radio");
    case ScreenRegion::Edge:
        return QStringLiteral("edge");
    case ScreenRegion::Mark:
        return QStringLiteral("mark");
    case ScreenRegion::GroupBox:
        return QStringLiteral("group-box");
    case ScreenRegion::Cell:
        return QStringLiteral("cell");
    case ScreenRegion::Frame:
        return QStringLiteral("frame");
    case ScreenRegion::Picture:
        break;
    }
    return QStringLiteral("picture");
}

// How high a window stands above the others: menus and tips above dialogs,
// dialogs above the windows they belong to, the active one above its peers.
int Height(const QWidget *window)
{
    if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
        return 1000;
    int height = window->isActiveWindow() ? 1 : 0;
    for (const QWidget *owner = window->parentWidget(); owner; owner = owner->parentWidget())
        height += 10;
    if (window->isModal())
        height += 100;
    return height;
}

// Where a window and its frame are on the screen. The window system's own
// answer: QWidget keeps a copy of the frame's size that can lag behind the
// window manager's frame, and a dialog's title bar is then taken for the
// window under it.
QRect FrameGeometry(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? handle->frameGeometry() : window->frameGeometry();
}

// Applies the chosen skin before the first case and after a case set one of its own.
class ScreenSkinEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (ScreenSkin().isEmpty())
            return;
        TLookController::Instance().InstallStyle([] { return true; });
        TLookController::Instance().SetSkinName(ScreenSkin());
    }
};

const bool registered = (::testing::AddGlobalTestEnvironment(new ScreenSkinEnvironment), true);

void KeepScreenSkin()
{
    const QString skin = ScreenSkin();
    TLookController &look = TLookController::Instance();
    if (skin.isEmpty() || look.SkinName().compare(skin, Qt::CaseInsensitive) == 0)
        return;
    look.SetSkinName(skin);
    QApplication::processEvents();
}

} // namespace

QList<ScreenRegion> WidgetRegions(QWidget *root)
{
    QList<ScreenRegion> regions = RegionWalk(root).Walk();
    // A widget drawn over the place (a frozen band over a grid, a panel
    // over another) is what shows there.
    regions.removeIf([root](const ScreenRegion &region) {
        const QWidget *top = root->childAt(region.rect.center());
        return top && top != region.source && !region.source->isAncestorOf(top) && !top->isAncestorOf(region.source);
    });
    return regions;
}

QList<ScreenRegion> ScreenRegions(const QRect &area)
{
    QList<QWidget *> windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->isMinimized())
            windows << window;
    std::stable_sort(windows.begin(), windows.end(),
                     [](const QWidget *a, const QWidget *b) { return Height(a) < Height(b); });
    QList<ScreenRegion> regions;
    for (int i = 0; i < windows.size(); ++i) {
        const QPoint corner = windows[i]->mapToGlobal(QPoint()) - area.topLeft();
        for (ScreenRegion region : WidgetRegions(windows[i])) {
            region.rect.translate(corner);
            // Which of two windows of one height is on top cannot be told:
            // where they overlap, neither is measured.
            bool covered = false;
            for (int other = 0; other < windows.size() && !covered; ++other)
                covered = other != i && (other > i || Height(windows[other]) == Height(windows[i]))
                          && FrameGeometry(windows[other]).translated(-area.topLeft()).intersects(region.rect);
            if (!covered && (area.isNull() || QRect(QPoint(), area.size()).contains(region.rect)))
                regions << region;
        }
    }
    return regions;
}

bool WriteRegions(const QString &picturePath, const QList<ScreenRegion> &regions)
{
    QString path = picturePath;
    if (path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path.chop(4);
    QSaveFile file(path + QStringLiteral(".regions"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QString text;
    for (const ScreenRegion &region : regions)
        text += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                    .arg(KindName(region.kind))
                    .arg(region.rect.x())
                    .arg(region.rect.y())
                    .arg(region.rect.width())
                    .arg(region.rect.height())
                    .arg(region.widget, region.caption);
    file.write(text.toUtf8());
    return file.commit();
}

bool SaveGrab(QWidget *widget, const QString &path)
{
    KeepScreenSkin();
    return widget->grab().save(path) && WriteRegions(path, WidgetRegions(widget));
}

namespace {

// Until the window manager has told a window's frame (its title bar), the
// window's frame is taken as its inside, and what its title bar covers
// below would be measured: waits a little for every decorated window's.
void AwaitWindowFrames()
{
    const auto framed = [] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = window->windowType();
            if (!window->isVisible() || window->isMinimized() || window->isFullScreen()
                || (window->windowFlags() & Qt::FramelessWindowHint) || type == Qt::Popup || type == Qt::ToolTip
                || type == Qt::SplashScreen)
                continue;
            if (FrameGeometry(window) == window->geometry())
                return false;
        }
        return true;
    };
    QDeadlineTimer deadline(2000);
    while (!framed() && !deadline.hasExpired()) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

} // namespace

bool SaveScreenGrab(const QString &path, const QRect &area)
{
    KeepScreenSkin();
    AwaitWindowFrames();
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPixmap picture =
        area.isNull() ? screen->grabWindow(0) : screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    return picture.save(path) && WriteRegions(path, ScreenRegions(area.isNull() ? QRect(QPoint(), picture.size()) : area));
}

QString ScreenSkin()
{
    return qEnvironmentVariable("KORV_SCREEN_SKIN");
}

MadeUnderAnotherLook::MadeUnderAnotherLook(std::function<void(const QString &skin)> applySkin)
    : m_applySkin(std::move(applySkin))
{
    const QString skin = ScreenSkin();
    if (skin.isEmpty())
        return;
    const QString dark = QStringLiteral("DarkSide");
    TLookController::Instance().SetSkinName(skin.compare(dark, Qt::CaseInsensitive) == 0
                                                ? QStringLiteral("Office2010Blue") : dark);
    QApplication::processEvents();
}

MadeUnderAnotherLook::~MadeUnderAnotherLook()
{
    if (m_applySkin && !ScreenSkin().isEmpty()) {
        m_applySkin(ScreenSkin());
        QApplication::processEvents();
    }
    KeepScreenSkin();
}

} // namespace korv
