#pragma once

#include "fBase.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>

class QGridLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace korv {

class FlowPanel;
class GizmoHeader;
class ImageList;
class TImageEx;

// The image list of that pixel size the calculators draw from (16, 32, 48).
const ImageList &SolverImages(int size);

// A calculator input: a floating-point spin editor that posts at once,
// steps by 0.5 (1.0 with Page Up and Page Down) from 0.01, shows at most
// four decimals and reports key releases.
class TSolverSpinEdit : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit TSolverSpinEdit(QWidget *parent = nullptr);

    double LargeIncrement() const { return m_largeIncrement; }
    void SetLargeIncrement(double increment) { m_largeIncrement = increment; }
    QString textFromValue(double value) const override;

signals:
    void KeyUp();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    double m_largeIncrement = 1.0;
};

// The 9 x 9 box at the left of a panel header: checked while its panel is
// expanded.
class TExpandButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit TExpandButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(9, 9); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Base of every calculator page: a hidden help panel above a scroll box
// whose fill panel stacks header and content panels; the box scrolls
// exactly over the visible panels.
class TSolverBase : public TBasePage {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSolverBase(QWidget *owner);

    FlowPanel *HelpPanel() const { return m_helpPanel; }
    QScrollArea *ScrollBox() const { return m_scrollBox; }
    QWidget *FillPanel() const { return m_fillPanel; }

    // True when the control's text, trimmed, is a number above 0.
    static bool HasPositiveValue(const QWidget *control);
    // Reads the inputs and writes every result.
    virtual void Calculate() {}
    // Re-stacks the panels after one was shown or hidden.
    void ArrangePanels();
    // Sizes the fill panel to the visible panels and the scroll bars to match.
    void FrameResize();

protected:
    // A header panel (prefix + "HeaderPanel") with its expand button
    // (prefix + "ExpandButton") above its content panel (prefix + "Panel").
    // `arranges` false: the button only shows or hides the panel.
    QFrame *AddPanel(const QString &prefix, const QString &caption, bool arranges = true);
    // Cells of a content panel: a row holds one or two groups of label,
    // editor and unit label, after the panel's picture when it has one.
    TSolverSpinEdit *AddInput(QFrame *panel, int row, int group, const QString &label, const QString &name,
                              double value, const QString &unit);
    QLineEdit *AddResult(QFrame *panel, int row, int group, const QString &label, const QString &name,
                         const QString &unit);
    // A 48 x 48 picture at the panel's left, named "SolutionImage".
    TImageEx *AddSolutionImage(QFrame *panel, int imageIndex);
    void SetHelp(const QString &title);
    // The rule for inputs: a value change recalculates, a key release only
    // over a positive value.
    void BindInput(TSolverSpinEdit *edit, bool keyUp = true);
    void SetResult(QLineEdit *edit, double value);

    TSolverSpinEdit *Input(const QString &name) const;
    double Value(const QString &name) const;
    QLineEdit *Result(const QString &name) const;
    void SetResult(const QString &name, double value);

    static QGridLayout *PanelGrid(QFrame *panel);

    void resizeEvent(QResizeEvent *event) override;

private:
    FlowPanel *m_helpPanel;
    QScrollArea *m_scrollBox;
    QWidget *m_fillPanel;
    QVBoxLayout *m_fillLayout;
};

} // namespace korv
