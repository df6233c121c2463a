#pragma once

#include <QString>
#include <QStringView>

// Text from outside (names, titles and addresses taken from web pages) as it may stand in the HTML
// report: in element text and in double-quoted attribute values alike. Pure; any thread.
namespace ProjectAnalysis {

// "&", "<", ">" and the double quote as character references; the apostrophe stays, since every
// attribute of the page is quoted with double quotes.
QString htmlEscaped(QStringView text);
// Appends htmlEscaped(text) to `out` without a copy in between: a long page escapes much.
void appendHtmlEscaped(QString &out, QStringView text);

// Whether an address may become a link of the page: http and https only, so that an address
// from a page ("javascript:...", "data:...") can never run in the reader's browser.
bool isWebLink(QStringView address);

} // namespace ProjectAnalysis
