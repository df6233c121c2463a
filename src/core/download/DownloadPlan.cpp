/*
 * Turns a probed download into the engine's argument list. prepare() settles the address first,
 * awaiting the resolver only where a detour is needed, and passes it to make(), which derives the
 * file name, the output template and the format selection and joins them into the arguments. Names
 * are measured in UTF-8 bytes, not characters, and the template relies on the name having been
 * stripped of "%" beforehand. No changing state is shared between calls.
 */
#include "core/download/DownloadPlan.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <QFuture>

namespace DownloadPlan {

QFuture<std::optional<QString>> noStreamAddress(const QString &, const QString &)
{
    // The future is finished and holds an empty optional, so prepare() takes the same path as for
    // a resolver that found nothing.
    return QtFuture::makeReadyFuture(std::optional<QString>());
}

namespace {

qsizetype utf8Size(QStringView text)
{
    // Counting whole code points makes a surrogate pair 4 bytes, where counting its two halves
    // apart would give 6.
    qsizetype bytes = 0;
    for (const char32_t scalar : text.toUcs4())
        bytes += scalar < 0x80 ? 1 : scalar < 0x800 ? 2 : scalar < 0x10000 ? 3 : 4;
    return bytes;
}

// The longest start of the text that fits in maxBytes of UTF-8, ended between two user-perceived
// characters; one that could never fit whole (a letter under thousands of marks) is ended
// between two of its code points instead.
QString fittingStart(const QString &text, qsizetype maxBytes)
{
    if (utf8Size(text) <= maxBytes)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype bytes = 0;
    // Before each round `end` lies on a character boundary and `bytes` is the UTF-8 size of the
    // text before it. toNextBoundary() gives -1 past the last boundary, which ends the loop.
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        const qsizetype size = utf8Size(QStringView(text).mid(end, next - end));
        if (bytes + size <= maxBytes) {
            bytes += size;
            end = next;
            continue;
        }
        // A character that would fit by itself is dropped whole: with 5 bytes allowed, "abc" and a
        // 4-byte emoji come to 7, so "abc" is kept.
        if (size <= maxBytes)
            break;
        while (end < next) {
            // A surrogate pair moves `end` by two units at once, so the cut cannot fall between
            // its halves.
            const qsizetype width = text.at(end).isHighSurrogate() && end + 1 < next ? 2 : 1;
            const qsizetype scalar = utf8Size(QStringView(text).mid(end, width));
            if (bytes + scalar > maxBytes)
                break;
            bytes += scalar;
            end += width;
        }
        break;
    }
    return text.left(end);
}

// The id as the name rule writes it, before any cut.
QString idAsWritten(const QString &videoId)
{
    // plannedFilename() searches the finished name for this text, so it has to match what the
    // metadata's filename() writes, including the cut of hash-like ids to 8 characters and the
    // same character replacements.
    return withoutPathCharacters(VideoMetadata::isHashLikeId(videoId) ? Graphemes::prefix(videoId, 8)
                                                                      : videoId);
}

} // namespace

QString withoutPathCharacters(QString text)
{
    // For example "a/b: 50%?" becomes "a-b- 50". Dropping "%" here is what lets outputTemplate()
    // insert the name without escaping it.
    text.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    text.remove(QLatin1Char('?')).remove(QLatin1Char('%'));
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A half of a surrogate pair has no UTF-8 form: a page's escaped text can hold one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += text.at(++i);
        } else if (!c.isSurrogate() && c.category() != QChar::Other_Control) {
            kept += c;
        }
    }
    return kept;
}

QString writtenId(const QString &videoId)
{
    return fittingStart(idAsWritten(videoId), maxIdBytes);
}

