#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

class Defaults;

// What every fuzz target shares: a private home for the records the target reads (so no input ever
// reaches the user's files), the input as text and lines, and a check that stops the run with a
// message when a parser breaks one of its promises. Runs on libFuzzer's one thread.
namespace FuzzSupport {

// Points HOME and the XDG folders at a fresh temporary folder and creates the application object
// the records' code expects, and the settings in that folder. Call once, from LLVMFuzzerInitialize.
void isolate(int *argc, char ***argv);

// The settings made by isolate(), in the temporary home's standard settings file.
Defaults &settings();

QByteArray bytes(const std::uint8_t *data, std::size_t size);
// The input decoded as UTF-8 (invalid sequences become replacement characters).
QString text(const std::uint8_t *data, std::size_t size);
// The input split at line feeds, as a child's output reaches its reader (without the feeds).
QStringList lines(const std::uint8_t *data, std::size_t size);

// Writes the bytes to the file at path, creating its folder; the target then reads it back.
void writeFile(const QString &path, const QByteArray &contents);

// Aborts with the message when the condition fails, so libFuzzer keeps the input as a crash.
void check(bool condition, const char *promise);

// Whether the text holds a character of the Unicode "control" category (NUL, C0, DEL, C1).
bool holdsControlCharacter(const QString &text);

} // namespace FuzzSupport
