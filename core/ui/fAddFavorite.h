#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TAddFavoriteForm;
}

namespace korv {

// The dialog "Add Favorite": the name under which the selected vehicle joins
// the favourite vehicles. OK stays disabled while the name is blank, since a
// favourite is stored under its name.
class TAddFavoriteForm : public QDialog {
    Q_OBJECT

public:
    explicit TAddFavoriteForm(QWidget *parent = nullptr);
    ~TAddFavoriteForm() override;

    QString FavoriteName() const;
    void SetFavoriteName(const QString &name);

private:
    void FormCreate();

    std::unique_ptr<Ui::TAddFavoriteForm> m_ui;
};

// The dialog while it is shown, else nullptr.
TAddFavoriteForm *AddFavoriteForm();

} // namespace korv