QString plannedFilename(const MetadataProbe::ProbedMedia &media)
{
    const QString name = withoutPathCharacters(media.metadata.filename(
        media.names.handle, media.metadata.uploadDate, media.names.isSocial));
    if (utf8Size(name) <= maxFilenameBytes)
        return name;

    // "<handle> - <title>" gives way first; the bracketed id, the date and the extension stay,
    // so the file is still found and recognised by its id.
    const QString id = idAsWritten(media.metadata.videoId);
    // The opening of the date's parenthesis is part of the search text, and the last match is
    // taken, so an equal bracketed text earlier in the title is not mistaken for the id.
    const QString bracket = QStringLiteral(" [") + id + QStringLiteral("] (");
    const qsizetype at = name.lastIndexOf(bracket);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The 3 stepped back are the "] (" that ends the bracket. In "H - T [abc] (D).mp4" the tail
    // becomes " [abc] (D).mp4". Without a match only the extension is held back from the cut.
    const QString tail = at >= 0
        ? QStringLiteral(" [") + writtenId(media.metadata.videoId) + name.mid(at + bracket.size() - 3)
        : name.mid(dot);
    // The head gets what the tail leaves: a tail of 30 bytes leaves 177 of the 207. The id's own
    // limit of 128 keeps a long id from using up the whole name.
    QString head = fittingStart(name.left(at >= 0 ? at : dot), maxFilenameBytes - utf8Size(tail));
    // The cut can end on a space, and a tail with the id starts with one, so the two would stand
    // side by side.
    while (head.endsWith(QLatin1Char(' ')))
        head.chop(1);
    return head + tail;
}

QString outputBase(const QString &filename)
{
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is not taken as the start of an extension, so the base of ".mp4" is not
    // empty.
    return dot > 0 ? filename.left(dot) : filename;
}

QString outputTemplate(const QString &outputDir, const QString &base)
{
    QString folder = outputDir;
    // Only the folder needs this: "/m/100%" with base "a" gives "/m/100%%/a.%(ext)s".
    folder.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + base + QStringLiteral(".%(ext)s");
}

QString ffmpegLocation(const QString &ffmpegPath)
{
    return QFileInfo(ffmpegPath).path();
}

QString formatSelection(QualityChoice quality, const std::optional<AudioFormat> &audioFormat,
                        bool resolvedStream, bool audioWithoutVideo)
{
    // In a selection "/" separates fallbacks tried from left to right and "+" joins two streams. A
    // ready mp3 stream comes first, ahead of better audio in another format.
    const QString mp3First = QStringLiteral("bestaudio[ext=mp3]/bestaudio/best");
    if (quality == QualityChoice::AudioOnly)
        return audioFormat == AudioFormat::Mp3 ? mp3First : QStringLiteral("bestaudio/best");
    // A single file with both sound and picture is asked for, so there is nothing to merge.
    if (resolvedStream)
        return QStringLiteral("best");
    if (audioWithoutVideo)
        return mp3First;
    // "avc1" is H.264, preferred here because the merge copies the video stream unchanged into an
    // mp4; other codecs remain as the fallback.
    if (quality == QualityChoice::Default)
        return QStringLiteral("bestvideo[vcodec^=avc1]+bestaudio/bestvideo+bestaudio/best");
    return QStringLiteral("bestvideo+bestaudio/best");
}

QString webOnly(const QString &selection)
{
    static const QString filter = QStringLiteral("[url~='(?i)^https?://']");
    // "bestvideo+bestaudio/best" ends with the filter after each of its three names. The filter
    // itself contains "/", so it is added only after splitting, and a selection that already
    // carries it must not be passed in again.
    QStringList alternatives = selection.split(QLatin1Char('/'));
    for (QString &alternative : alternatives) {
        QStringList parts = alternative.split(QLatin1Char('+'));
        for (QString &part : parts)
            part += filter;
        alternative = parts.join(QLatin1Char('+'));
    }
    return alternatives.join(QLatin1Char('/'));
}

