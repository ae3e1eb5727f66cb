/*
 * Finds out which qbXML levels QuickBooks accepts by trying a request at each and keeping the
 * answer. An accepted level settles the lower ones as well, while a refused one says nothing about
 * them.
 */
#include "uQBConnection.h"

#include "ibqComponents.h"
#include "qelMiscFuncs.h"

namespace korv {

bool TQBConnection::ProbeVersion(const QString &version)
{
    BusyCursorScope busy;
    TibqCompany company;
    company.QBConnectionString = m_connectionString;
    company.QBXMLVersion = version;
    try {
        company.GetCompanyInfo();
        return true;
    } catch (const EibqCompany &e) {
        if (e.Message().toUpper().contains(QStringLiteral("751:")))
            return false;
        throw;
    }
}

bool TQBConnection::SupportsVersion30()
{
    if (!m_probed30) {
        m_supported30 = ProbeVersion(QStringLiteral("3.0"));
        // Set only once the probe has returned, so a probe that throws is asked again next time.
        m_probed30 = true;
    }
    return m_supported30;
}

bool TQBConnection::SupportsVersion41()
{
    if (m_probed41)
        return m_supported41;
    if (ProbeVersion(QStringLiteral("4.1"))) {
        m_supported41 = true;
        m_supported30 = m_probed30 = true;
    }
    m_probed41 = true;
    return m_supported41;
}

bool TQBConnection::SupportsVersion60()
{
    if (m_probed60)
        return m_supported60;
    if (ProbeVersion(QStringLiteral("6.0"))) {
        m_supported60 = true;
        m_supported41 = m_probed41 = true;
        // After an accepted 6.0 the questions for 4.1 and 3.0 send nothing.
        m_supported30 = m_probed30 = true;
    }
    m_probed60 = true;
    return m_supported60;
}

} // namespace korv
