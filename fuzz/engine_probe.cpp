// The engine's answer to the metadata probe, as a page's own texts shape it: the parse, the
// creator's names and title, and the planned file name made from them.
#include "FuzzSupport.h"

#include "core/download/DownloadPlan.h"
#include "core/download/MetadataProbe.h"

#include <QRegularExpression>

using namespace FuzzSupport;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    isolate(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const MetadataProbe::Output output = MetadataProbe::parse(lines(data, size));
    if (output.status != MetadataProbe::Output::Status::Parsed)
        return 0;
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString &date = output.metadata.uploadDate;
    check(date == QLatin1String("NA") || day.match(date).hasMatch(), "an upload date is a day or NA");

    const MetadataProbe::ProbedMedia media =
        MetadataProbe::interpret(output, QStringLiteral("https://video.example.org/watch/abc123"));
    const QString name = DownloadPlan::plannedFilename(media);
    check(name.toUtf8().size() <= DownloadPlan::maxFilenameBytes, "a planned name fits the file system");
    check(!holdsControlCharacter(name), "a planned name holds no control character");
    check(!name.contains(QLatin1Char('/')), "a planned name is one path component");
    check(QString::fromUtf8(name.toUtf8()) == name, "a planned name splits no character");
    return 0;
}
