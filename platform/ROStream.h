#pragma once

// The counted stream wrapper of the remoting layer: an owned in-memory byte
// stream with a position, a size and writes, and an update mode that holds
// back the change notification. Outside update mode every write and every
// size change made through the wrapper notifies at once; in update mode
// nothing notifies until the mode ends, which notifies once. The mode does
// not nest. Writes into the wrapped stream itself never notify.

#include "ROExceptions.h"

#include <QByteArray>

#include <functional>

namespace korv {

// A byte block with a read and write position.
class TROMemoryStream {
public:
    const QByteArray &Bytes() const { return m_bytes; }
    qint64 Size() const { return m_bytes.size(); }
    // Growing fills with zeros; the position stays within the size.
    void SetSize(qint64 size);
    qint64 Position() const { return m_position; }
    // Clamped to 0 and the size.
    void SetPosition(qint64 position);
    // At the position, overwriting and growing as needed; the position
    // moves past what was written.
    void Write(const QByteArray &bytes);
    // Up to `count` bytes from the position on; the position moves past them.
    QByteArray Read(qint64 count);
    void Clear()
    {
        m_bytes.clear();
        m_position = 0;
    }

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};

class IROStream {
public:
    virtual ~IROStream() = default;
    // The wrapped stream.
    virtual TROMemoryStream &Stream() = 0;
    virtual qint64 Position() const = 0;
    virtual void SetPosition(qint64 position) = 0;
    virtual qint64 Size() const = 0;
    virtual void SetSize(qint64 size) = 0;
    virtual void Write(const QByteArray &bytes) = 0;
    virtual QByteArray Read(qint64 count) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual bool InUpdateMode() const = 0;
};

// Shared by count (std::shared_ptr): whoever made it and whoever holds it.
// Beginning update mode twice, or ending it outside, changes nothing and
// raises EROStreamError.
class TROStream : public IROStream {
public:
    TROStream() = default;
    TROStream(const TROStream &) = delete;
    TROStream &operator=(const TROStream &) = delete;

    // The change notification; empty for none.
    std::function<void()> OnChange;

    TROMemoryStream &Stream() override { return m_stream; }
    qint64 Position() const override { return m_stream.Position(); }
    void SetPosition(qint64 position) override { m_stream.SetPosition(position); }
    qint64 Size() const override { return m_stream.Size(); }
    void SetSize(qint64 size) override;
    void Write(const QByteArray &bytes) override;
    QByteArray Read(qint64 count) override { return m_stream.Read(count); }
    void BeginUpdate() override;
    void EndUpdate() override;
    bool InUpdateMode() const override { return m_updating; }

private:
    void Changed();

    TROMemoryStream m_stream;
    bool m_updating = false;
};

} // namespace korv
