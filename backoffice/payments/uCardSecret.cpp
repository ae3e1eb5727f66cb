/*
 * Keeps a secret text in one buffer and zeroes that buffer before its memory is reused or given
 * up. Clear zeroes its whole length, not just the m_size characters in use, and Assign and move
 * assignment go through it. A QString handed out is a separate copy, which WipeText is there to
 * empty.
 */
#include "uCardSecret.h"

#include "qelStringFuncs.h"

#include <algorithm>

namespace korv {

namespace {

// Writes the compiler may not drop as dead stores.
void Zero(char16_t *data, size_t size)
{
    volatile char16_t *p = data;
    for (size_t i = 0; i < size; ++i)
        p[i] = 0;
}

} // namespace

TCardSecret::TCardSecret(TCardSecret &&other) noexcept
    : m_buffer(std::move(other.m_buffer)), m_size(other.m_size)
{
    // Moving leaves the plain number unchanged, so without this the source would still claim
    // characters its emptied buffer no longer has.
    other.m_size = 0;
}

TCardSecret &TCardSecret::operator=(TCardSecret &&other) noexcept
{
    if (this != &other) {
        // The vector assignment below may free the old memory, so it is zeroed first.
        Clear();
        m_buffer = std::move(other.m_buffer);
        m_size = other.m_size;
        other.m_size = 0;
    }
    return *this;
}

void TCardSecret::Assign(const QString &text)
{
    Clear();
    const size_t size = size_t(text.size());
    // The buffer only grows, by a fresh allocation, after the old one was zeroed.
    if (m_buffer.size() < size)
        std::vector<char16_t>(size, u'\0').swap(m_buffer);
    std::copy_n(reinterpret_cast<const char16_t *>(text.utf16()), size, m_buffer.data());
    m_size = size;
}

void TCardSecret::Clear()
{
    Zero(m_buffer.data(), m_buffer.size());
    m_size = 0;
}

QString TCardSecret::Reveal() const
{
    return QString::fromUtf16(m_buffer.data(), qsizetype(m_size));
}

QString TCardSecret::Masked() const
{
    QString text = Reveal();
    const QString masked = MaskAllButLastFour(text);
    WipeText(text);
    return masked;
}

QString TCardSecret::LastFour() const
{
    const size_t count = std::min<size_t>(4, m_size);
    return QString::fromUtf16(m_buffer.data() + (m_size - count), qsizetype(count));
}

bool TCardSecret::Equals(const QString &text) const
{
    return size_t(text.size()) == m_size &&
           std::equal(m_buffer.begin(), m_buffer.begin() + qsizetype(m_size),
                      reinterpret_cast<const char16_t *>(text.utf16()));
}

void WipeText(QString &text)
{
    // On a shared text, data() would detach and only the fresh copy would be zeroed, so this
    // holder just lets go of it.
    if (!text.isDetached()) {
        text.clear();
        return;
    }
    Zero(reinterpret_cast<char16_t *>(text.data()), size_t(text.size()));
    text.clear();
}

} // namespace korv
