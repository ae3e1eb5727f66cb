#pragma once

#include "fInfo.h"
#include "uBrowserState.h"

#include <functional>

namespace korv {

class TNodeData;

// A sheet of the vehicle information page whose frame is one of the page
// frames it shares with the browse pages (documents, products, forum
// topics): the page's calls go on to that frame, and the nodes of the
// sheet's kind are handed to it.
class TPageInfoSheet : public TInfoSheetFrame {
    Q_OBJECT

public:
    using TNodeShower = std::function<void(TBasePage *frame, const TInfoNode &node)>;

    // Takes the frame as its child.
    TPageInfoSheet(TBasePage *frame, TNodeShower show, QWidget *parent);

    TBasePage *Frame() const { return m_frame; }

    void ShowNode(const TInfoNode &node) override;
    void PageActivated() override { m_frame->PageActivated(); }
    void ApplySettings() override { m_frame->ApplySettings(); }
    void LoadLayout() override { m_frame->LoadLayout(); }
    void SaveLayout() override { m_frame->SaveLayout(); }
    void UpdateAppearance() override { m_frame->UpdateAppearance(); }
    void Print() override { m_frame->Print(); }
    bool CanPrint() override { return m_frame->CanPrint(); }
    void Search() override { m_frame->Search(); }
    bool CanSearch() override { return m_frame->CanSearch(); }
    void TranslateSelection() override { m_frame->TranslateSelection(); }
    bool CanTranslate() override { return m_frame->CanTranslate(); }

private:
    TBasePage *m_frame;
    TNodeShower m_show;
};

// A sheet holding a new frame of a category grid (the documents or the
// products base), which shows a node's category with the current vehicle's
// items only.
template <typename Frame, typename Category>
TInfoSheetFrame *CreateCategorySheet(QWidget *parent)
{
    return new TPageInfoSheet(new Frame(nullptr),
                              [](TBasePage *frame, const TInfoNode &node) {
                                  static_cast<Frame *>(frame)->ShowCategory(static_cast<Category *>(node.Data),
                                                                            BrowserState()->CurrentVehicleId());
                              },
                              parent);
}

// Whether the main window's active page is the information page with that
// tab in front; the embedded frames renew their watermarks only then.
bool IsInfoTabActive(int tab);
// Whether the event is a resize of the grid while its tab is in front.
bool IsGridResizeOnInfoTab(QObject *watched, QEvent *event, QObject *grid, int tab);

// Selects the node holding that data in the vehicle category tree and opens
// it; false when the tree has no such node.
bool OpenVehicleCategoryNode(const TNodeData &data);

} // namespace korv
