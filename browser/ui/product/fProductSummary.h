#pragma once

#include <QFrame>

class QLabel;

namespace korv {

class TManufacturerCard;
class kxProduct10;

// The "Summary" tab: the manufacturer's contact card, the product picture
// and the links to the instructions, the product's web page and its
// application notes.
class TProductSummaryFrame : public QFrame {
    Q_OBJECT

public:
    explicit TProductSummaryFrame(QWidget *parent = nullptr);

    // Shows the answer (not owned, not kept past the next call); none
    // empties the tab.
    void ShowProduct(kxProduct10 *details);
    kxProduct10 *Details() const { return m_details; }
    void UpdateAppearance();

    TManufacturerCard *ManuBorderPanel() const { return m_card; }
    QFrame *BorderPanel() const { return m_border; }
    QLabel *Image() const { return m_image; }
    QLabel *InstructionsLabel() const { return m_instructions; }
    QLabel *DetailsLabel() const { return m_detailsLink; }
    QLabel *NotesLabel() const { return m_notes; }

    void InstructionsLabelClick();
    void DetailsLabelClick();
    void NotesLabelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RefreshSummary();
    void ShowManufacturer();
    void ShowPicture();
    void ArrangeLinks();
    QLabel *AddLink(const QString &name, const QString &caption, const QString &imageName, int imageIndex);

    kxProduct10 *m_details = nullptr;
    TManufacturerCard *m_card;
    QFrame *m_border;
    QLabel *m_image;
    QLabel *m_instructions;
    QLabel *m_detailsLink;
    QLabel *m_notes;
    QLabel *m_instructionsImage = nullptr;
    QLabel *m_detailsImage = nullptr;
    QLabel *m_notesImage = nullptr;
};

} // namespace korv
