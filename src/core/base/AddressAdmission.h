#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Which web addresses Corvantis fetches itself. Only http and https, and never a host that names
// this machine or a private network: a page could otherwise have Corvantis read a router's or a
// local service's pages into the library.
namespace AddressAdmission {

// The text as an address, as strictly as a pasted address is read (spaces and broken escapes
// refuse it); nothing for the empty text.
std::optional<QUrl> parse(const QString &text);

// Whether the scheme is http or https, in any case.
bool isWebScheme(const QString &scheme);

enum class Verdict {
    Allowed,
    NotWebAddress, // no http or https address with a host
    LocalAddress,  // this machine, a private network or another range not globally reachable
};

// Lower case, without the dots at either end and without IPv6 brackets.
QString normalisedHost(const QString &host);

// "localhost" and the ".local" and ".localhost" names, and every address literal in a range that
// IANA's special-purpose registries mark as not globally reachable: this machine (127/8, ::1),
// private and shared networks (10/8, 172.16/12, 192.168/16, 100.64/10, fc00::/7), link-local,
// benchmarking, documentation and reserved ranges (also when written as an IPv4-mapped IPv6
// address).
bool isLocalHost(const QString &host);

Verdict check(const QUrl &url);

// Tests that fetch from 127.0.0.1 turn the local-address refusal off; it is never off by default.
void setLocalAddressesAllowed(bool allowed);
bool localAddressesAllowed();

} // namespace AddressAdmission
