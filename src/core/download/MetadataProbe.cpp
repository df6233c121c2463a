/*
 * Asks the download engine for twelve fields of an address and turns the printed lines into
 * metadata, names and a title. run launches the engine and gathers both of its streams; finish
 * then deals with cancellation and failures, using parse to read the lines and interpret to choose
 * names and title. parse reads the fields by position, so the order of printTemplates, the indexes
 * in parse and fieldCount must change together. On success the item first gets its title and then
 * enters the downloading state.
 */
#include "core/download/MetadataProbe.h"

#include "core/download/ChildExit.h"
#include "core/media/ProvenanceAddress.h"
#include "core/tools/LineBuffer.h"
#include "core/tools/LineCollector.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLatin1String>
#include <QRegularExpression>
#include <QUrl>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// One printed field: the engine writes each value as JSON on a line of its own, so a value
// holding line breaks stays on its line and cannot move the fields after it.
std::optional<QJsonValue> jsonValue(const QString &line)
{
    // A QJsonDocument holds an array or an object, not a bare value, so the line is wrapped: "abc"
    // in quotes is parsed as an array of one string.
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + line.toUtf8() + QByteArray("]"), &error);
    // The size check refuses an empty line, which becomes "[]", and a line such as "1,2", which
    // would pass as two values.
    if (error.error != QJsonParseError::NoError || !document.isArray()
        || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

// A text field as the engine would have printed it plain: a string, a number in decimal, and
// "NA" for an unknown value. Anything else is not the shape of a text field.
std::optional<QString> textFrom(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // 17 significant digits are enough to tell any two doubles apart; a whole number such as
        // 12345 still prints as "12345".
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Null:
        // The checks of the video id and the codec look for this text to recognise an unknown
        // value.
        return QStringLiteral("NA");
    default:
        return std::nullopt;
    }
}

QString withoutCarriageReturnsAtEnds(const QString &line)
{
    qsizetype first = 0;
    qsizetype last = line.size();
    // The bounds stop each other, so a line of nothing but carriage returns becomes empty. Those
    // inside the text stay.
    while (first < last && line.at(first) == QLatin1Char('\r'))
        ++first;
    while (last > first && line.at(last - 1) == QLatin1Char('\r'))
        --last;
    return line.mid(first, last - first);
}

// The description's lines, each without carriage returns at its ends, joined by single spaces.
QString descriptionFrom(const QString &text)
{
    // "a\r\nb" becomes "a b". An empty line between two others leaves two spaces, since empty
    // parts are kept.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = withoutCarriageReturnsAtEnds(line);
    return lines.join(QLatin1Char(' '));
}

// Seconds as a JSON number (or a decimal text); anything else, and what is not finite, is
// unknown, which counts as 0.
double durationFrom(const QJsonValue &value)
{
    double seconds = 0;
    if (value.isDouble()) {
        seconds = value.toDouble();
    } else {
        bool ok = false;
        // A null value reads as empty text here, fails to convert and gives 0.
        seconds = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return 0;
    }
    // Needed for both branches, since a text such as "inf" converts without an error.
    return std::isfinite(seconds) ? seconds : 0;
}

// "yyyy-MM-dd" of a real day, or "NA": a page cannot put other text where a date goes.
QString uploadDateFrom(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString trimmed = text.trimmed();
    // The pattern fixes the digits and dashes, and QDate rejects days that do not exist:
    // "2023-02-30" passes the first test and fails the second.
    if (shape.match(trimmed).hasMatch()
        && QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd")).isValid())
        return trimmed;
    return QStringLiteral("NA");
}

} // namespace

