#pragma once

#include <QFrame>

namespace korv {

class DataGrid;
class TDADataSource;

// A grid of products joined to the product shown: its accessories, or the
// products it is an accessory of.
class TProductAccessoriesBaseFrame : public QFrame {
    Q_OBJECT

public:
    explicit TProductAccessoriesBaseFrame(QWidget *parent = nullptr);

    void BindSource(TDADataSource *source);
    DataGrid *ProductView() const { return m_grid; }

private:
    DataGrid *m_grid;
};

} // namespace korv