Plan make(const Request &request, const QString &downloadAddress)
{
    Plan plan;
    plan.filename = plannedFilename(request.media);
    plan.outputBase = outputBase(plan.filename);
    plan.outputTemplate = outputTemplate(request.outputDir, plan.outputBase);
    plan.downloadAddress = downloadAddress;
    plan.audioOnly = request.quality == QualityChoice::AudioOnly;
    // A resolved stream is taken to carry video.
    const bool resolvedStream = downloadAddress != request.queuedUrl;
    // An answer equal to the queued address counts as no detour, so the probe's finding still
    // holds for it.
    plan.audioWithoutVideo = request.media.audioWithoutVideo && !resolvedStream;
    plan.format = formatSelection(request.quality, request.audioFormat, resolvedStream,
                                  plan.audioWithoutVideo);

    // "--ignore-config" keeps the engine's configuration files from changing this plan, and
    // "--newline" puts each progress update on its own line, so that output can be read line by
    // line.
    plan.arguments = {
        QStringLiteral("--ignore-config"),
        QStringLiteral("--ffmpeg-location"), ffmpegLocation(request.ffmpegPath),
        QStringLiteral("--no-playlist"), QStringLiteral("--no-mtime"),
        QStringLiteral("--restrict-filenames"), QStringLiteral("--add-metadata"),
        QStringLiteral("--no-warnings"), QStringLiteral("--newline"),
        QStringLiteral("-f"), webOnly(plan.format),
        QStringLiteral("-o"), plan.outputTemplate,
    };
    // Audio from a source without video, when audio only was not chosen, gets neither branch: it
    // is not extracted, converted or merged. Mp3 quality "0" is the best of the variable bit
    // rates.
    if (plan.audioOnly) {
        plan.arguments << QStringLiteral("--extract-audio");
        if (request.audioFormat == AudioFormat::Mp3)
            plan.arguments << QStringLiteral("--audio-format") << QStringLiteral("mp3")
                           << QStringLiteral("--audio-quality") << QStringLiteral("0");
    } else if (!plan.audioWithoutVideo) {
        plan.arguments << QStringLiteral("--merge-output-format") << QStringLiteral("mp4")
                       << QStringLiteral("--postprocessor-args") << mergerArguments;
    }
    // "--" ends the options, so an address that starts with "-" is still read as an address;
    // nothing but the address may follow it.
    plan.arguments << QStringLiteral("--") << downloadAddress;
    return plan;
}

QString downloadHost(const QString &address)
{
    // Strict mode rejects a malformed address instead of repairing it, and the log receives the
    // host without path or query.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("(invalid url)");
    return url.host().toLower();
}

namespace {

Result finish(const Request &request, const QString &downloadAddress, const StepContext &step)
{
    Result result;
    result.plan = make(request, downloadAddress);
    step.logInfo(QStringLiteral("download command prepared"),
                 {{QStringLiteral("effective_format"), result.plan.format},
                  {QStringLiteral("download_host"), downloadHost(downloadAddress)}});
    return result;
}

} // namespace

QFuture<Result> prepare(QObject *context, const Request &request, const StepContext &step,
                        StreamResolver resolver)
{
    const bool detour = request.media.metadata.extractor == QLatin1String("Substack")
        && request.quality != QualityChoice::AudioOnly;
    // Nothing was awaited on this path, so the item is not checked again and the future is already
    // finished.
    if (!detour)
        return QtFuture::makeReadyFuture(finish(request, request.queuedUrl, step));

    // The resolver never fails the download: no answer, a failure and a dropped request all
    // leave the queued address.
    const auto resume = [request, step](const std::optional<QString> &address) {
        Result result;
        // The item may have stopped being current during the wait; the result is then marked
        // cancelled, with an empty plan and no log entry.
        if (!step.current()) {
            result.cancel();
            return result;
        }
        const bool answered = address && !address->isEmpty();
        return finish(request, answered ? *address : request.queuedUrl, step);
    };
    // Calling an empty std::function would throw, so a caller that passes one gets the default
    // resolver.
    QFuture<std::optional<QString>> answer = resolver
        ? resolver(request.queuedUrl, request.media.metadata.videoId)
        : noStreamAddress(request.queuedUrl, request.media.metadata.videoId);
    // A failed or cancelled answer skips then() and reaches the matching handler, which resumes
    // with no address. The lambdas hold copies of the request and step because they run after
    // prepare() has returned.
    return answer.then(context, resume)
        .onFailed(context, [resume] { return resume(std::nullopt); })
        .onCanceled(context, [resume] { return resume(std::nullopt); });
}

} // namespace DownloadPlan
