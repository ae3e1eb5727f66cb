#pragma once

#include <QString>

namespace korv {

// Splits a text into tokens at any of a set of delimiter characters. A run of
// delimiters inside the text separates once; a leading delimiter gives an
// empty first token; a trailing run of two or more gives one empty last token.
class TTokenizer {
public:
    TTokenizer(const QString &text, const QString &delimiters);
    virtual ~TTokenizer() = default;

    bool HasMoreTokens() const;
    QString NextToken();
    void SkipToken();

private:
    bool IsDelimiter(QChar c) const;

    QString m_text;
    QString m_delimiters;
    qsizetype m_position = 1; // 1-based position of the next unread character
};

} // namespace korv
