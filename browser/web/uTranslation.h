#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include <memory>

namespace korv {

class TLanguageList;

// A language the translation service reads, with the languages it
// translates it into (targets have no targets of their own).
class TLanguage {
public:
    TLanguage(const QString &name, const QString &code);
    ~TLanguage();

    const QString &Name() const { return m_name; }
    const QString &Code() const { return m_code; }
    TLanguageList &Targets() { return *m_targets; }
    const TLanguageList &Targets() const { return *m_targets; }

private:
    QString m_name;
    QString m_code;
    std::unique_ptr<TLanguageList> m_targets;
};

class TLanguageList {
public:
    TLanguage *Add(const QString &name, const QString &code);
    int GetCount() const { return int(m_items.size()); }
    TLanguage *GetItem(int index) const { return m_items.at(index).get(); }
    // The language of that code, or null.
    TLanguage *FindCode(const QString &code) const;

private:
    std::vector<std::unique_ptr<TLanguage>> m_items;
};

// The sources in the service's order, each with its targets.
void BuildLanguages(TLanguageList &languages);

// The phrase as it is sent: "(AC)", "(REV)", "(+)" and "(-)" alone become
// words; anything else has its symbols set apart by blanks. Letters of
// every alphabet count as letters and nothing is dropped, so accented and
// non-Latin text arrives as typed.
QString PrepareTranslationPhrase(const QString &phrase);

// The service's answer as shown: red font tags removed; an answer that
// reports the service's own failure becomes the program's error text.
QString CleanTranslationAnswer(const QString &answer);

// The blanks that setting symbols apart put before punctuation closing a
// word ("fuse ?") come back in the answer: they are taken out again for
// each mark that the typed text closes its words with ("fuse?"). A mark the
// user typed after a blank (French "fusible ?") keeps its blank.
QString CloseUpTypedPunctuation(const QString &answer, const QString &typed);

// The history, newest first, at most HistorySize phrases without
// duplicates (compared without regard to case), after translating `phrase`.
inline constexpr int TranslationHistorySize = 10;
QStringList AddToTranslationHistory(QStringList history, const QString &phrase);

// The translation web service on the content server: its endpoint and the
// namespace of its messages.
QString TranslationEndpoint(const QString &contentHost);
QString TranslationNamespace(const QString &contentHost);

// One call of the service's BabelFish over a SOAP message and HTTP channel
// of its own (no session, no encryption envelope). Failures (network,
// HTTP, SOAP fault) raise.
class TTranslationClient {
public:
    explicit TTranslationClient(const QString &contentHost);
    ~TTranslationClient();

    QString Translate(const QString &mode, const QString &phrase);
    const QString &Endpoint() const { return m_endpoint; }

private:
    struct Transport;
    std::unique_ptr<Transport> m_transport;
    QString m_endpoint;
    QString m_namespace;
};

} // namespace korv
