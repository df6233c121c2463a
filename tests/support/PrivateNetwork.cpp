#include "PrivateNetwork.h"

#include "core/base/AddressAdmission.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace PrivateNetwork {

namespace {

const QString insideMark = QStringLiteral("CORVANTIS_INSIDE_PRIVATE_NETWORK");
const QString setUp = QStringLiteral("ip link set lo up && ip addr add 203.0.113.10/32 dev lo");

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
        const Ran ready = runCommand(QStringLiteral("sh"), {QStringLiteral("-c"), setUp}, environment, 10000);
        EXPECT_TRUE(ready.ok) << ready.output.toStdString();
        // What these tests show: with the application's refusal of local addresses on, the private
        // host receives nothing.
        AddressAdmission::setLocalAddressesAllowed(false);
        return {ready.ok, {}};
    }

    // A throw-away namespace first: where none can be made, or iproute2 is missing, skip.
    const Ran probe = runCommand(QStringLiteral("unshare"),
                                 {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"), setUp},
                                 environment, 10000);
    if (!probe.ok)
        return {false, QStringLiteral("no private network namespace can be made here (needs root, "
                                      "unshare and ip): ")
                           + probe.output.trimmed()};

    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    QProcessEnvironment inner = environment;
    inner.insert(insideMark, QStringLiteral("1"));
    const Ran run = runCommand(QStringLiteral("unshare"),
                               {QStringLiteral("-n"), QStringLiteral("--"),
                                QCoreApplication::applicationFilePath(), filter},
                               inner, 240000);
    EXPECT_TRUE(run.ok) << "inside the private network:\n" << run.output.toStdString();
    // A skip inside (a missing tool) is reported as one outside too.
    if (run.ok && run.output.contains(QStringLiteral("[  SKIPPED ]")))
        return {false, QStringLiteral("skipped inside the private network: ") + run.output.right(400)};
    return {false, {}};
}

} // namespace PrivateNetwork
