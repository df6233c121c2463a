/*
 * Checks the decision whether a download may start from an address, and the texts shown when it
 * may not. A table of addresses runs through checkAddress, which gives an optional refusal and the
 * normalised host; an address that passes has no refusal. Further tests cover the switch that
 * admits local addresses, the stricter isAllowedAddress for streams, and the report made from each
 * refusal. The switch is shared state and is put back within the test that sets it.
 */
#include "core/base/AddressAdmission.h"
#include "core/download/DownloadAdmission.h"

#include <gtest/gtest.h>

#include <optional>

using DownloadAdmission::Refusal;

namespace {

// One row of the address table. A refusal of nullopt means that the address passes; the host is
// empty where the address has none or is refused as InvalidURL.
struct AddressCase
{
    const char *url;
    std::optional<Refusal> refusal;
    const char *host; // the normalised host reported with the verdict
};

// GoogleTest finds this by argument-dependent lookup and names a failing row by its address
// instead of dumping the bytes of the struct.
void PrintTo(const AddressCase &c, std::ostream *os)
{
    *os << c.url;
}

class AddressRuleTest : public ::testing::TestWithParam<AddressCase>
{
};

} // namespace

TEST_P(AddressRuleTest, RefusesWhatIsNoWebAddressOrPointsAtTheLocalNetwork)
{
    const AddressCase &c = GetParam();
    const auto verdict = DownloadAdmission::checkAddress(QString::fromUtf8(c.url));
    EXPECT_EQ(verdict.refusal, c.refusal);
    EXPECT_EQ(verdict.host.toStdString(), c.host);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddressRuleTest,
    ::testing::Values(
        // Web addresses of any letter case pass.
        AddressCase{"https://example.com/watch?v=1", std::nullopt, "example.com"},
        AddressCase{"HTTPS://Example.COM/v", std::nullopt, "example.com"},
        AddressCase{"http://8.8.8.8/v.mp4", std::nullopt, "8.8.8.8"},
        AddressCase{"https://[2a00:1450::1]/v", std::nullopt, "2a00:1450::1"},
        // Names that merely look local.
        AddressCase{"https://local/v", std::nullopt, "local"},
        AddressCase{"https://localhost.lan/v", std::nullopt, "localhost.lan"},
        AddressCase{"https://mylocal/v", std::nullopt, "mylocal"},
        AddressCase{"https://10.example.com/v", std::nullopt, "10.example.com"},
        AddressCase{"http://172.32.0.1/v", std::nullopt, "172.32.0.1"},
        AddressCase{"http://172.15.255.255/v", std::nullopt, "172.15.255.255"},
        AddressCase{"http://192.169.0.1/v", std::nullopt, "192.169.0.1"},
        AddressCase{"http://[fbff::1]/v", std::nullopt, "fbff::1"},
        // An address without a host is left to the engine.
        AddressCase{"http:relative", std::nullopt, ""},
        // Not web addresses.
        AddressCase{"ftp://example.com/v", Refusal::InvalidURL, ""},
        AddressCase{"example.com/v", Refusal::InvalidURL, ""},
        AddressCase{"file:///etc/passwd", Refusal::InvalidURL, ""},
        AddressCase{"", Refusal::InvalidURL, ""},
        AddressCase{"http://exa mple.com/", Refusal::InvalidURL, ""},
        // Local names.
        AddressCase{"http://localhost/v", Refusal::LocalURL, "localhost"},
        AddressCase{"http://LOCALHOST:8080/v", Refusal::LocalURL, "localhost"},
        AddressCase{"http://localhost./v", Refusal::LocalURL, "localhost"},
        AddressCase{"http://printer.local/v", Refusal::LocalURL, "printer.local"},
        AddressCase{"http://Printer.Local./v", Refusal::LocalURL, "printer.local"},
        AddressCase{"http://dev.localhost/v", Refusal::LocalURL, "dev.localhost"},
        // Loopback, private, link-local and unspecified addresses in every written form.
        AddressCase{"http://127.0.0.1:8000/v", Refusal::LocalURL, "127.0.0.1"},
        AddressCase{"http://127.0.0.2/v", Refusal::LocalURL, "127.0.0.2"},
        AddressCase{"http://127.255.255.254/v", Refusal::LocalURL, "127.255.255.254"},
        // The address parser writes the short and numeric forms out in full.
        AddressCase{"http://127.1/v", Refusal::LocalURL, "127.0.0.1"},
        AddressCase{"http://2130706433/v", Refusal::LocalURL, "127.0.0.1"},
        AddressCase{"http://0x7f.0.0.1/v", Refusal::LocalURL, "127.0.0.1"},
        AddressCase{"http://0177.0.0.1/v", Refusal::LocalURL, "127.0.0.1"},
        AddressCase{"http://0.0.0.0/v", Refusal::LocalURL, "0.0.0.0"},
        AddressCase{"http://0/v", Refusal::LocalURL, "0.0.0.0"},
        AddressCase{"http://10.1.2.3/v", Refusal::LocalURL, "10.1.2.3"},
        AddressCase{"http://172.16.0.1/v", Refusal::LocalURL, "172.16.0.1"},
        AddressCase{"http://172.31.255.255/v", Refusal::LocalURL, "172.31.255.255"},
        AddressCase{"http://192.168.1.20/v", Refusal::LocalURL, "192.168.1.20"},
        AddressCase{"http://169.254.169.254/latest", Refusal::LocalURL, "169.254.169.254"},
        AddressCase{"http://[::1]/v", Refusal::LocalURL, "::1"},
        AddressCase{"http://[::]/v", Refusal::LocalURL, "::"},
        AddressCase{"http://[fc00::1]/v", Refusal::LocalURL, "fc00::1"},
        AddressCase{"http://[fd12:3456::1]/v", Refusal::LocalURL, "fd12:3456::1"},
        AddressCase{"http://[fe80::1]/v", Refusal::LocalURL, "fe80::1"},
        AddressCase{"http://[::ffff:127.0.0.1]/v", Refusal::LocalURL, "::ffff:127.0.0.1"},
        AddressCase{"http://[::ffff:c0a8:101]/v", Refusal::LocalURL, "::ffff:192.168.1.1"}));

