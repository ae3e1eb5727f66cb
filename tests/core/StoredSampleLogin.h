#pragma once

#include "kxApplicationContext.h"
#include "Registry.h"
#include "SampleAccounts.h"
#include "qelStringFuncs.h"

#include <QString>

namespace korv::test {

// The sample user's login stored as the login dialog stores it, against the
// service at that location (a server library's file), so that the main
// window logs in without asking.
inline void StoreSampleLogin(const QString &serviceLocation)
{
    TRegistry registry;
    registry.OpenKey(QString::fromUtf16(ProgramKey), true);
    registry.WriteInteger("DefaultService", 0);
    registry.WriteString("ServiceLoc", serviceLocation);
    registry.WriteString("LastUser", QString::fromUtf16(testsvc::SampleUserName));
    registry.WriteString("LastPassword", EncryptString(QString::fromUtf16(testsvc::SamplePassword)));
}

} // namespace korv::test
