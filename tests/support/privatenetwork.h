#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The test's own network, so that links can be taken down, addresses changed and routes refused with
// nothing outside the test seeing a packet.
//
// enterOwnNamespace(): moves the calling thread (call it first thing in main(), before any other
// thread exists, so every later thread inherits it) into a new network namespace with only its
// loopback interface, brought up.
//
// NamespacePair: from inside that namespace (the "phone" side) makes a second one (the "server" side)
// and joins them with a veth pair: phoneLink with phoneAddress on this side, serverLink with
// serverAddress on the other, /24. Processes run on the server side through childSetup() (entered
// between fork and exec). Both namespaces end with the test process and the processes it started.
// Test thread only.
namespace PrivateNetwork {
bool enterOwnNamespace(const char *who);
}

class NamespacePair {
public:
    static constexpr const char *phoneLink = "vphone";
    static constexpr const char *serverLink = "vserver";
    static constexpr const char *phoneAddress = "10.77.0.2";
    static constexpr const char *serverAddress = "10.77.0.1";

    NamespacePair() = default;
    ~NamespacePair();
    NamespacePair(const NamespacePair &) = delete;
    NamespacePair &operator=(const NamespacePair &) = delete;

    // Creates the server side and the link; false (with a warning) when that is not possible.
    bool setUp();
    // For PeerProcess/QProcess: enters the server side in the child.
    std::function<void()> childSetup() const;
    // Runs `ip <arguments>` on the phone side (or the server side) and waits for it; false when it
    // failed (its output goes to the warning).
    bool ipOnPhone(const QStringList &arguments) const;
    bool ipOnServer(const QStringList &arguments) const;

private:
    bool runIp(const QStringList &arguments, bool onServer) const;

    int m_serverFd = -1;
};
