#pragma once

#include <QFrame>

namespace korv {

class DataGrid;

// The "Features" tab: the product's feature values (the product feature
// values table of the content tables' data module).
class TProductFeaturesFrame : public QFrame {
    Q_OBJECT

public:
    explicit TProductFeaturesFrame(QWidget *parent = nullptr);

    // Binds the grid to the table (which holds the product loaded last).
    void RefreshFeatures();
    DataGrid *ProductFeatureValuesView() const { return m_grid; }

private:
    DataGrid *m_grid;
};

} // namespace korv
