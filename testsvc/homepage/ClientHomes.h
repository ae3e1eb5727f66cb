#pragma once

#include "HTTPRoutes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <chrono>

namespace korv::testsvc {

// The client home pages of the content server: GET
// "/client_homes/2/<folder>/<file>" answers a file of the sample shop's
// home ("harbor/", the sample company's home page folder, with pictures and
// every kind of internal link) or of the default home ("korv/"); 404 for
// anything else. A `delay` holds back each page's answer (not its
// pictures') that long: a home page slow to answer, for tests.
void InstallClientHomes(THTTPRoutes &http, std::chrono::milliseconds delay = {});

// The bytes of a home file ("harbor/index.asp"), empty when there is none.
QByteArrayView ClientHomeFile(QStringView path);

} // namespace korv::testsvc
