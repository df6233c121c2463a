#pragma once

#include <QString>

#include <optional>

// Reads the progress that the engine and the media processor print, one line at a time. Pure
// functions, callable from any thread.
namespace ProgressParser {

// "[download] Destination:": the engine begins to write one more stream.
bool isDestinationLine(const QString &line);
// The percentage of the first "[download]   42.5%" in the line; nothing when there is none or
// its number does not read as one decimal number.
std::optional<double> downloadPercent(const QString &line);
// "[Merger]" or "[Fixup]": the engine combines or repairs the streams it has written.
bool isMergeLine(const QString &line);
// The item's progress for a stream's percentage: the first stream fills 0 to 70, later streams
// 70 to 95. Neither rounded nor clamped.
double downloadProgress(int streamIndex, double percent);

// The share of the duration that a media-processor "out_time_us=" (or, failing that,
// "out_time_ms=", which it also gives in microseconds) line reports, in percent, at most 99;
// nothing for other lines and for an unknown duration.
std::optional<double> encodePercent(const QString &line, double durationSeconds);
// "Converting to h264... 42%": the percentage rounded to a whole number.
QString encodeStatus(double percent);

} // namespace ProgressParser
