#pragma once

#include <QFrame>

namespace korv {

class DataGrid;
class TTabSheet;

// Base of every page in the main window's page area. The main window knows a
// page only through these operations: it activates, refreshes, prints,
// searches, edits and translates through them.
//
// Pages are created through the page table (their class's meta object), so
// every page class declares Q_OBJECT and a Q_INVOKABLE constructor taking
// the owner. A page is freed through FreePage, which lets it save its layout
// while it is still whole (a C++ destructor cannot reach the page's own
// override).
class TBasePage : public QFrame {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBasePage(QWidget *owner);
    ~TBasePage() override;

    // SaveLayout, then the page is deleted.
    static void FreePage(TBasePage *page);

    // The tab sheet that shows the page.
    TTabSheet *TabSheet() const { return m_tabSheet; }
    void SetTabSheet(TTabSheet *sheet) { m_tabSheet = sheet; }

    virtual void PageActivated() {}
    virtual void ApplySettings() {}
    virtual void LoadLayout() {}
    virtual void SaveLayout() {}
    virtual bool CanClose() { return true; }
    virtual bool CanDeactivate() { return true; }
    virtual bool CanActivate() { return true; }
    // The main window's font, and the grid-line colour on every grid.
    virtual void UpdateAppearance();
    virtual void Print() {}
    virtual bool CanPrint() { return false; }
    virtual void RefreshPage() {}
    virtual bool CanRefresh() { return false; }
    // The edit commands act on the focused control.
    virtual void CopySelection();
    virtual bool CanCopy();
    virtual void CutSelection();
    virtual bool CanCut();
    virtual void DeleteSelection();
    virtual bool CanDelete();
    virtual void PasteClipboard();
    virtual bool CanPaste();
    virtual void RedoEdit();
    virtual bool CanRedo();
    virtual void SelectAllText();
    virtual bool CanSelectAll();
    virtual void UndoEdit();
    virtual bool CanUndo();
    // The focused control's text (a doubled "&" made single) to the
    // translate panel.
    virtual void TranslateSelection();
    virtual bool CanTranslate();
    virtual void Search() {}
    virtual bool CanSearch() { return false; }

    static void SetGridLineColor(DataGrid *grid);

private:
    TTabSheet *m_tabSheet = nullptr;
};

} // namespace korv
