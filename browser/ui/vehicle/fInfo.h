#pragma once

#include "fBase.h"
#include "uVehicleInfo.h"

#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace korv {

class TImageEx;

// The kinds of node of the vehicle category tree, by what the information
// page shows for them.
enum class TInfoNodeKind {
    Tabular,           // a tabular category (content-table bookmark)
    CommonInstall,     // a common-install category (content-table bookmark)
    AttributeCategory, // TkxAttributeCategory
    DocumentCategory,  // TkxDocumentCategory
    ProductCategory,   // TkxProductCategory
    MyInstalls,        // the custom-installs node or a direct child of it
    InstallerForums,   // the vehicle's forum topics
    Topic,             // TkxTopic
    Other,             // shows nothing
};

// What the vehicle category frame tells the page about its selected node:
// the selected node of the category tree, else that of the common-installs
// tree.
struct TInfoNode {
    TInfoNodeKind Kind = TInfoNodeKind::Other;
    // The node's model object, or null (for bookmarks: what the frame keeps
    // to find the row again).
    void *Data = nullptr;
    // The texts from the root down to the node.
    QStringList Path;
    // Every node now selected in the node's tree.
    TNodeSelection Selection;
};

// Where the page reads the vehicle category frame's selection; the frame
// sets it while it exists. Empty (or answering nothing) means no node.
using TInfoNodeSource = std::function<std::optional<TInfoNode>()>;
TInfoNodeSource &InfoNodeSource();

// One tab frame of the page. The frames of the sheets come from their own
// areas, registered by tab; a sheet without one stays empty and the page
// treats it as absent.
class TInfoSheetFrame : public QFrame {
    Q_OBJECT

public:
    using QFrame::QFrame;

    // Shows the node the tree chose for this sheet.
    virtual void ShowNode(const TInfoNode &node) { Q_UNUSED(node); }
    virtual void PageActivated() {}
    virtual void ApplySettings() {}
    virtual void LoadLayout() {}
    virtual void SaveLayout() {}
    virtual void UpdateAppearance() {}
    virtual void Print() {}
    virtual bool CanPrint() { return false; }
    virtual void Search() {}
    virtual bool CanSearch() { return false; }
    virtual void TranslateSelection() {}
    virtual bool CanTranslate() { return false; }
    // The attribute frame's blank-value rule.
    virtual void SetHideBlankValues(bool hide) { Q_UNUSED(hide); }
};

using TInfoSheetFactory = std::function<TInfoSheetFrame *(QWidget *parent)>;
// The frame of a sheet (TInfoPage::Tab); a later registration replaces an
// earlier one. Pages created afterwards use it.
void RegisterInfoSheet(int tab, TInfoSheetFactory factory);

// "Vehicle Information": the current vehicle's title and the chosen
// section, its warnings, the live-chat link and the tab that the vehicle
// category tree's node chooses (the tabs themselves are hidden).
class TInfoPage : public TBasePage {
    Q_OBJECT

public:
    enum Tab { AttributesTab, DocumentsTab, ProductsTab, InstallsTab, CommunityTab, TabularTab, TabCount };

    Q_INVOKABLE explicit TInfoPage(QWidget *owner);
    ~TInfoPage() override;

    // Shows the tree's selected node: the header, and the tab of its kind
    // unless the same nodes are already shown. The vehicle category frame
    // calls it after opening the page (by name, through the meta object).
    Q_INVOKABLE void ShowSelectedNode();

    void PageActivated() override;
    void ApplySettings() override;
    void LoadLayout() override;
    void SaveLayout() override;
    void UpdateAppearance() override;
    void Print() override;
    bool CanPrint() override;
    void RefreshPage() override;
    bool CanRefresh() override { return true; }
    void TranslateSelection() override;
    bool CanTranslate() override;
    void Search() override;
    bool CanSearch() override;

    int ActiveTab() const;
    void SetActiveTab(int tab);
    // The sheet's frame; null while its area has none.
    TInfoSheetFrame *Frame(int tab) const { return m_frames.at(tab); }
    const QStringList &WarningLines() const { return m_warningLines; }
    int ShownVehicleId() const { return m_shownVehicleId; }

    QStackedWidget *PageControl() const { return m_pageControl; }
    QFrame *HeaderPanel() const { return m_headerPanel; }
    QWidget *TextPanel() const { return m_textPanel; }
    QLabel *VehicleLabel() const { return m_vehicleLabel; }
    QLabel *SectionLabel() const { return m_sectionLabel; }
    QLabel *SuppressLabel() const { return m_suppressLabel; }
    QFrame *WarningsPanel() const { return m_warningsPanel; }
    QLabel *WarningsLabel() const { return m_warningsLabel; }
    QFrame *ParloPanel() const { return m_parloPanel; }
    QToolButton *ParloCloseButton() const { return m_parloClose; }

    void SuppressLabelClick();
    void WarningsLabelClick();
    void ParloPanelClick();
    void ParloCloseClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PageControlChange();
    void TextPanelResize();
    void LayoutHeader();
    void ChooseNode(const TInfoNode &node);

    QFrame *m_headerPanel;
    QWidget *m_textPanel;
    TImageEx *m_infoImage;
    QLabel *m_vehicleLabel;
    QLabel *m_sectionLabel;
    QLabel *m_suppressLabel;
    QFrame *m_warningsPanel;
    QLabel *m_warningsLabel;
    QFrame *m_parloPanel;
    QLabel *m_parloLabel;
    QToolButton *m_parloClose;
    QStackedWidget *m_pageControl;
    std::array<TInfoSheetFrame *, TabCount> m_frames{};
    QStringList m_warningLines;
    TNodeSelection m_shownSelection;
    int m_shownVehicleId = 0;
    bool m_layoutPending = false;
};

} // namespace korv
