#pragma once

#include <QLineEdit>
#include <QPointer>

class QFrame;

namespace korv {

// Places a pop-up window of that size under the anchor (a rectangle in
// global coordinates), within the anchor's screen: above the anchor where
// there is more room there, and shorter where neither side has room for it
// (not below what its content needs).
void PlacePopup(QWidget *popup, const QRect &anchor, QSize size);

// An edit with a drop-down button whose pop-up shows a widget of the
// owner's (a picker or a select frame). The owner decides what a choice in
// that widget puts into the edit; the edit only shows and hides the pop-up
// and remembers whether its text counts as changed.
class TDropDownEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TDropDownEdit(QWidget *parent = nullptr);
    ~TDropDownEdit() override;

    // The edit does not own the widget; it is shown inside the pop-up while
    // that is open and handed back to its parent afterwards.
    void SetPopupWidget(QWidget *widget);
    QWidget *PopupWidget() const { return m_widget; }
    // The pop-up's size; it opens at least as wide as the edit, within the
    // screen, below the edit or above it where there is no room below. An
    // open pop-up takes the new size at once.
    void SetPopupSize(const QSize &size);
    QSize PopupSize() const { return m_popupSize; }
    // The pop-up width that gives the widget this width.
    int PopupWidthFor(int widgetWidth) const;
    void ShowPopup();
    void HidePopup();
    bool IsPopupVisible() const;

    bool IsEditModified() const { return m_modified; }
    void SetEditModified(bool modified) { m_modified = modified; }
    // Sets the text as a choice: the edit counts as changed.
    void TakeChoice(const QString &text);

signals:
    // The pop-up is about to show.
    void PopupInit();
    // The pop-up was shown.
    void Popup();
    void EditValueChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ReturnWidget();
    void PlacePopup();

    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_widgetParent;
    QFrame *m_popup = nullptr;
    QSize m_popupSize{300, 200};
    bool m_modified = false;
};

} // namespace korv
