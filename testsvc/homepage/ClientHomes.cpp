#include "ClientHomes.h"

#include <httplib.h>

namespace korv::testsvc {

QByteArrayView ClientHomeFiles(QStringView path);

QByteArrayView ClientHomeFile(QStringView path)
{
    // The default home shows the sample shop's page.
    if (path.startsWith(u"korv/"))
        return ClientHomeFiles(QString(QStringLiteral("harbor/") + path.mid(5).toString()));
    return ClientHomeFiles(path);
}

void InstallClientHomes(httplib::Server &http)
{
    http.Get(R"(/client_homes/2/(harbor|korv)/([A-Za-z0-9_.-]+))",
             [](const httplib::Request &request, httplib::Response &response) {
                 const QString path = QString::fromStdString(request.matches[1].str()) + u'/'
                     + QString::fromStdString(request.matches[2].str());
                 const QByteArrayView file = ClientHomeFile(path);
                 if (file.isEmpty()) {
                     response.status = 404;
                     return;
                 }
                 const char *type = path.endsWith(QLatin1String(".svg")) ? "image/svg+xml" : "text/html; charset=utf-8";
                 response.set_content(file.data(), size_t(file.size()), type);
             });
}

} // namespace korv::testsvc
