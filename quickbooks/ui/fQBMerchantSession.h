#pragma once

#include "uQBMerchantTicketForm.h"

#include <memory>

namespace Ui {
class TMerchantSessionForm;
}

namespace korv {

// The merchant sign-in dialog: the session sign-in page and the
// session ticket the user pastes.
class TMerchantSessionForm : public TMerchantTicketForm {
    Q_OBJECT

public:
    explicit TMerchantSessionForm(QWidget *parent = nullptr);
    ~TMerchantSessionForm() override;

private:
    std::unique_ptr<Ui::TMerchantSessionForm> m_ui;
};

} // namespace korv
