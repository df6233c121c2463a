/*
 * Runs the media processor on one file and reduces what it prints on standard error to a few
 * values. run() checks the file and the processor, gathers the error lines, hands them as one text
 * to parseReport(), and passes the values found to CameraFootage for the category. During parsing
 * an empty field means "not found yet", which is how the first value wins. Nothing is kept between
 * calls.
 */
#include "core/adoption/FileProbe.h"

#include "core/adoption/CameraFootage.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/LineCollector.h"
#include "core/tools/ProcessRunner.h"

#include <QFileInfo>

namespace FileProbe {

namespace {

bool isBlankOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimmedOfBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankOrTab(text.at(start)))
        ++start;
    while (end > start && isBlankOrTab(text.at(end - 1)))
        --end;
    return text.mid(start, end - start).toString();
}

// The first ten characters of a date value, when they hold exactly two "-".
std::optional<QString> dateOf(const QString &value)
{
    // "2024-01-31T10:15:30" gives "2024-01-31"; "20240131" has no "-" and gives nothing.
    const QString head = value.left(10);
    if (head.count(u'-') != 2)
        return std::nullopt;
    return head;
}

void fillOnce(QString &field, const QString &value)
{
    if (field.isEmpty())
        field = value;
}

} // namespace

QStringList arguments(const QString &path)
{
    return {QStringLiteral("-i"), QFileInfo(path).absoluteFilePath()};
}

Report parseReport(const QString &report)
{
    Report found;
    for (const QStringView line : QStringView(report).split(u'\n')) {
        // Splitting at the first colon keeps a value's own colons, as in a time of day.
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString value = trimmedOfBlanks(line.mid(colon + 1));
        if (value.isEmpty())
            continue;
        const QString key = trimmedOfBlanks(line).toLower();
        if (found.date.isEmpty()
            && (key.startsWith(u"creation_time") || key.startsWith(u"date") || key.startsWith(u"modification_date"))) {
            // A value that dateOf() refuses leaves the date empty, so a later date line can still
            // supply it.
            if (const std::optional<QString> date = dateOf(value))
                found.date = *date;
        }
        // contains() also accepts a longer key such as "com.apple.quicktime.model".
        if (key.contains(u"model") && !key.contains(u"maxrate"))
            fillOnce(found.camera, value);
        // A company name can fill both camera and make, each only while it is still empty.
        if (key.startsWith(u"company_name"))
            fillOnce(found.camera, value);
        if (key.startsWith(u"make") || key.contains(u"manufacturer") || key.startsWith(u"company_name"))
            fillOnce(found.make, value);
        if (key.startsWith(u"encoder"))
            fillOnce(found.encoder, value);
        if (key.startsWith(u"handler_name"))
            fillOnce(found.handlerName, value);
    }
    return found;
}

std::optional<Result> run(const QString &path, std::chrono::milliseconds timeLimit)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    // The processor the downloads run; the tool folder's copy only while it matches its pin.
    const QString ffmpeg = BinaryManager::ffmpegToRun();
    if (!ToolLocator::isExecutableFile(ffmpeg) || !BinaryManager::verifyIntegrity(QStringLiteral("ffmpeg")))
        return std::nullopt;

    LineCollector errors;
    ProcessRunner runner;
    runner.setTimeLimit(timeLimit);
    // From here on a failure returns this empty result instead of nothing, with the category unset
    // even for an .mxf file.
    Result result;
    // The exit status is not looked at: ffmpeg ends with an error when given no output file,
    // though it has printed its report by then.
    try {
        // Standard output is read and dropped; the report is standard error.
        runner.runBlocking(ffmpeg, arguments(path), {}, [](const QString &) {},
                           [&errors](const QString &line) { errors.append(line); });
    } catch (const ProcessLaunchError &) {
        return result;
    }
    // A report cut short by the limit could give a half-read value; it counts as none.
    if (runner.timedOut())
        return result;
    result.report = parseReport(errors.lines().join(u'\n'));
    const Report &r = result.report;
    result.category = CameraFootage::detectCategoryFromMetadata(r.make, r.encoder, r.handlerName, r.camera, path);
    return result;
}

} // namespace FileProbe
