/*
 * Gives pages their shared look and edit commands. Font and grid line colour follow the main form,
 * whose absence is tolerated, and the edit commands pass straight to the Active functions. Pages
 * should end through FreePage, since the destructor does not save the layout.
 */
#include "fBase.h"

#include "fMain.h"
#include "qelEditFuncs.h"
#include "widgets/DataGrid.h"

#include <QTableView>

namespace korv {
namespace {

// The border colour of the Office 2003 palette.
QColor Office2003BorderColor()
{
    return QColor(0x00, 0x2D, 0x96);
}

} // namespace

TBasePage::TBasePage(QWidget *owner) : QFrame(owner)
{
    resize(320, 240);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::TabFocus);
    // Sets only the font in effect: a derived page's grids don't exist yet, so they need a later
    // call.
    UpdateAppearance();
}

TBasePage::~TBasePage() = default;

void TBasePage::FreePage(TBasePage *page)
{
    if (!page)
        return;
    // Must precede the delete, while the page's child widgets still exist.
    page->SaveLayout();
    delete page;
}

void TBasePage::UpdateAppearance()
{
    if (TMainForm *form = MainForm())
        setFont(form->font());
    const QList<DataGrid *> grids = findChildren<DataGrid *>();
    for (DataGrid *grid : grids)
        SetGridLineColor(grid);
}

void TBasePage::SetGridLineColor(DataGrid *grid)
{
    TMainForm *form = MainForm();
    QPalette palette = grid->View()->palette();
    // Read from the grid, not its view, whose palette may still hold the blue set by an earlier
    // call; this lets a changed look restore the normal colour.
    QColor color = grid->palette().color(QPalette::Midlight);
    // A named skin keeps the grid's own colour even under lfOffice11.
    if (form && form->LookAndFeelKind() == TLookAndFeelKind::lfOffice11 && form->SkinName().isEmpty())
        color = Office2003BorderColor();
    palette.setColor(QPalette::Midlight, color);
    grid->View()->setPalette(palette);
}

void TBasePage::CopySelection()
{
    ActiveCopy();
}

bool TBasePage::CanCopy()
{
    return ActiveCanCopy();
}

void TBasePage::CutSelection()
{
    ActiveCut();
}

bool TBasePage::CanCut()
{
    return ActiveCanCut();
}

void TBasePage::DeleteSelection()
{
    ActiveDelete();
}

bool TBasePage::CanDelete()
{
    return ActiveCanDelete();
}

void TBasePage::PasteClipboard()
{
    ActivePaste();
}

bool TBasePage::CanPaste()
{
    return ActiveCanPaste();
}

void TBasePage::RedoEdit()
{
    ActiveRedo();
}

bool TBasePage::CanRedo()
{
    return ActiveCanRedo();
}

void TBasePage::SelectAllText()
{
    ActiveSelectAll();
}

bool TBasePage::CanSelectAll()
{
    return ActiveCanSelectAll();
}

void TBasePage::UndoEdit()
{
    ActiveUndo();
}

bool TBasePage::CanUndo()
{
    return ActiveCanUndo();
}

void TBasePage::TranslateSelection()
{
    // Undoes the doubling that shows a literal ampersand in captions: "Parts && Labor" is passed
    // on as "Parts & Labor".
    if (TMainForm *form = MainForm())
        form->ShowTranslatePanel(GetActiveControlText().replace(QStringLiteral("&&"), QStringLiteral("&")));
}

bool TBasePage::CanTranslate()
{
    TMainForm *form = MainForm();
    // Text of blanks alone doesn't count, nor does any text while the translation is hidden.
    return form && form->IsTranslationShown() && !GetActiveControlText().trimmed().isEmpty();
}

} // namespace korv
