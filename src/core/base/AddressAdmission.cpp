#include "core/base/AddressAdmission.h"

#include <QHostAddress>
#include <QLatin1String>

#include <array>
#include <atomic>

namespace AddressAdmission {

namespace {

std::atomic<bool> allowLocal{false};

constexpr std::array<QLatin1String, 3> localNames{
    QLatin1String("localhost"), QLatin1String("::"), QLatin1String("0.0.0.0")};
constexpr std::array<QLatin1String, 2> localSuffixes{QLatin1String(".local"),
                                                     QLatin1String(".localhost")};

bool isLocalAddress(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) {
        const QHostAddress ipv4(v4);
        static const std::array<std::pair<QHostAddress, int>, 5> subnets{{
            {QHostAddress(QStringLiteral("127.0.0.0")), 8},
            {QHostAddress(QStringLiteral("10.0.0.0")), 8},
            {QHostAddress(QStringLiteral("172.16.0.0")), 12},
            {QHostAddress(QStringLiteral("192.168.0.0")), 16},
            {QHostAddress(QStringLiteral("169.254.0.0")), 16},
        }};
        if (v4 == 0)
            return true;
        for (const auto &[net, prefix] : subnets)
            if (ipv4.isInSubnet(net, prefix))
                return true;
        return false;
    }
    static const std::array<std::pair<QHostAddress, int>, 2> subnets6{{
        {QHostAddress(QStringLiteral("fc00::")), 7},
        {QHostAddress(QStringLiteral("fe80::")), 10},
    }};
    if (address == QHostAddress::AnyIPv6 || address == QHostAddress::LocalHostIPv6)
        return true;
    for (const auto &[net, prefix] : subnets6)
        if (address.isInSubnet(net, prefix))
            return true;
    return false;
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
