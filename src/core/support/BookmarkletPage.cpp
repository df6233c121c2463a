/*
 * Builds the install page from three constant pieces: the HTML up to the link's address, the
 * script that is the address, and the HTML after it. The script is held once, so the text
 * bookmarklet() returns and the address inside the page are the same. write() can take the result
 * of pagePath() as it is, since an empty path gives false before anything is built.
 */
#include "core/support/BookmarkletPage.h"

#include "core/base/AtomicFile.h"
#include "core/base/Paths.h"

namespace {

// Everything before the bookmark's address, up to and including its opening quote.
constexpr char kHead[] = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>install Corvantis bookmarklet</title>
<style>
  body { font-family: -apple-system, sans-serif; background: #1a1a1a; color: #e0e0e0;
         display: flex; flex-direction: column; align-items: center; justify-content: center;
         min-height: 100vh; margin: 0; }
  .card { background: #2a2a2a; border-radius: 12px; padding: 36px; max-width: 520px;
          text-align: center; box-shadow: 0 8px 32px rgba(0,0,0,0.4); }
  h1 { font-size: 22px; margin: 0 0 8px; }
  p { color: #aaa; font-size: 14px; line-height: 1.5; margin: 0 0 24px; }
  .bookmark-link {
    display: inline-flex; align-items: center; gap: 10px;
    background: #0a84ff; color: white; text-decoration: none;
    font-size: 15px; font-weight: 600; padding: 12px 24px;
    border-radius: 8px; border: 2px dashed rgba(255,255,255,0.4);
    cursor: grab; user-select: none;
  }
  .bookmark-link:hover { background: #1a8fff; }
  .steps { text-align: left; color: #aaa; font-size: 13px; line-height: 1.8; margin-top: 22px; }
  .steps b { color: #e0e0e0; }
</style>
</head>
<body>
<div class="card">
  <h1>Corvantis bookmarklet</h1>
  <p>drag the button below to your browser bookmark bar.<br>click it on any page to send that URL to Corvantis.</p>
  <a class="bookmark-link" href=")";

// From the address's closing quote to the end; no line feed after the last line.
constexpr char kTail[] = R"(">&#x2193; send to Corvantis</a>
  <div class="steps"><b>can't drag?</b> right-click the button and bookmark the link.</div>
</div>
</body>
</html>)";

// encodeURIComponent keeps the page's own query inside the one url parameter: "?x=1&y=2" travels
// as "%3Fx%3D1%26y%3D2". The link is removed 100 ms after the click, and the closing "void 0"
// makes the script's value undefined, so the browser does not replace the page with a result.
constexpr char kBookmarklet[] =
    "javascript:(function(){var a=document.createElement('a');"
    "a.href='corvantis://download?url='+encodeURIComponent(location.href);"
    "document.body.appendChild(a);a.click();"
    "setTimeout(function(){document.body.removeChild(a)},100)})();void 0";

} // namespace

namespace BookmarkletPage {

QString bookmarklet()
{
    return QString::fromLatin1(kBookmarklet);
}

QByteArray pageText()
{
    return QByteArray(kHead) + QByteArray(kBookmarklet) + QByteArray(kTail);
}

QString pagePath()
{
    const QString folder = Paths::privateTempFolder();
    // Without the test, an empty folder would give "/Corvantis_bookmarklet.html", a path in the
    // root directory.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Corvantis_bookmarklet.html");
}

bool write(const QString &path)
{
    return !path.isEmpty() && AtomicFile::write(path, pageText());
}

} // namespace BookmarkletPage
