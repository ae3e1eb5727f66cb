#pragma once

#include <QString>

#include <vector>

namespace korv {

// A full card number or verification code while a charge needs it. The
// characters live in one buffer of this object, which is overwritten with
// zeros when the holder is cleared, given a new value or destroyed. It cannot
// be copied, has no conversion to text and streams nowhere: only Reveal gives
// the text, for the one call to the merchant service, and Masked what may be
// shown. Text is kept as typed, so a code keeps its leading zero.
class TCardSecret {
public:
    TCardSecret() = default;
    explicit TCardSecret(const QString &text) { Assign(text); }
    ~TCardSecret() { Clear(); }
    TCardSecret(const TCardSecret &) = delete;
    TCardSecret &operator=(const TCardSecret &) = delete;
    TCardSecret(TCardSecret &&other) noexcept;
    TCardSecret &operator=(TCardSecret &&other) noexcept;

    // Takes the text; the caller wipes its own copy (WipeText).
    void Assign(const QString &text);
    void Clear();
    bool IsEmpty() const { return m_size == 0; }
    int Length() const { return int(m_size); }

    // The text itself, for the merchant service only.
    QString Reveal() const;
    // Every character but the last four as "x".
    QString Masked() const;
    QString LastFour() const;
    bool Equals(const QString &text) const;
    // The buffer itself, for checks that a cleared text is gone.
    const char16_t *RawBuffer() const { return m_buffer.data(); }
    int Capacity() const { return int(m_buffer.size()); }

private:
    std::vector<char16_t> m_buffer;   // zeroed before it is freed or replaced
    size_t m_size = 0;
};

// Overwrites a text's characters in place (when it owns them alone) and
// empties it.
void WipeText(QString &text);

} // namespace korv
