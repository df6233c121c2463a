#pragma once

#include <QString>

// Reduces what could identify the user, their files or the pages they visit to short summaries
// before anything goes into the diagnostics log or a bug report. Pure functions; none fails.
namespace DiagnosticsScrubber {

// The lower-case host, then " [.ext]" when the address names a file with an extension;
// "(empty)" for the empty text, "(invalid url)" for text that is no address with a host.
QString urlSummary(const QString &url);

// Every http(s) address becomes its urlSummary and every absolute path under a user, system or
// mount folder (/Users, /Volumes, /private, /var, /tmp, /Applications, /home, /root, /media,
// /mnt, /run/media, /run/user) becomes its last component; all other text is kept.
QString scrubInlineText(const QString &text);

// The last maxLines non-blank lines, each trimmed and scrubbed, joined by " | ".
QString sanitizeMultiline(const QString &text, int maxLines);

// A dot and the lower-case extension of the last path component, or "(no extension)".
QString fileType(const QString &path);

// The last path component of the trimmed text, or "(empty)".
QString fileSummary(const QString &path);

// The library folder's name, or "(default library)" when no folder is set.
QString librarySummary(const QString &path);

} // namespace DiagnosticsScrubber
