#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace httplib {
class Server;
}

namespace korv::testsvc {

// The client home pages of the content server: GET
// "/client_homes/2/<folder>/<file>" answers a file of the sample shop's
// home ("harbor/", the sample company's home page folder, with pictures and
// every kind of internal link) or of the default home ("korv/"); 404 for
// anything else.
void InstallClientHomes(httplib::Server &http);

// The bytes of a home file ("harbor/index.asp"), empty when there is none.
QByteArrayView ClientHomeFile(QStringView path);

} // namespace korv::testsvc
