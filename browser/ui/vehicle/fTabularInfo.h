#pragma once

#include "fInfo.h"

#include <QList>
#include <QModelIndex>
#include <QPointer>

#include <memory>

class QLabel;

namespace korv {

class FlowPanel;
class TContainerReportLink;
class TScrollBoxEx;
class TTabularGroupFrame;

// "Tabular": every wiring group of the chosen tabular category as a stack
// of grids whose cells show the current vehicle's values, a help panel for
// the focused cell's attribute, and printing of the whole stack.
class TTabularInfoFrame : public TInfoSheetFrame {
    Q_OBJECT

public:
    static constexpr int PrintWidth = 712;
    static constexpr int HelpHeight = 48;

    explicit TTabularInfoFrame(QWidget *parent = nullptr);
    ~TTabularInfoFrame() override;

    // A tabular node: the category table moves to its bookmark, then the
    // groups are built.
    void ShowNode(const TInfoNode &node) override;
    void UpdateAppearance() override;
    void Print() override;
    bool CanPrint() override;

    // Builds the groups of the category table's current record.
    void ShowTabular();
    // The main window's 0x809: every group takes the height of its rows.
    Q_INVOKABLE void ResizeGroups();
    void SetPrintMode(bool on);
    bool PrintMode() const { return m_printMode; }

    // The copy made for printing, sized and laid out; the caller owns it.
    TTabularInfoFrame *CreatePrintCopy();
    void OpenImageCell(TTabularGroupFrame *group, const QModelIndex &sourceIndex);

    const QList<TTabularGroupFrame *> &GroupFrames() const { return m_groupFrames; }
    TScrollBoxEx *ScrollBox() const { return m_scrollBox; }
    QWidget *Stack() const { return m_stack; }
    FlowPanel *HelpPanel() const { return m_helpPanel; }
    // Shown when no group has anything to show.
    QLabel *EmptyLabel() const { return m_emptyLabel; }
    TContainerReportLink *ReportLink() const { return m_reportLink.get(); }

private:
    void BuildGroupFrames();
    TTabularGroupFrame *AddGroupFrame();
    void GridEnter(TTabularGroupFrame *group);
    void FocusFirstGroup();
    void UpdateHelp(TTabularGroupFrame *group);

    TScrollBoxEx *m_scrollBox;
    QWidget *m_stack;
    FlowPanel *m_helpPanel;
    QLabel *m_emptyLabel;
    QList<TTabularGroupFrame *> m_groupFrames;
    std::unique_ptr<TContainerReportLink> m_reportLink;
    bool m_printMode = false;
};

} // namespace korv
