#pragma once

#include <QFrame>

class QListWidget;

namespace korv {

class kxProduct10;

// The "Specifications" tab: the product's technical data, one line each.
class TProductTechDataFrame : public QFrame {
    Q_OBJECT

public:
    explicit TProductTechDataFrame(QWidget *parent = nullptr);

    // Lists the answer's specifications in their order; none empties it.
    void ShowProduct(kxProduct10 *details);
    QListWidget *SpecificationsListBox() const { return m_list; }

private:
    QListWidget *m_list;
};

} // namespace korv
