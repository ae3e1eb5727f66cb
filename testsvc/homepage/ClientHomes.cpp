#include "ClientHomes.h"

#include <httplib.h>

#include <thread>

namespace korv::testsvc {

QByteArrayView ClientHomeFiles(QStringView path);

QByteArrayView ClientHomeFile(QStringView path)
{
    // The default home shows the sample shop's page.
    if (path.startsWith(u"korv/"))
        return ClientHomeFiles(QString(QStringLiteral("harbor/") + path.mid(5).toString()));
    return ClientHomeFiles(path);
}

void InstallClientHomes(THTTPRoutes &http, std::chrono::milliseconds delay)
{
    http.Get(R"(/client_homes/2/(harbor|korv)/([A-Za-z0-9_.-]+))",
             [delay](const httplib::Request &, const std::vector<std::string> &groups, httplib::Response &response) {
                 const QString path = QString::fromStdString(groups[1]) + u'/' + QString::fromStdString(groups[2]);
                 const QByteArrayView file = ClientHomeFile(path);
                 if (file.isEmpty()) {
                     response.status = 404;
                     return;
                 }
                 const bool picture = path.endsWith(QLatin1String(".svg"));
                 // Handlers run on the host's pool, apart from the connections: a held
                 // page holds up no one else's bytes.
                 if (!picture && delay.count() > 0)
                     std::this_thread::sleep_for(delay);
                 const char *type = picture ? "image/svg+xml" : "text/html; charset=utf-8";
                 response.set_content(file.data(), size_t(file.size()), type);
             });
}

} // namespace korv::testsvc
