/*
 * Carries a phrase to a SOAP translation service and turns the answer into text for display.
 * PrepareTranslationPhrase shapes what is sent and TTranslationClient makes the call.
 * CleanTranslationAnswer then tidies the reply, and CloseUpTypedPunctuation compares it with the
 * typed text to undo the blanks that the preparation added. The language lists and the history are
 * separate helpers that take their data as arguments and keep no state here.
 */
#include "uTranslation.h"

#include "ROSOAPMessage.h"
#include "ROWinInetHTTPChannel.h"
#include "uBabelfishService_Intf.h"

#include <QRegularExpression>

namespace korv {

// Even a target language gets a list of its own, left empty, so Targets() can hand out a reference
// without a null test.
TLanguage::TLanguage(const QString &name, const QString &code)
    : m_name(name), m_code(code), m_targets(std::make_unique<TLanguageList>())
{
}

// Defined here because destroying m_targets needs the complete TLanguageList, which the header
// only declares ahead of TLanguage.
TLanguage::~TLanguage() = default;

TLanguage *TLanguageList::Add(const QString &name, const QString &code)
{
    // The vector holds pointers, so when it grows the languages stay where they are and pointers
    // returned earlier remain valid. The list keeps ownership, and a repeated code is not refused.
    m_items.push_back(std::make_unique<TLanguage>(name, code));
    return m_items.back().get();
}

TLanguage *TLanguageList::FindCode(const QString &code) const
{
    // The comparison is exact, including case. With a repeated code the first one added wins.
    for (const auto &language : m_items) {
        if (language->Code() == code)
            return language.get();
    }
    return nullptr;
}

// Appends to the list without clearing it, so a second call on the same list would double each
// source.
void BuildLanguages(TLanguageList &languages)
{
    struct Row {
        const char *name;
        const char *code;
        std::vector<std::pair<const char *, const char *>> targets;
    };
    static const Row rows[] = {
        {"English", "en", {{"French", "fr"}, {"German", "de"}, {"Italian", "it"}, {"Portuguese", "pt"}, {"Spanish", "es"}}},
        {"French", "fr", {{"English", "en"}, {"German", "de"}}},
        {"German", "de", {{"English", "en"}, {"French", "fr"}}},
        {"Italian", "it", {{"English", "en"}}},
        {"Portuguese", "pt", {{"English", "en"}}},
        {"Spanish", "es", {{"English", "en"}}},
    };
    for (const Row &row : rows) {
        TLanguage *source = languages.Add(QString::fromLatin1(row.name), QString::fromLatin1(row.code));
        for (const auto &[name, code] : row.targets)
            source->Targets().Add(QString::fromLatin1(name), QString::fromLatin1(code));
    }
}

namespace {

// The system's symbol rule (a blank before and after a character that is
// no blank, digit or letter, unless the result is empty or its next to last
// character is a blank), with the letters of every alphabet as letters.
QString SpaceSymbolsOfAnyAlphabet(const QString &text)
{
    // Traced: "fuse?" becomes "fuse ? " and is trimmed to "fuse ?". In "a b?" the next to last
    // character before the mark is a blank, so the mark is added plainly and the text stays "a
    // b?".
    QString result;
    for (const QChar c : text) {
        // Combining marks count as letters, since a blank put before one would tear the accent off
        // its letter.
        const bool letter = (c >= u'A' && c <= u'z') || c.isLetter() || c.isMark();
        const bool symbol = !letter && c != u' ' && !c.isDigit();
        const bool beforeLastIsBlank = result.size() >= 2 && result.at(result.size() - 2) == u' ';
        if (symbol && !result.isEmpty() && !beforeLastIsBlank) {
            result += u' ';
            result += c;
            result += u' ';
        } else {
            result += c;
        }
    }
    return result.trimmed();
}

} // namespace

QString PrepareTranslationPhrase(const QString &phrase)
{
    // Only the whole phrase is replaced: "(ac)" matches in either case, but "(AC) motor" goes on
    // to the spacing rule. That rule would turn a lone "(AC)" into "(AC )", so these tests have to
    // come first.
    const QString upper = phrase.toUpper();
    if (upper == QLatin1String("(AC)"))
        return QStringLiteral("Alternating current");
    if (upper == QLatin1String("(REV)"))
        return QStringLiteral("Reverse current");
    if (phrase == QLatin1String("(+)"))
        return QStringLiteral("Positive");
    if (phrase == QLatin1String("(-)"))
        return QStringLiteral("Negative");
    return SpaceSymbolsOfAnyAlphabet(phrase);
}

QString CleanTranslationAnswer(const QString &answer)
{
    static const QRegularExpression fontTags(QStringLiteral("<font color=red>|</font>"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString cleaned = answer;
    // The tags go first, so the failure text below is found even when tags split it. That text
    // anywhere in the answer discards the whole answer.
    cleaned.remove(fontTags);
    if (cleaned.contains(QLatin1String("HTML returned from Babelfish"), Qt::CaseInsensitive))
        return QStringLiteral("There was an error translating the selected text");
    return cleaned;
}

// Traced: typed "fuse?" and answer "fusible ?" give "fusible?". Each mark is judged on its own, so
// a typed question mark has no effect on the colons in the answer.
QString CloseUpTypedPunctuation(const QString &answer, const QString &typed)
{
    QString result = answer;
    for (const QChar mark : QStringLiteral("?!.,;:")) {
        // Escaping is needed because "?" and "." are operators in a regular expression.
        const QString escaped = QRegularExpression::escape(QString(mark));
        // The mark must be followed by a blank or the end of the text, so the point in "3.5" does
        // not count as closing a word.
        const QRegularExpression closing(QStringLiteral("\\S%1(?=\\s|$)").arg(escaped));
        const QRegularExpression spaced(QStringLiteral("\\s%1").arg(escaped));
        // A mark typed both ways, once closed up and once after a blank, is left as the service
        // returned it.
        if (!typed.contains(closing) || typed.contains(spaced))
            continue;
        result.replace(QRegularExpression(QStringLiteral("\\s+%1(?=\\s|$)").arg(escaped)), QString(mark));
    }
    return result;
}

QStringList AddToTranslationHistory(QStringList history, const QString &phrase)
{
    // Removing the old entry before trimming means that repeating a phrase moves it to the front
    // without pushing another one out: ten entries become nine, and nothing is cut from the end.
    // The newest spelling replaces the earlier one.
    history.removeIf([&phrase](const QString &entry) { return entry.compare(phrase, Qt::CaseInsensitive) == 0; });
    // Leaves room for the phrase added below: at most nine stay, so the result has at most ten.
    while (history.size() > TranslationHistorySize - 1)
        history.removeLast();
    history.prepend(phrase);
    return history;
}

QString TranslationEndpoint(const QString &contentHost)
{
    return QStringLiteral("http://%1/Translation/Translate.asmx").arg(contentHost);
}

QString TranslationNamespace(const QString &contentHost)
{
    // The closing slash matters, because Translate appends the method name directly to this text
    // to form the action.
    return QStringLiteral("http://%1/Translation/").arg(contentHost);
}

struct TTranslationClient::Transport {
    TROWinInetHTTPChannel Channel;
    TROSOAPMessage Message;
};

TTranslationClient::TTranslationClient(const QString &contentHost)
    : m_transport(std::make_unique<Transport>()),
      m_endpoint(TranslationEndpoint(contentHost)),
      m_namespace(TranslationNamespace(contentHost))
{
    uBabelfishService_Intf_Initialize();
    m_transport->Channel.SetTargetURL(m_endpoint);
    m_transport->Channel.Client().SetServiceName(QStringLiteral("the translation service"));
    m_transport->Message.SetSerializationOptions(xsoSendUntyped);
}

// Defined where Transport is complete, as the header only declares it and unique_ptr must be able
// to delete it.
TTranslationClient::~TTranslationClient() = default;

QString TTranslationClient::Translate(const QString &mode, const QString &phrase)
{
    // The attributes have to be set again for each call because they are gone after the answer.
    // Names and values are two parallel lists matched by position, so an entry added to one needs
    // its partner at the same place in the other. Calls on one client share the message and must
    // not overlap.
    const QString action = m_namespace + QStringLiteral("BabelFish");
    // The call adds its own attribute to these and removes them all after
    // the answer, also on failure.
    m_transport->Message.SetAttributes(
        &m_transport->Channel,
        {QStringLiteral("Action"), QStringLiteral("Location"), QStringLiteral("remap_BabelFish"),
         QStringLiteral("SOAPInputNameOverride"), QStringLiteral("SOAPOutputNameOverride"), QStringLiteral("Style"),
         QStringLiteral("TargetNamespace"), QStringLiteral("Type"), QStringLiteral("Use"), QStringLiteral("Wsdl")},
        {action, m_endpoint, action, QStringLiteral("BabelFish"), QStringLiteral("BabelFishResponse"),
         QStringLiteral("document"), m_namespace, QStringLiteral("SOAP"), QStringLiteral("literal"),
         m_endpoint + QStringLiteral("?WSDL")});
    // The service object lives for this call only, while the message and channel it works with
    // stay with the client for the next one.
    std::unique_ptr<ITranslate> service = CoTranslate::Create(m_transport->Message, m_transport->Channel);
    return service->BabelFish(mode, phrase);
}

} // namespace korv
