#pragma once

#include <QString>
#include <QStringList>

// Word handling shared by the filtered Wikidata search and the music ranking. Every word test is
// a case-sensitive substring test on text the caller has lower-cased, so a listed word also
// matches inside a longer one ("ep" inside "deep"). Pure functions, any thread.
namespace WikidataWords {

// "a", "an", "and", ... "with": the 16 words that say nothing about a title.
const QStringList &stopWords();

// "wikimedia list", "list of songs", "discography", "disambiguation", "category", "article":
// descriptions of pages about many works rather than one.
const QStringList &listPageWords();

// "song", "single", "track", ... "speech": the 15 words of a description that names one
// recording, spoken works included.
const QStringList &trackWords();

// True when `lowered` contains any of `words`.
bool containsAny(const QString &lowered, const QStringList &words);

// The text without blanks (spaces of any width, and tabs) at either end; line breaks stay.
QString trimmedBlanks(const QString &text);

} // namespace WikidataWords
