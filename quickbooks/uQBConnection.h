#pragma once

#include <QString>

namespace korv {

// The one connection description of every QuickBooks call: the
// integrator's connection string and which qbXML levels QuickBooks accepts,
// each asked once, at its first use.
class TQBConnection {
public:
    const QString &ConnectionString() const { return m_connectionString; }
    // A level's answer, once known, survives a new connection string.
    void SetConnectionString(const QString &text) { m_connectionString = text; }

    bool SupportsVersion30();
    bool SupportsVersion41();
    bool SupportsVersion60();
    // One company-information request at that version: true when accepted,
    // false on the integrator's "751:"; any other error passes on.
    bool ProbeVersion(const QString &version);

private:
    QString m_connectionString;
    bool m_probed30 = false, m_supported30 = false;
    bool m_probed41 = false, m_supported41 = false;
    bool m_probed60 = false, m_supported60 = false;
};

} // namespace korv
