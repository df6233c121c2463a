#pragma once

#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QString>

// Tests that must show a host of the user's local network receives nothing run in a network
// namespace of their own, where nothing they send can leave the machine. Inside it, lo carries a
// "public" address (a documentation address, 203.0.113.10) that the local-address refusal lets
// through, and a second loopback address (127.0.0.2) stands for the private network.
//
// The test re-runs itself inside the namespace (unshare -n, as root) and reports the inner run's
// outcome; where no namespace can be made it is skipped with the reason:
//
//     TEST(Suite, Name) {
//         CORVANTIS_IN_PRIVATE_NETWORK();
//         ... the body, run inside ...
//     }
namespace PrivateNetwork {

inline QHostAddress publicHost() { return QHostAddress(QStringLiteral("203.0.113.10")); }
inline QHostAddress privateHost() { return QHostAddress(QStringLiteral("127.0.0.2")); }

// A server on each side: the public site and the private host that must stay unreached.
struct Hosts
{
    LocalHttpServer site{publicHost()};
    LocalHttpServer lan{privateHost()};
    bool listening() const { return site.isListening() && lan.isListening(); }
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
