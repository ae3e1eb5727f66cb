#pragma once

// A remoting server of its own behind an HTTP host on 127.0.0.1, serving
// what the test registers on it; tests that switch servers start two.

#include "HTTPServiceHost.h"
#include "ROServer.h"
#include "ServerSettings.h"

#include <QString>

#include <functional>

namespace korv::test {

struct HTTPServicePeer {
    explicit HTTPServicePeer(const std::function<void(TROServer &)> &registerServices) : host(server)
    {
        testsvc::ConfigureServerEnvelope(server);
        registerServices(server);
        host.Start();
    }
    // A location that gets the binary message.
    QString Location() const { return host.BaseURL() + QStringLiteral("/kxt/carguides/KXHarbor25.dll/BIN"); }

    TROServer server;
    testsvc::THTTPServiceHost host;
};

} // namespace korv::test
