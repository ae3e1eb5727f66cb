#pragma once

#include "HTTPRoutes.h"

#include <QByteArray>
#include <QString>

#include <mutex>

namespace korv::testsvc {

// The translation web service of the content server: POST
// "/Translation/Translate.asmx" with a document/literal SOAP request of
// BabelFish answers from a small phrase table (mode and phrase). A phrase
// it does not know comes back as "[<mode>] <phrase>", so a test sees what
// arrived. "FAULT" answers a SOAP fault, "BROKEN" the service's own
// failure text. The last request is kept for tests.
class TTranslationService {
public:
    void Install(THTTPRoutes &http);

    QByteArray LastRequest() const;
    QByteArray LastSoapAction() const;
    QByteArray LastContentType() const;

    // The answer to a request body (a SOAP response or fault).
    QByteArray Answer(const QByteArray &request, int &status);

private:
    mutable std::mutex m_mutex;
    QByteArray m_lastRequest;
    QByteArray m_lastSoapAction;
    QByteArray m_lastContentType;
};

} // namespace korv::testsvc
