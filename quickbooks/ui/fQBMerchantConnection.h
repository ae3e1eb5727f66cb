#pragma once

#include "uQBMerchantTicketForm.h"

#include <memory>

namespace Ui {
class TMerchantConnectionForm;
}

namespace korv {

// The merchant setup dialog: sign-up page, connection page, and the
// connection ticket the user pastes.
class TMerchantConnectionForm : public TMerchantTicketForm {
    Q_OBJECT

public:
    explicit TMerchantConnectionForm(QWidget *parent = nullptr);
    ~TMerchantConnectionForm() override;

private:
    std::unique_ptr<Ui::TMerchantConnectionForm> m_ui;
};

} // namespace korv