namespace MetadataProbe {

const QStringList &printTemplates()
{
    // The "j" at the end of each template asks for JSON, which jsonValue depends on. The date
    // template produces the form uploadDateFrom accepts, and the description is cut to 200
    // characters by the engine.
    static const QStringList templates{
        QStringLiteral("%(id)j"),
        QStringLiteral("%(title)j"),
        QStringLiteral("%(uploader_id)j"),
        QStringLiteral("%(channel)j"),
        QStringLiteral("%(uploader)j"),
        QStringLiteral("%(upload_date>%Y-%m-%d)j"),
        QStringLiteral("%(description.:200)j"),
        QStringLiteral("%(vcodec)j"),
        QStringLiteral("%(ext)j"),
        QStringLiteral("%(duration)j"),
        QStringLiteral("%(webpage_url)j"),
        QStringLiteral("%(extractor)j"),
    };
    return templates;
}

QStringList arguments(const QString &url)
{
    // Ignoring the user's configuration keeps its options from adding output, which would shift
    // the fields that parse reads by position.
    QStringList arguments{QStringLiteral("--ignore-config"), QStringLiteral("--no-playlist"), QStringLiteral("--no-warnings")};
    for (const QString &field : printTemplates())
        arguments << QStringLiteral("--print") << field;
    // "--" ends the options, so an address that begins with a dash is not taken for one.
    arguments << QStringLiteral("--") << url;
    return arguments;
}

Output parse(const QStringList &lines)
{
    Output output;
    // More lines than fields are accepted, and the loop below reads only the first fieldCount of
    // them.
    if (lines.size() < fieldCount) {
        output.status = Output::Status::TooFewLines;
        return output;
    }

    // The first entry's fields; an address that still gives several entries prints each in turn.
    std::array<QJsonValue, fieldCount> values;
    std::array<QString, fieldCount> texts;
    for (qsizetype i = 0; i < fieldCount; ++i) {
        const std::optional<QJsonValue> value = jsonValue(lines.at(i));
        // A list, an object or a boolean has no text form here, so one such field makes the whole
        // output malformed.
        const std::optional<QString> text = value ? textFrom(*value) : std::nullopt;
        if (!text) {
            output.status = Output::Status::Malformed;
            return output;
        }
        // Both forms are kept because the duration needs the JSON value, while the other fields
        // are read as text.
        values[i] = *value;
        texts[i] = *text;
    }

    VideoMetadata &metadata = output.metadata;
    metadata.videoId = texts[0].trimmed();
    metadata.title = texts[1].trimmed();
    metadata.uploaderId = VideoMetadata::nilIfNA(texts[2]);
    metadata.channel = VideoMetadata::nilIfNA(texts[3]);
    metadata.uploader = VideoMetadata::nilIfNA(texts[4]);
    metadata.uploadDate = uploadDateFrom(texts[5]);
    // The lines are joined first, so the stored description holds no line breaks.
    metadata.description = VideoMetadata::nilIfNA(descriptionFrom(texts[6]));
    metadata.vcodec = texts[7].trimmed();
    output.extension = texts[8].trimmed();
    metadata.duration = durationFrom(values[9]);
    metadata.webpageURL = texts[10].trimmed();
    metadata.extractor = VideoMetadata::nilIfNA(texts[11]);

    // Tested after the other fields are filled, so an output without an id still carries what was
    // read.
    if (metadata.videoId.isEmpty() || metadata.videoId == QLatin1String("NA"))
        output.status = Output::Status::MissingVideoId;
    return output;
}

bool isGenericTitle(const QString &title)
{
    static const QLatin1String prefixes[] = {
        QLatin1String("Video by "),     QLatin1String("Photo by "),
        QLatin1String("Reel by "),      QLatin1String("TikTok video #"),
        QLatin1String("Truth video #"), QLatin1String("Mastodon video #"),
    };
    for (const QLatin1String &prefix : prefixes) {
        if (title.startsWith(prefix))
            return true;
    }
    // A bare "Video " with a short id: "Video 12345" has 11 characters and is generic, "Video
    // 123456" has 12 and is kept.
    return title.startsWith(QLatin1String("Video ")) && Graphemes::count(title) <= 11;
}

QString usefulTitle(const QString &title, const std::optional<QString> &description,
                    const QString &handle)
{
    if (!isGenericTitle(title))
        return title;
    // At most 100 characters of the description stand in for the title; without a description the
    // handle does, as in "news post".
    if (description)
        return Graphemes::prefix(*description, 100).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return handle + QStringLiteral(" post");
}

bool isFileBaseName(const QString &title, const QString &address)
{
    // Decoded, so that "/my%20clip.mp4" can match the title "my clip".
    const QString path =
        QUrl(ProvenanceAddress::withoutEngineData(address)).path(QUrl::FullyDecoded);
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at the start is part of the name, so ".clip" is not cut to nothing.
    if (dot > 0)
        name.truncate(dot);
    // A path that ends in a slash has no file name and never matches.
    return !name.isEmpty() && title == name;
}

QString listedOrOwnTitle(const QString &title, const QString &listedTitle, const QString &address)
{
    if (listedTitle.trimmed().isEmpty())
        return title;
    // A title that only repeats the file's name says no more than the address does, so the listed
    // title wins. A title of the page's own is kept.
    return title.isEmpty() || isFileBaseName(title, address) ? listedTitle.trimmed() : title;
}

bool isAudioWithoutVideo(const QString &vcodec, const QString &extension)
{
    // "none" states that there is no video stream. "NA" only means the codec is unknown, so the
    // extension has to settle it.
    return vcodec == QLatin1String("none")
        || (vcodec == QLatin1String("NA") && extension == QLatin1String("mp3"));
}

ProbedMedia interpret(const Output &output, const QString &queuedUrl, const QString &listedTitle)
{
    ProbedMedia media;
    media.metadata = output.metadata;
    VideoMetadata &metadata = media.metadata;

    // The names are taken from the title the engine gave, so this must come before the title is
    // replaced. It must also precede usefulTitle, which needs the handle found here.
    media.names = PlatformDetector::extractNames(
        PlatformDetector::detect(queuedUrl), queuedUrl, metadata.uploaderId, metadata.channel,
        metadata.uploader, metadata.extractor, metadata.videoId, metadata.title);
    metadata.title = listedOrOwnTitle(metadata.title, listedTitle, queuedUrl);
    // Runs on the title chosen above, so a listed title that is generic is replaced as well.
    metadata.title = usefulTitle(metadata.title, metadata.description, media.names.handle);
    media.provenanceAddress = ProvenanceAddress::choose(metadata.webpageURL, queuedUrl);
    media.audioWithoutVideo = isAudioWithoutVideo(metadata.vcodec, output.extension);
    return media;
}

} // namespace MetadataProbe

