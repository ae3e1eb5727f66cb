#pragma once

#include "ROStreamChannel.h"

#include <QString>

namespace korv {

// The library channel: the server is a library loaded into this process
// from DLLName (on Linux a shared object named with the ".dll" extension),
// whose exported entry (RODLLEntry.h) takes a request stream and gives the
// reply stream. The library is loaded at the first dispatch and stays loaded
// until DLLName changes or the channel goes.
class TRODLLChannel : public TROStreamChannel {
public:
    TRODLLChannel();
    ~TRODLLChannel() override;

    const QString &DLLName() const { return m_dllName; }
    void SetDLLName(const QString &fileName);

    bool IsLoaded() const { return m_library != nullptr; }

protected:
    void IntDispatch(const QByteArray &request, TROMessage &message) override;

private:
    void Load();
    void Unload();

    QString m_dllName;
    QString m_loadedName;
    void *m_library = nullptr;
    void *m_entry = nullptr;
};

} // namespace korv
