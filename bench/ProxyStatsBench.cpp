// The Proxies pane's count of the proxy folder (refreshProxyStats, from the click to the figures
// on the GUI thread) over a generated _proxies tree of 50,000 files in nested and hidden folders,
// timed beside `find _proxies -name '.*' -prune -o -type f -printf '%s\n' | awk` summing the same
// regular, non-hidden files in the same run. Target: at most 1.5 times find's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target ProxyStatsBench
//   build/bench/ProxyStatsBench [FOLDER]      (FOLDER: where to build the tree; a temporary folder)
//
// Both sides run on a warm cache, as the best of several passes; find and awk run as their own
// processes, as they must, and both sides must count the same files and bytes.

#include "BenchTiming.h"

#include "core/base/Defaults.h"
#include "ui/settings/ProxyPanePresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kFiles = 50000;
constexpr int kPasses = 7;

void makeTree(const QString &proxies)
{
    for (int i = 0; i < kFiles; ++i) {
        QString folder;
        if (i % 53 == 0)
            folder = QStringLiteral("/.partial/day %1").arg(i % 7);
        else if (i % 3 == 0)
            folder = QStringLiteral("/project %1/day %2/cam %3").arg(i % 30).arg(i % 12).arg(i % 4);
        else if (i % 3 == 1)
            folder = QStringLiteral("/project %1").arg(i % 30);
        const QString dir = proxies + folder;
        QDir().mkpath(dir);
        const QString name = i % 89 == 0 ? QStringLiteral("/.clip %1_proxy_draft.mp4").arg(i)
                                         : QStringLiteral("/clip %1_proxy_draft.mp4").arg(i);
        QFile file(dir + name);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(file.fileName()));
        file.write(QByteArray(i % 2000, 'x'));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/proxy-stats-XXXXXX")
                                   : QDir::tempPath() + QStringLiteral("/proxy-stats-XXXXXX"));
    Defaults settings(scratch.path() + QStringLiteral("/settings.conf"));
    const QString library = scratch.path() + QStringLiteral("/library");
    const QString proxies = library + QStringLiteral("/_proxies");
    makeTree(proxies);

    ProxyPanePresenter model(settings, [library] { return library; });
    const double walk = bestSecondsOf(kPasses, [&] {
        QEventLoop loop;
        QObject::connect(&model, &ProxyPanePresenter::changed, &loop, &QEventLoop::quit);
        model.refreshProxyStats();
        loop.exec();
    });

    QByteArray printed;
    const QString script = QStringLiteral("find \"$1\" -name '.*' -prune -o -type f -printf '%s\\n' "
                                          "| awk '{ n += 1; s += $1 } END { printf \"%d %d\\n\", n, s }'");
    const double find = bestSecondsOf(kPasses, [&] {
        QProcess process;
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"), proxies});
        process.waitForFinished(600000);
        printed = process.readAllStandardOutput().trimmed();
    });
    const QList<QByteArray> figures = printed.split(' ');
    const qint64 theirFiles = figures.value(0).toLongLong();
    const qint64 theirBytes = figures.value(1).toLongLong();

    std::printf("%d files made, %lld counted, %lld bytes (find + awk: %lld files, %lld bytes)\n", kFiles,
                static_cast<long long>(model.proxyFileCount()), static_cast<long long>(model.proxyDiskBytes()),
                static_cast<long long>(theirFiles), static_cast<long long>(theirBytes));
    std::printf("refreshProxyStats, best of %d: %.4f s\n", kPasses, walk);
    std::printf("find | awk, best of %d processes: %.4f s\n", kPasses, find);
    std::printf("ratio %.2f (target <= 1.50)\n", walk / find);
    return model.proxyFileCount() == theirFiles && model.proxyDiskBytes() == theirBytes ? 0 : 1;
}
