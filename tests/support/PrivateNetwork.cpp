#include "PrivateNetwork.h"

#include "core/base/AddressAdmission.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace PrivateNetwork {

namespace {

const QString insideMark = QStringLiteral("CORVANTIS_INSIDE_PRIVATE_NETWORK");
const QString setUpNetwork = QStringLiteral("ip link set lo up && ip addr add 93.184.216.34/32 dev lo");
// The hosts file is bound over /etc/hosts in the namespace's own mounts; the machine's stays.
const QString bindHosts = QStringLiteral(" && mount --bind \"$0\" /etc/hosts");

QByteArray hostsFile()
{
    return "127.0.0.1 localhost\n"
           "::1 localhost ip6-localhost ip6-loopback\n"
           + publicHost().toString().toLatin1() + ' ' + publicName().toLatin1() + "\n"
           + privateHost().toString().toLatin1() + ' ' + privateName().toLatin1() + "\n";
}

// The output and exit status of a command, or the reason it could not run.
struct Ran
{
    bool ok = false;
    QString output;
};

Ran runCommand(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
               int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {false, program + QStringLiteral(" could not start: ") + process.errorString()};
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {false, QStringLiteral("timed out:\n") + QString::fromLocal8Bit(process.readAll())};
    }
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            QString::fromLocal8Bit(process.readAll())};
}

} // namespace

Entry enter()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.value(insideMark) == u"1") {
        QTemporaryFile hosts;
        hosts.setAutoRemove(true);
        if (!hosts.open() || hosts.write(hostsFile()) < 0 || !hosts.flush()) {
            ADD_FAILURE() << "no hosts file for the namespace";
            return {};
        }
        // The bound file stays readable in the namespace after its name is removed.
        const Ran ready = runCommand(QStringLiteral("sh"),
                                     {QStringLiteral("-c"), setUpNetwork + bindHosts, hosts.fileName()},
                                     environment, 10000);
        EXPECT_TRUE(ready.ok) << ready.output.toStdString();
        // What these tests show: with the application's refusal of local addresses on, the private
        // host receives nothing.
        AddressAdmission::setLocalAddressesAllowed(false);
        return {ready.ok, {}};
    }

    // A throw-away namespace first: where none can be made, or iproute2 is missing, skip.
    const Ran probe = runCommand(QStringLiteral("unshare"),
                                 {QStringLiteral("-n"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                  setUpNetwork + bindHosts, QStringLiteral("/etc/hosts")},
                                 environment, 10000);
    if (!probe.ok)
        return {false, QStringLiteral("no private network namespace can be made here (needs root, "
                                      "unshare, mount and ip): ")
                           + probe.output.trimmed()};

    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    QProcessEnvironment inner = environment;
    inner.insert(insideMark, QStringLiteral("1"));
    const Ran run = runCommand(QStringLiteral("unshare"),
                               {QStringLiteral("-n"), QStringLiteral("-m"), QStringLiteral("--"),
                                QCoreApplication::applicationFilePath(), filter},
                               inner, 240000);
    EXPECT_TRUE(run.ok) << "inside the private network:\n" << run.output.toStdString();
    // A skip inside (a missing tool) is reported as one outside too.
    if (run.ok && run.output.contains(QStringLiteral("[  SKIPPED ]")))
        return {false, QStringLiteral("skipped inside the private network: ") + run.output.right(400)};
    return {false, {}};
}

} // namespace PrivateNetwork
