#pragma once

#include <QString>

namespace korv {

// Registers the installed MSXML libraries again at every start, so that a
// damaged registration of the XML component cannot stop the structure cache.
// Presence and registration are Windows facts (WindowsFacts.h).
class TMSXMLReg {
public:
    // Runs the registration of one library (by its bare file name) and waits
    // for it; the outcome is not examined.
    static void RegisterComServer(const QString &fileName);
    // "msxml2.dll", "msxml3.dll" and "msxml4.dll", in that order, each only
    // when present.
    static void RegisterLibraries();
};

} // namespace korv
