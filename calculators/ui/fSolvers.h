#pragma once

#include "fBase.h"

#include <functional>
#include <span>

namespace korv {

class TPageControl;
class TSolversList;
class TTabSheet;

// A calculator id and the page class that computes it.
struct TSolverClass {
    int Id;
    const QMetaObject *Class;
};
// The 21 calculators, by id.
std::span<const TSolverClass> SolverClassTable();

// The Problem Solvers page: the category list on its first sheet, and one
// sheet per calculator opened (tabs hidden).
class TSolversPage : public TBasePage {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSolversPage(QWidget *owner);

    int GetHelpContext() const { return 29; }

    TPageControl *PageControl() const { return m_pageControl; }
    TTabSheet *CategorySheet() const { return m_categorySheet; }
    TSolversList *SolversList() const { return m_solversList; }

    void PageActivated() override;
    void ApplySettings() override;
    void LoadLayout() override;
    void SaveLayout() override;

    // Activates the pages on the active sheet.
    void PageControlChange();
    // A category lists its children on the Categories sheet; a calculator opens.
    void SelectCategoryNode(int id);
    static const QMetaObject *FindSolverClass(int id);
    int FindSolverSheet(const QMetaObject *solverClass) const;
    // Selects the node in the calculator tree, then shows the calculator on
    // its one sheet (created the first time).
    void OpenSolver(int id);

    // Selects and opens the node of that id in the navigation bar's
    // calculator tree; false when the window has no such tree, in which
    // case the page shows the node itself.
    std::function<bool(int id)> SelectTreeNode;

private:
    bool IsActivePage() const;

    TPageControl *m_pageControl;
    TTabSheet *m_categorySheet;
    TSolversList *m_solversList;
};

} // namespace korv
