#pragma once

#include <QFrame>

namespace korv {

class VerticalGrid;
class kxProduct10;

// The "Details" tab: the product's data as a vertical grid of one record.
class TProductInformationFrame : public QFrame {
    Q_OBJECT

public:
    explicit TProductInformationFrame(QWidget *parent = nullptr);

    // Writes every row from the answer; none empties them. The answer is
    // not kept.
    void ShowProduct(kxProduct10 *details);
    VerticalGrid *DetailGrid() const { return m_grid; }

private:
    VerticalGrid *m_grid;
};

} // namespace korv
