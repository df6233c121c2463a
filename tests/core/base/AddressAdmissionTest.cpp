/*
 * Checks which URLs AddressAdmission lets through. A table pairs addresses with one of three
 * verdicts: allowed, not a web address, or local. The table counts on the switch that admits local
 * addresses being off, and since that switch outlives a single call, the test that turns it on
 * also turns it off again. The last test covers the form in which hosts are logged.
 */
#include "core/base/AddressAdmission.h"

#include <gtest/gtest.h>

using AddressAdmission::Verdict;

// The scheme is matched without regard to case, and a URL needs a host as well: http:foo has the
// right scheme but is still NotWebAddress.
TEST(AddressAdmission, AdmitsOnlyPublicWebAddresses)
{
    const std::pair<const char *, Verdict> cases[] = {
        {"http://example.com/a.jpg", Verdict::Allowed},
        {"HTTPS://Example.com/a.jpg", Verdict::Allowed},
        {"http://172.32.0.1/", Verdict::Allowed},
        {"http://11.0.0.1/", Verdict::Allowed},
        {"http://127.0.0.1.example.com/", Verdict::Allowed},
        {"http://local/x", Verdict::Allowed},
        {"http://localhost.lan/x", Verdict::Allowed},
        {"http://[2a00:1450::1]/x", Verdict::Allowed},
        {"http://100.63.255.255/x", Verdict::Allowed},
        {"http://100.128.0.1/x", Verdict::Allowed},
        {"http://198.20.0.1/x", Verdict::Allowed},
        {"http://192.0.0.9/x", Verdict::Allowed},
        {"http://[2001:4:112::1]/x", Verdict::Allowed},
        {"http://[64:ff9b::808:808]/x", Verdict::Allowed},
        {"ftp://example.com/a.jpg", Verdict::NotWebAddress},
        {"file:///etc/passwd", Verdict::NotWebAddress},
        {"http:foo", Verdict::NotWebAddress},
        {"example.com/a.jpg", Verdict::NotWebAddress},
        {"http://localhost/x", Verdict::LocalAddress},
        {"http://LOCALHOST./x", Verdict::LocalAddress},
        {"http://printer.local/x", Verdict::LocalAddress},
        {"http://dev.localhost/x", Verdict::LocalAddress},
        {"http://127.0.0.1:8080/x", Verdict::LocalAddress},
        {"http://127.1.2.3/x", Verdict::LocalAddress},
        {"http://2130706433/x", Verdict::LocalAddress},
        {"http://0x7f.1/x", Verdict::LocalAddress},
        {"http://10.0.0.5/x", Verdict::LocalAddress},
        {"http://172.16.0.1/x", Verdict::LocalAddress},
        {"http://172.31.255.255/x", Verdict::LocalAddress},
        {"http://192.168.1.1/x", Verdict::LocalAddress},
        {"http://169.254.169.254/latest", Verdict::LocalAddress},
        {"http://0.0.0.0/x", Verdict::LocalAddress},
        {"http://[::1]/x", Verdict::LocalAddress},
        {"http://[::]/x", Verdict::LocalAddress},
        {"http://[fc00::1]/x", Verdict::LocalAddress},
        {"http://[fd12:3456::1]/x", Verdict::LocalAddress},
        {"http://[fe80::1]/x", Verdict::LocalAddress},
        {"http://[::ffff:127.0.0.1]/x", Verdict::LocalAddress},
        {"http://[::ffff:192.168.0.1]/x", Verdict::LocalAddress},
        // Not globally reachable either: shared address space (VPN overlays, carriers),
        // benchmarking, documentation, protocol assignments, reserved and broadcast.
        {"http://100.64.0.1/x", Verdict::LocalAddress},
        {"http://100.127.255.254/x", Verdict::LocalAddress},
        {"http://198.18.0.1/x", Verdict::LocalAddress},
        {"http://198.19.255.255/x", Verdict::LocalAddress},
        {"http://192.0.0.8/x", Verdict::LocalAddress},
        {"http://192.0.2.1/x", Verdict::LocalAddress},
        {"http://198.51.100.7/x", Verdict::LocalAddress},
        {"http://203.0.113.10/x", Verdict::LocalAddress},
        {"http://0.1.2.3/x", Verdict::LocalAddress},
        {"http://240.0.0.1/x", Verdict::LocalAddress},
        {"http://255.255.255.255/x", Verdict::LocalAddress},
        {"http://[::ffff:100.64.0.1]/x", Verdict::LocalAddress},
        {"http://[2001:db8::1]/x", Verdict::LocalAddress},
        {"http://[2001:2::1]/x", Verdict::LocalAddress},
        {"http://[100::1]/x", Verdict::LocalAddress},
        {"http://[64:ff9b:1::a00:1]/x", Verdict::LocalAddress},
        {"http://[3fff::1]/x", Verdict::LocalAddress},
        {"http://[5f00::1]/x", Verdict::LocalAddress},
    };
    // The address is printed on failure, and EXPECT lets the remaining rows run.
    for (const auto &[address, expected] : cases)
        EXPECT_EQ(AddressAdmission::check(QUrl(QString::fromUtf8(address))), expected) << address;
}

TEST(AddressAdmission, LocalAddressesPassOnlyWhenATestSaysSo)
{
    const QUrl loopback(QStringLiteral("http://127.0.0.1:8080/a.jpg"));
    // Off is the state the other tests rely on, so it is checked before being changed.
    EXPECT_FALSE(AddressAdmission::localAddressesAllowed());
    AddressAdmission::setLocalAddressesAllowed(true);
    EXPECT_EQ(AddressAdmission::check(loopback), Verdict::Allowed);
    // The switch lifts only the local verdict; a scheme other than http or https is still refused.
    EXPECT_EQ(AddressAdmission::check(QUrl(QStringLiteral("ftp://127.0.0.1/a.jpg"))),
              Verdict::NotWebAddress);
    // Left on, it would make the local rows of the table come back as Allowed in the same process.
    AddressAdmission::setLocalAddressesAllowed(false);
    EXPECT_EQ(AddressAdmission::check(loopback), Verdict::LocalAddress);
}

TEST(AddressAdmission, NormalisesHostsForLogging)
{
    // Case is folded and the root dot at the end is dropped, so one host has one spelling; an IPv6
    // host loses its brackets.
    EXPECT_EQ(AddressAdmission::normalisedHost(QStringLiteral("Printer.Local.")), QStringLiteral("printer.local"));
    EXPECT_EQ(AddressAdmission::normalisedHost(QStringLiteral("[::1]")), QStringLiteral("::1"));
}