namespace MetadataProbe {

namespace {

// Whole seconds toward zero; a duration too large for the integer type is written at its limit.
QString wholeSeconds(double seconds)
{
    // The largest qint64 is not exact as a double and rounds up to 2^63, which no longer fits.
    // Comparing with ">=" keeps the cast below in range; 12.9 becomes "12".
    constexpr double limit = static_cast<double>(std::numeric_limits<qint64>::max());
    if (std::abs(seconds) >= limit)
        return QString::number(seconds < 0 ? std::numeric_limits<qint64>::min()
                                           : std::numeric_limits<qint64>::max());
    return QString::number(static_cast<qint64>(std::trunc(seconds)));
}

Result finish(const ChildExit &exit, const QStringList &lines, const LineBuffer &errors,
              const QString &url, const QString &listedTitle, const StepContext &context)
{
    Result result;
    // An abandoned child or an item no longer current is not a failure, so nothing is reported and
    // the item is not changed.
    if (exit.kind == ChildExit::Kind::Abandoned || !context.current()) {
        result.cancel();
        return result;
    }
    // Nothing was printed, so the lines are not parsed and the start error is reported.
    if (exit.kind == ChildExit::Kind::NotStarted) {
        context.fail(QStringLiteral("metadata fetch threw"),
                     {{QStringLiteral("error"), exit.error}},
                     {{QStringLiteral("error"), exit.error}});
        result.fail({connectFailedText, fetchFailedText, std::nullopt});
        return result;
    }

    const StepContext::Details lineCount{
        {QStringLiteral("output_lines"), QString::number(lines.size())}};
    const Output output = parse(lines);
    // A bad exit status counts as a failed fetch even when enough lines came, and too few lines do
    // even with status 0.
    if (exit.status != 0 || output.status == Output::Status::TooFewLines) {
        context.fail(QStringLiteral("metadata fetch failed"), lineCount);
        // The last five error lines go along as the detail of the failure.
        result.fail({connectFailedText, fetchFailedText, fetchFailedText,
                     errors.tail(5).join(QLatin1Char('\n'))});
        return result;
    }
    // Here the engine ended with 0 and printed enough lines, so the fault lies in their content
    // and the texts speak of parsing.
    if (output.status == Output::Status::MissingVideoId
        || output.status == Output::Status::Malformed) {
        context.fail(QStringLiteral("metadata parse failed"), lineCount);
        result.fail({parseFailedErrorText, parseFailedText, parseFailedText});
        return result;
    }

    result.media = interpret(output, url, listedTitle);
    const VideoMetadata &metadata = result.media.metadata;
    context.logInfo(QStringLiteral("metadata resolved"),
                    {{QStringLiteral("extractor"), metadata.extractor.value_or(QString())},
                     {QStringLiteral("vcodec"), metadata.vcodec},
                     {QStringLiteral("duration"), wholeSeconds(metadata.duration)}});

    ItemChange titled;
    // The item's title is cut to 40 characters, while fullTitle keeps the whole text.
    titled.title = Graphemes::prefix(metadata.title, 40);
    titled.fullTitle = metadata.title;
    context.change(titled);
    ItemChange preparing;
    preparing.state = DownloadState::downloading();
    preparing.progress = 0;
    preparing.statusMessage = QStringLiteral("Preparing download...");
    // Sent after the title, so the item already has its name when it enters the downloading state.
    context.change(preparing);
    return result;
}

} // namespace

QFuture<Result> run(ProcessRunner *runner, const QString &enginePath, const QString &url,
                    const StepContext &context, const QString &listedTitle)
{
    // Shared between the line callbacks and the continuation, which run after this function has
    // returned.
    auto collector = std::make_shared<LineCollector>();
    auto errors = std::make_shared<LineBuffer>();
    return runChild(
               runner, enginePath, arguments(url),
               [collector](const QString &line) { collector->append(line); },
               [errors](const QString &line) { errors->append(line); })
        .then([collector, errors, url, listedTitle, context](const ChildExit &exit) {
            return finish(exit, collector->lines(), *errors, url, listedTitle, context);
        });
}

} // namespace MetadataProbe
