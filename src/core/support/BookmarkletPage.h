#pragma once

#include <QByteArray>
#include <QString>

// The page that hands the user the browser bookmarklet: a button to drag to the bookmarks bar,
// whose address is a small script that sends the page the browser shows to Corvantis through
// the corvantis URL scheme. Browsers let no application add a bookmark, so the page is written
// to the user's private temporary folder and opened in the browser. Free functions, any thread.
namespace BookmarkletPage {

// The script, exactly as the bookmark holds it. It has single quotes only (no double quote,
// ampersand or angle bracket), so it stands unescaped in the page's double-quoted attribute.
QString bookmarklet();

// The whole page in UTF-8: 34 lines split by single line feeds, none after "</html>".
QByteArray pageText();

// "Corvantis_bookmarklet.html" in the private temporary folder; empty when there is no such
// folder, and then the page has nowhere safe to go.
QString pagePath();

// Replaces the page at `path` atomically; false when it could not be written (an earlier copy,
// if any, stays as it was).
bool write(const QString &path);

} // namespace BookmarkletPage
