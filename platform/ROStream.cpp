/*
 * Holds an in-memory byte block whose position stays between 0 and its size, and a wrapper that
 * passes size changes and writes to it, then reports them through one callback.
 */
#include "ROStream.h"

#include <algorithm>
#include <cstring>

namespace korv {

void TROMemoryStream::SetSize(qint64 size)
{
    const qsizetype old = m_bytes.size();
    m_bytes.resize(qsizetype(std::max<qint64>(size, 0)));
    if (m_bytes.size() > old)
        std::memset(m_bytes.data() + old, 0, size_t(m_bytes.size() - old));
    // Shrinking from 10 bytes to 5 with the position at 8 pulls it back to 5, so a later Write
    // leaves no gap.
    m_position = std::min<qint64>(m_position, m_bytes.size());
}

void TROMemoryStream::SetPosition(qint64 position)
{
    m_position = std::clamp<qint64>(position, 0, m_bytes.size());
}

void TROMemoryStream::Write(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const qint64 end = m_position + bytes.size();
    if (end > m_bytes.size())
        m_bytes.resize(qsizetype(end));
    std::memcpy(m_bytes.data() + m_position, bytes.constData(), size_t(bytes.size()));
    m_position = end;
}

QByteArray TROMemoryStream::Read(qint64 count)
{
    // A negative count must become 0, because mid() takes -1 as everything up to the end.
    const QByteArray bytes = m_bytes.mid(qsizetype(m_position), qsizetype(std::max<qint64>(count, 0)));
    m_position += bytes.size();
    return bytes;
}

void TROStream::SetSize(qint64 size)
{
    m_stream.SetSize(size);
    Changed();
}

void TROStream::Write(const QByteArray &bytes)
{
    m_stream.Write(bytes);
    Changed();
}

void TROStream::BeginUpdate()
{
    if (m_updating)
        throw EROStreamError(QStringLiteral("The stream is already in update mode."));
    m_updating = true;
}

void TROStream::EndUpdate()
{
    if (!m_updating)
        throw EROStreamError(QStringLiteral("The stream is not in update mode."));
    // Cleared first, since Changed stays silent while the flag is set.
    m_updating = false;
    Changed();
}

void TROStream::Changed()
{
    if (!m_updating && OnChange)
        OnChange();
}

} // namespace korv
