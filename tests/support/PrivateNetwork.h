#pragma once

#include "LocalFtpServer.h"
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QString>

// Tests that must show a host of the user's local network receives nothing run in a network
// namespace of their own, where nothing they send can leave the machine. Inside it, lo carries a
// "public" address (one of the internet's, 93.184.216.34, which never leaves the namespace) that
// the local-address refusal lets through, and a second loopback address (127.0.0.2) and ::1
// stand for the private network. The namespace reads a hosts file of its own: Debian's stock
// names ("localhost", "ip6-localhost", "ip6-loopback") and two names of the test's, one for each
// side.
//
// The test re-runs itself inside the namespace (unshare -n -m, as root) and reports the inner run's
// outcome; where no namespace can be made it is skipped with the reason:
//
//     TEST(Suite, Name) {
//         CORVANTIS_IN_PRIVATE_NETWORK();
//         ... the body, run inside ...
//     }
namespace PrivateNetwork {

inline QHostAddress publicHost() { return QHostAddress(QStringLiteral("93.184.216.34")); }
inline QHostAddress privateHost() { return QHostAddress(QStringLiteral("127.0.0.2")); }
inline QHostAddress privateHost6() { return QHostAddress::LocalHostIPv6; }
// Names the namespace's hosts file gives: the public site, and a name of the private host.
inline QString publicName() { return QStringLiteral("site.example.com"); }
inline QString privateName() { return QStringLiteral("nas.example.com"); }

// A server on each side: the public site, and the private hosts that must stay unreached (an http
// server on 127.0.0.2 and one on ::1, an ftp server on 127.0.0.2).
struct Hosts
{
    LocalHttpServer site{publicHost()};
    LocalHttpServer lan{privateHost()};
    LocalHttpServer lan6{privateHost6()};
    LocalFtpServer ftp{privateHost()};
    bool listening() const
    {
        return site.isListening() && lan.isListening() && lan6.isListening() && ftp.isListening();
    }
    // Connections that reached any private host.
    int privateConnections() const
    {
        return lan.acceptedConnections() + lan6.acceptedConnections() + ftp.acceptedConnections();
    }
};

struct Entry
{
    bool inside = false; // run the body
    QString skipReason;  // not empty: skip the test
};

// Inside: sets up the addresses and refuses local ones, as the application does. Outside: re-runs
// the current test inside and checks it passed.
Entry enter();

} // namespace PrivateNetwork

#define CORVANTIS_IN_PRIVATE_NETWORK()                                                             \
    do {                                                                                           \
        const PrivateNetwork::Entry entry_ = PrivateNetwork::enter();                              \
        if (!entry_.skipReason.isEmpty())                                                          \
            GTEST_SKIP() << entry_.skipReason.toStdString();                                       \
        if (!entry_.inside)                                                                        \
            return;                                                                                \
    } while (false)
