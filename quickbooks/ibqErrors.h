#pragma once

#include "Exception.h"

namespace korv {

// An error of the QuickBooks integrator: its code and a message that starts
// with the code, a colon and a blank ("751: ..."), so handlers that search
// the message for "NNN:" find it. Requests and answers never go into it.
class EIBizQB : public Exception {
public:
    EIBizQB(int code, const QString &text)
        : Exception(QStringLiteral("%1: %2").arg(code).arg(text)), m_code(code), m_text(text)
    {
    }
    int Code() const { return m_code; }
    // The message without its code.
    const QString &Text() const { return m_text; }

private:
    int m_code;
    QString m_text;
};

// One subclass per component, so callers can tell whose call failed.
class EibqQBObject : public EIBizQB {
public:
    using EIBizQB::EIBizQB;
};
class EibqCompany : public EIBizQB {
public:
    using EIBizQB::EIBizQB;
};
class EibqObjSearch : public EIBizQB {
public:
    using EIBizQB::EIBizQB;
};
class EibqCustomer : public EIBizQB {
public:
    using EIBizQB::EIBizQB;
};
class EibqEmployee : public EIBizQB {
public:
    using EIBizQB::EIBizQB;
};
class EibqEstimate : public EIBizQB {
public:
    using EIBizQB::EIBizQB;
};
class EibqSalesOrder : public EIBizQB {
public:
    using EIBizQB::EIBizQB;
};
class EibqInvoice : public EIBizQB {
public:
    using EIBizQB::EIBizQB;
};
class EibqReceivePayment : public EIBizQB {
public:
    using EIBizQB::EIBizQB;
};
class EibqAddress : public EIBizQB {
public:
    using EIBizQB::EIBizQB;
};

// Integrator codes of our own (docs/quickbooks.md).
namespace ibq {
inline constexpr int ErrNoQuickBooks = 600;     // QuickBooks (the stand-in) is not installed or unreachable
inline constexpr int ErrLoginRefused = 601;     // the remote connector refused user or password
inline constexpr int ErrOtherCompany = 602;
inline constexpr int ErrDialogOpen = 608;
inline constexpr int ErrFirstAccess = 611;
inline constexpr int ErrBadConnection = 650;    // a connection string that cannot be used
inline constexpr int ErrBadArgument = 660;      // a property, aggregate or query the component cannot use
inline constexpr int ErrVersion = 751;
inline constexpr int ErrMissingName = 201;
inline constexpr int ErrNotFound = 702;
inline constexpr int ErrNameInUse = 805;
inline constexpr int ErrInUse = 809;
inline constexpr int ErrAlreadyLinked = 810;
inline constexpr int ErrNotAllowed = 817;
// QuickBooks' own status, passed on as the code: a change it does not make.
inline constexpr int ErrModifyRefused = 3170;
} // namespace ibq

} // namespace korv
