/*
 * Serves the BabelFish SOAP operation over HTTP from a fixed phrase table held in memory. The POST
 * handler first copies the body and two headers under the mutex, then passes the body to Answer,
 * which parses it, looks the phrase up and builds the reply in the same message object. A
 * std::exception thrown on the way becomes a SOAP fault with status 500. The accessors read the
 * copies under the same mutex, so a test thread can ask for them while the server is running.
 */
#include "TranslationService.h"

#include "ROExceptions.h"
#include "ROSOAPMessage.h"

#include <httplib.h>

#include <QHash>

namespace korv::testsvc {
namespace {

// Keys have the form "mode|phrase" and match exactly, case included: "en_es|Positive" is found,
// "en_es|positive" is not. The table is built on the first call and only read afterwards, so
// handler threads share it without the mutex.
const QHash<QString, QString> &Phrases()
{
    static const QHash<QString, QString> phrases = {
        {QStringLiteral("en_es|Alternating current"), QStringLiteral("Corriente alterna")},
        {QStringLiteral("en_es|Positive"), QStringLiteral("Positivo")},
        {QStringLiteral("en_es|ground wire"), QStringLiteral("cable de tierra")},
        {QStringLiteral("en_es|ignition"), QStringLiteral("<FONT COLOR=RED>encendido</font> (ignición)")},
        {QStringLiteral("en_fr|ground wire"), QStringLiteral("câble de masse")},
        {QStringLiteral("en_de|ground wire"), QStringLiteral("Massekabel für Zündung")},
        {QStringLiteral("fr_en|déjà vu"), QStringLiteral("already seen")},
        {QStringLiteral("es_en|cable de tierra"), QStringLiteral("ground wire")},
    };
    return phrases;
}


} // namespace

QByteArray TTranslationService::Answer(const QByteArray &request, int &status)
{
    TROSOAPMessage message;
    message.SetSerializationOptions(xsoSendUntyped);
    try {
        message.ReadFromStream(request);
        if (message.MessageName() != QLatin1String("BabelFish"))
            throw EROException(QStringLiteral("Unknown operation \"%1\"").arg(message.MessageName()));
        QString mode;
        QString phrase;
        message.Serializer().ReadWideString(u"translationmode", mode);
        message.Serializer().ReadWideString(u"sourcedata", phrase);
        if (phrase == QLatin1String("FAULT"))
            throw EROException(QStringLiteral("The translation service is not available."));
        // An unknown key yields a null string, which the isEmpty test below turns into the echo
        // form: mode "en_it" with phrase "Positive" gives "[en_it] Positive".
        QString answer = Phrases().value(mode + u'|' + phrase);
        // Tested before the echo, which would otherwise answer "BROKEN" like an unknown phrase.
        // The failure text still travels as a normal response with status 200.
        if (phrase == QLatin1String("BROKEN"))
            answer = QStringLiteral("<html>HTML returned from Babelfish</html>");
        else if (answer.isEmpty())
            answer = QStringLiteral("[%1] %2").arg(mode, phrase);
        // The answer in the request's namespace, as the service's own.
        message.SetAttributes(nullptr,
                              {QStringLiteral("Style"), QStringLiteral("TargetNamespace"),
                               QStringLiteral("SOAPOutputNameOverride")},
                              {QStringLiteral("document"), message.Namespace(), QStringLiteral("BabelFishResponse")});
        message.InitializeResponseMessage(nullptr, QStringLiteral("NewLibrary"), QStringLiteral("Translate"),
                                          QStringLiteral("BabelFish"));
        message.Serializer().WriteWideString(u"BabelFishResult", answer);
        message.Finalize();
        status = 200;
        return message.WriteToStream();
    } catch (const std::exception &error) {
        // A fresh message, so that nothing already written to the first one gets into the fault.
        TROSOAPMessage fault;
        fault.WriteException(error);
        status = 500;
        return fault.WriteToStream();
    }
}

// The route keeps this pointer, so the service has to outlive the routes it is installed in.
void TTranslationService::Install(THTTPRoutes &http)
{
    http.Post("/Translation/Translate.asmx", [this](const httplib::Request &request, httplib::Response &response) {
        const QByteArray body(request.body.data(), qsizetype(request.body.size()));
        {
            // The three fields change together under one lock, which ends before Answer runs, so
            // slow parsing does not hold up the accessors. Requests that end in a fault are kept
            // too.
            std::lock_guard lock(m_mutex);
            m_lastRequest = body;
            m_lastSoapAction = QByteArray::fromStdString(request.get_header_value("SOAPAction"));
            m_lastContentType = QByteArray::fromStdString(request.get_header_value("Content-Type"));
        }
        int status = 200;
        const QByteArray reply = Answer(body, status);
        response.status = status;
        response.set_content(reply.constData(), size_t(reply.size()), "text/xml; charset=utf-8");
    });
}

// Gives a copy taken under the lock. A post arriving between two accessor calls can make their
// results belong to different requests.
QByteArray TTranslationService::LastRequest() const
{
    std::lock_guard lock(m_mutex);
    return m_lastRequest;
}

QByteArray TTranslationService::LastSoapAction() const
{
    std::lock_guard lock(m_mutex);
    return m_lastSoapAction;
}

QByteArray TTranslationService::LastContentType() const
{
    std::lock_guard lock(m_mutex);
    return m_lastContentType;
}

} // namespace korv::testsvc
