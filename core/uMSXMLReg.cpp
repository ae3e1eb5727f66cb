/*
 * Registers again those MSXML libraries that WindowsFacts reports as present, handing it one file
 * name at a time.
 */
#include "uMSXMLReg.h"

#include "WindowsFacts.h"

namespace korv {

void TMSXMLReg::RegisterComServer(const QString &fileName)
{
    WindowsFacts().RegisterComServer(fileName);
}

void TMSXMLReg::RegisterLibraries()
{
    static const struct {
        int flag;
        const char *fileName;
    } libraries[] = {
        {MSXML2_PRESENT, "msxml2.dll"},
        {MSXML3_PRESENT, "msxml3.dll"},
        {MSXML4_PRESENT, "msxml4.dll"},
    };
    // One bit mask covers the three libraries, so a single query serves the whole loop.
    const int present = WindowsFacts().MsxmlLibraries();
    for (const auto &library : libraries) {
        if (present & library.flag)
            RegisterComServer(QString::fromLatin1(library.fileName));
    }
}

} // namespace korv
