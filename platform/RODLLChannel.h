#pragma once

#include "RODLLLibrary.h"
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

    const QString &DLLName() const { return m_library.FileName(); }
    void SetDLLName(const QString &fileName);

    bool IsLoaded() const { return m_library.IsLoaded(); }

protected:
    void IntDispatch(const QByteArray &request, TROMessage &message) override;

private:
    TRODLLLibrary m_library;
};

} // namespace korv
