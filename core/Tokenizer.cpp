#include "Tokenizer.h"

namespace korv {

TTokenizer::TTokenizer(const QString &text, const QString &delimiters)
    : m_text(text), m_delimiters(delimiters)
{
}

bool TTokenizer::HasMoreTokens() const
{
    return m_position <= m_text.size();
}

bool TTokenizer::IsDelimiter(QChar c) const
{
    return m_delimiters.contains(c);
}

QString TTokenizer::NextToken()
{
    const qsizetype length = m_text.size();
    if (m_position > length)
        return QString();

    qsizetype end = m_position;
    while (end <= length && !IsDelimiter(m_text.at(end - 1)))
        ++end;
    const QString token = m_text.mid(m_position - 1, end - m_position);
    m_position = end + 1;
    // The last character is never skipped here, so a trailing run of
    // delimiters leaves one empty token behind.
    while (m_position < length && IsDelimiter(m_text.at(m_position - 1)))
        ++m_position;
    return token;
}

void TTokenizer::SkipToken()
{
    NextToken();
}

} // namespace korv