TEST(DownloadAdmissionTest, TheSwitchForLocalServersLetsOnlyLocalAddressesThrough)
{
    const QString local = QStringLiteral("http://127.0.0.1:8000/clip.mp4");
    // Both checks refuse the address first, so that its passing further down is the switch's
    // doing.
    EXPECT_EQ(DownloadAdmission::checkAddress(local).refusal, Refusal::LocalURL);
    EXPECT_FALSE(DownloadAdmission::isAllowedAddress(local));

    AddressAdmission::setLocalAddressesAllowed(true);
    EXPECT_FALSE(DownloadAdmission::checkAddress(local).refusal);
    EXPECT_TRUE(DownloadAdmission::isAllowedAddress(local));
    // The switch widens the hosts, not the schemes: a file address stays invalid while it is on.
    EXPECT_EQ(DownloadAdmission::checkAddress(QStringLiteral("file:///etc/passwd")).refusal,
              Refusal::InvalidURL);
    // Put back before the last two checks, which hold with the switch off. They also show where
    // the two functions part: checkAddress lets a web address without a host pass, as the table
    // has it, but isAllowedAddress does not.
    AddressAdmission::setLocalAddressesAllowed(false);
    // A stream address needs a host of its own.
    EXPECT_FALSE(DownloadAdmission::isAllowedAddress(QStringLiteral("https:relative")));
    EXPECT_TRUE(DownloadAdmission::isAllowedAddress(QStringLiteral("https://stream.example.com/v.m3u8?token=1")));
}

TEST(DownloadAdmissionTest, RefusalsShowTheirFixedTexts)
{
    struct Case
    {
        Refusal refusal;
        const char *message;
        bool alert;
        const char *itemText;
    };
    // Only the two damaged tools raise the integrity alert; a missing ffmpeg does not. Each
    // refusal has one text for the diagnostics and another for the item.
    const Case cases[] = {
        {Refusal::InvalidURL, "invalid url", false, "Invalid URL"},
        {Refusal::LocalURL, "local url rejected", false, "Local URLs are not supported"},
        {Refusal::EngineDamaged, "yt-dlp integrity check failed", true, "yt-dlp is damaged — try reinstalling"},
        {Refusal::FFmpegMissing, "ffmpeg not found", false, "ffmpeg not found — run: sudo apt install ffmpeg"},
        {Refusal::FFmpegDamaged, "ffmpeg integrity check failed", true, "ffmpeg is damaged — try reinstalling"},
    };
    for (const Case &c : cases) {
        const auto report = DownloadAdmission::report(c.refusal, QStringLiteral("printer.local"));
        EXPECT_EQ(report.diagnosticsMessage, QString::fromUtf8(c.message));
        EXPECT_EQ(report.raisesIntegrityAlert, c.alert) << c.message;
        // Some item texts hold a dash outside ASCII, so the literals are read as UTF-8.
        EXPECT_EQ(report.itemText, QString::fromUtf8(c.itemText));
    }
    // The host is handed over apart from the message, which stays the same for every address.
    EXPECT_EQ(DownloadAdmission::report(Refusal::LocalURL, QStringLiteral("printer.local")).scrubbed,
              (QMap<QString, QString>{{QStringLiteral("host"), QStringLiteral("printer.local")}}));
}
