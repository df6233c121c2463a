#include "core/base/AddressAdmission.h"

#include <QHostAddress>
#include <QLatin1String>

#include <array>
#include <atomic>
#include <utility>
#include <vector>

namespace AddressAdmission {

namespace {

std::atomic<bool> allowLocal{false};

constexpr std::array<QLatin1String, 3> localNames{
    QLatin1String("localhost"), QLatin1String("::"), QLatin1String("0.0.0.0")};
constexpr std::array<QLatin1String, 2> localSuffixes{QLatin1String(".local"),
                                                     QLatin1String(".localhost")};

struct Range
{
    const char *network;
    int prefix;
};

// The special-purpose ranges that IANA's registries mark as not globally reachable. A page has
// no business sending a request into any of them: they are this machine, the local network, a
// carrier's or a VPN's shared space, benchmarking and documentation ranges, or reserved.
constexpr Range refusedV4[] = {
    {"0.0.0.0", 8},      {"10.0.0.0", 8},       {"100.64.0.0", 10},  {"127.0.0.0", 8},
    {"169.254.0.0", 16}, {"172.16.0.0", 12},    {"192.0.0.0", 24},   {"192.0.2.0", 24},
    {"192.168.0.0", 16}, {"198.18.0.0", 15},    {"198.51.100.0", 24}, {"203.0.113.0", 24},
    {"240.0.0.0", 4},
};
// Inside those, the registry's few globally reachable exceptions.
constexpr Range reachableV4[] = {{"192.0.0.9", 32}, {"192.0.0.10", 32}};

constexpr Range refusedV6[] = {
    {"::", 128},          {"::1", 128},        {"64:ff9b:1::", 48}, {"100::", 64},
    {"2001::", 23},       {"2001:db8::", 32},  {"3fff::", 20},      {"5f00::", 16},
    {"fc00::", 7},        {"fe80::", 10},
};
constexpr Range reachableV6[] = {
    {"2001:1::1", 128}, {"2001:1::2", 128}, {"2001:3::", 32},
    {"2001:4:112::", 48}, {"2001:20::", 28}, {"2001:30::", 28},
};

using Subnets = std::vector<std::pair<QHostAddress, int>>;

template<std::size_t N>
Subnets parsed(const Range (&ranges)[N])
{
    Subnets subnets;
    for (const Range &range : ranges)
        subnets.emplace_back(QHostAddress(QLatin1String(range.network)), range.prefix);
    return subnets;
}

bool inAny(const QHostAddress &address, const Subnets &subnets)
{
    for (const auto &[network, prefix] : subnets)
        if (address.isInSubnet(network, prefix))
            return true;
    return false;
}

bool isLocalAddress(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) {
        // An IPv4-mapped IPv6 address reaches the IPv4 address inside it.
        static const Subnets refused = parsed(refusedV4);
        static const Subnets reachable = parsed(reachableV4);
        const QHostAddress ipv4(v4);
        return inAny(ipv4, refused) && !inAny(ipv4, reachable);
    }
    static const Subnets refused = parsed(refusedV6);
    static const Subnets reachable = parsed(reachableV6);
    return inAny(address, refused) && !inAny(address, reachable);
}

} // namespace

std::optional<QUrl> parse(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString normalisedHost(const QString &host)
{
    QString h = host.toLower();
    if (h.startsWith(u'[') && h.endsWith(u']'))
        h = h.mid(1, h.size() - 2);
    qsizetype begin = 0;
    qsizetype end = h.size();
    while (begin < end && h.at(begin) == u'.')
        ++begin;
    while (end > begin && h.at(end - 1) == u'.')
        --end;
    return h.mid(begin, end - begin);
}

bool isLocalHost(const QString &host)
{
    const QString h = normalisedHost(host);
    for (const QLatin1String name : localNames)
        if (h == name)
            return true;
    for (const QLatin1String suffix : localSuffixes)
        if (h.endsWith(suffix))
            return true;
    QHostAddress address;
    return address.setAddress(h) && isLocalAddress(address);
}

bool isWebScheme(const QString &scheme)
{
    const QString lowered = scheme.toLower();
    return lowered == u"http" || lowered == u"https";
}

Verdict check(const QUrl &url)
{
    if (!url.isValid() || !isWebScheme(url.scheme()) || url.host().isEmpty())
        return Verdict::NotWebAddress;
    if (!allowLocal.load() && isLocalHost(url.host()))
        return Verdict::LocalAddress;
    return Verdict::Allowed;
}

void setLocalAddressesAllowed(bool allowed)
{
    allowLocal.store(allowed);
}

bool localAddressesAllowed()
{
    return allowLocal.load();
}

} // namespace AddressAdmission
