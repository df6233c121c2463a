// Runs one download through the real queue and pipeline and exits when it has ended: 0 when the
// item completed, 1 otherwise. On completion its last line of output holds two wall-clock times,
// in milliseconds since the epoch: when the item was queued and when its file was logged; the
// process itself ends once the work that follows (the fingerprint) is done. The pipeline
// benchmark (pipeline_bench.sh) times both against the same tool commands run bare. The time is
// taken from the queueing, as in the application, which is running when download is pressed: this
// process's own start (loading Qt, about a tenth of a second) is no part of a download.
//
//   PipelineBenchDriver URL [QUALITY]   (QUALITY: "Default", "Highest Quality", "Audio Only")
#include "core/base/Defaults.h"
#include "core/base/AddressAdmission.h"
#include "core/download/QueueManager.h"
#include "core/records/Library.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        QTextStream(stderr) << "usage: PipelineBenchDriver URL [QUALITY]\n";
        return 2;
    }
    // The benchmark serves its clip from 127.0.0.1.
    AddressAdmission::setLocalAddressesAllowed(true);

    QueueItem item;
    item.url = arguments.at(1);
    item.quality = fromString<QualityChoice>(arguments.value(2, QStringLiteral("Default")))
                       .value_or(QualityChoice::Default);
    item.statusMessage = QStringLiteral("Queued");

    // The standard file below this process's home.
    Defaults settings;
    Library library{settings};
    QueueManager queue{library};
    qint64 queued = 0;
    QObject::connect(&queue, &QueueManager::currentItemChanged, &app, [&] {
        if (queue.currentItemId())
            return;
        const QueueItem *done = queue.item(item.id);
        const bool complete = done && done->state.kind() == DownloadState::Kind::Complete;
        const qint64 logged = QDateTime::currentMSecsSinceEpoch();
        QTextStream(complete ? stdout : stderr) << (done ? done->statusMessage : QString()) << '\n';
        if (complete)
            QTextStream(stdout) << queued << ' ' << logged << '\n';
        app.exit(complete ? 0 : 1);
    });
    queued = QDateTime::currentMSecsSinceEpoch();
    queue.enqueue(item);
    return app.exec();
}
