#pragma once

#include <QFrame>

class QTabWidget;

namespace korv {

class TProductAccessoriesBaseFrame;

// The "Accessories" tab: the product's accessories ("Accessories") and the
// products it is an accessory of ("Accessory To"), each sheet shown only
// when its table has rows.
class TProductAccessoriesFrame : public QFrame {
    Q_OBJECT

public:
    explicit TProductAccessoriesFrame(QWidget *parent = nullptr);

    void RefreshAccessories();
    QTabWidget *PageControl() const { return m_pages; }
    TProductAccessoriesBaseFrame *ProductAccessories() const { return m_accessories; }
    TProductAccessoriesBaseFrame *AccessoryProducts() const { return m_accessoryTo; }
    QWidget *AccessoriesSheet() const { return m_accessoriesSheet; }
    QWidget *AccessoryToSheet() const { return m_accessoryToSheet; }

private:
    QTabWidget *m_pages;
    QWidget *m_accessoriesSheet;
    QWidget *m_accessoryToSheet;
    TProductAccessoriesBaseFrame *m_accessories;
    TProductAccessoriesBaseFrame *m_accessoryTo;
};

} // namespace korv
