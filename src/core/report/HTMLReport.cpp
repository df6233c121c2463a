/*
 * Builds the HTML source report as one string, in a single pass from head to footer. htmlReport
 * reserves a buffer from the counts, writes the header, lets Page add the main, audio and stock
 * rows to one table, then adds the unidentified files, legend, footer and script. Page owns the
 * growing text: its << operators append as given, while escaped() is for names, titles and
 * addresses from outside. Several methods leave a cell or div open for the next call to close, so
 * the order of calls within a row is part of the markup.
 */
#include "core/report/HTMLReport.h"

#include "core/report/CitationParts.h"
#include "core/report/HTMLCreatorLinks.h"
#include "core/report/HTMLEscape.h"
#include "core/report/ReportTimecode.h"

#include <QFile>
#include <QLocale>
#include <QUrl>

#include <numeric>

// The resource's initialiser sits in a static library: naming it keeps the linker from dropping it.
// Outside every namespace, where the resource compiler defines it.
static void initHtmlReportResource()
{
    Q_INIT_RESOURCE(htmlreport);
}

namespace ProjectAnalysis {

namespace {

// The page's style sheet, kept as a resource text of the core so that a saved page and the shown
// one look the same; read once.
const QString &htmlReportStyleSheet()
{
    static const QString text = [] {
        // Must run before the file is opened, since the path below exists only once the resource
        // is registered.
        initHtmlReportResource();
        QFile file(QStringLiteral(":/report/html-report.css"));
        // A failed open gives an empty sheet, and the static keeps that for the rest of the run:
        // pages are then written without styles.
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }();
    return text;
}

// The two page scripts: the timecode toggle, and one document listener for every copy button.
// They read only the page's own attributes, whose values the browser hands back unescaped.
const QString pageScript = QStringLiteral(R"(<script>
function toggleTimecodes() {
  var table = document.querySelector('table');
  var button = document.getElementById('tcToggle');
  var visible = table.classList.toggle('timecodes-visible');
  button.textContent = visible ? 'hide timecodes' : 'show timecodes';
  button.classList.toggle('active', visible);
}
document.addEventListener('click', function (event) {
  var button = event.target.closest ? event.target.closest('.copy-btn') : null;
  if (!button) return;
  var text = button.getAttribute('data-url') + '\n' + button.getAttribute('data-creator') + ' - ' + button.getAttribute('data-title');
  var area = document.createElement('textarea');
  area.value = text;
  area.style.position = 'fixed';
  area.style.opacity = '0';
  document.body.appendChild(area);
  area.select();
  document.execCommand('copy');
  document.body.removeChild(area);
  button.textContent = 'copied!';
  button.classList.add('copied');
  setTimeout(function () { button.textContent = 'copy'; button.classList.remove('copied'); }, 2000);
});
</script>
)");

// Append-only writer for one page. It keeps references to the state and the environment, so both
// must outlive it. Its appending operators return the page itself, which lets raw markup and
// escaped text alternate in one chain.
class Page
{
public:
    // `expected` is a size guess in characters; a low one costs a reallocation, not correctness.
    // The frame rate and the image host are taken once here instead of once per row.
    Page(const ReportState &state, const ReportEnv &env, qsizetype expected)
        : m_state(state)
        , m_env(env)
        , m_rate(state.rate())
        , m_imageHost(videoThumbnailHost())
    {
        m_out.reserve(expected);
    }

    // Appends without escaping: pass fixed markup or text that has already been escaped.
    Page &operator<<(QStringView text)
    {
        m_out += text;
        return *this;
    }
    Page &operator<<(QLatin1String text)
    {
        m_out += text;
        return *this;
    }
    // Takes the u"..." literals, including a choice between two literals of different length,
    // which decays to a plain pointer; the length is then found from the terminating zero.
    Page &operator<<(const char16_t *text)
    {
        m_out += QStringView(text);
        return *this;
    }
    Page &escaped(QStringView text)
    {
        appendHtmlEscaped(m_out, text);
        return *this;
    }
    Page &number(qint64 n)
    {
        m_out += QString::number(n);
        return *this;
    }

    void mainRow(const MatchedSource &source, qsizetype i);
    void audioRow(const MatchedSource &source, qsizetype i);
    void stockRow(const MatchedSource &source, qsizetype i);
    void unnumberedRowHead(const MatchedSource &source, qsizetype i, QStringView letter, QStringView kind);
    void unnumberedRowTail(const MatchedSource &source);
    void sectionRow(QStringView label);
    void unidentified();
    // Callable only on an expiring page, because it moves the buffer out and leaves nothing to go
    // on writing to.
    QString text() && { return std::move(m_out); }

private:
    // The index counts from 0, so the row numbered 1 gets the class "even".
    void rowStart(qsizetype i) { *this << (i % 2 == 0 ? u"<tr class=\"even\">" : u"<tr class=\"odd\">"); }
    void creator(const MatchedSource &source);
    void badge(QStringView kind, QStringView label);
    void mainBadge(const MatchedSource &source);
    void timecodes(const MatchedSource &source);
    void link(const QString &address, const QString &text);
    void usesCells(const MatchedSource &source);

    const ReportState &m_state;
    const ReportEnv &m_env;
    const FrameRate m_rate;
    const QString m_imageHost;
    QString m_out;
};

// An address from outside becomes a link only when it is a web address; an empty one keeps its
// empty link, and any other (such as "javascript:") is written as text.
void Page::link(const QString &address, const QString &text)
{
    if (!address.isEmpty() && !isWebLink(address)) {
        escaped(text);
        return;
    }
    *this << u"<a href=\"";
    // Escaping turns a double quote in the address into a reference, so the address cannot end the
    // href attribute early.
    escaped(address) << u"\">";
    escaped(text) << u"</a>";
}

void Page::creator(const MatchedSource &source)
{
    // Without a profile address the name is still shown, only not as a link.
    if (const auto profile = creatorURL(source)) {
        *this << u"<a class=\"creator-link\" href=\"";
        escaped(*profile) << u"\">";
        escaped(source.displayName) << u"</a>";
    } else {
        escaped(source.displayName);
    }
}

// Both arguments go in unescaped, so callers pass fixed words and never text from a source.
void Page::badge(QStringView kind, QStringView label)
{
    *this << u"<span class=\"badge badge-" << kind << u"\">" << label << u"</span>";
}

// Returns text that is already escaped, because the note it goes into is written raw. Missing and
// empty values are skipped: year "2021" with no creator and studio "Studio A" gives "2021, Studio
// A".
QString footageDetails(const OriginalSource &record)
{
    QStringList parts;
    for (const auto *value : {&record.year, &record.creator, &record.studio}) {
        if (*value && !(*value)->isEmpty())
            parts.append(htmlEscaped(**value));
    }
    return parts.join(QStringLiteral(", "));
}

// Chooses the badge and its note from how the source was identified; for filename, tag and sidecar
// matches, a record of original footage changes "registered" to "original".
void Page::mainBadge(const MatchedSource &source)
{
    // True only when a record exists, which is what allows the sidecar case below to dereference
    // it without a further test.
    const bool original = source.originalSource
                       && source.originalSource->sourceType == SourceCategory::OriginalFootage;
    // Writes its text raw, so whatever is passed must be fixed wording or the escaped result of
    // footageDetails.
    const auto note = [this](QStringView text) { *this << u" <span class=\"badge-note\">" << text << u"</span>"; };
    const auto earlierName = [this, &source] {
        if (source.originalFilename) {
            *this << u" — was <em>";
            escaped(*source.originalFilename) << u"</em>";
        }
    };
    // There is no default case, so a compiler that checks switches over enums can point here when
    // a new identification method is added; until it is handled, such a source gets no badge.
    switch (source.identifiedBy) {
    case IdentificationMethod::Filename:
    case IdentificationMethod::FileTag:
        if (original) {
            badge(u"original", u"original");
            note(u"your own footage");
        } else {
            badge(u"registered", u"registered");
            // Both methods share the badge, so the note is what tells them apart.
            note(source.identifiedBy == IdentificationMethod::Filename ? u"identified by filename"
                                                                        : u"identified by embedded tag");
        }
        return;
    case IdentificationMethod::Stock:
        badge(u"stock", u"stock");
        return;
    case IdentificationMethod::Sidecar:
        if (original) {
            badge(u"original", u"original");
            const QString details = footageDetails(*source.originalSource);
            note(details.isEmpty() ? QStringLiteral("your own footage")
                                   : QStringLiteral("your own footage — ") + details);
        } else {
            badge(u"registered", u"registered");
            note(u"identified by original source tag");
        }
        return;
    // The note is opened and closed by hand here instead of through note(), because the earlier
    // file name has to be escaped in the middle of it. With an earlier name "a.mov" a rescued
    // source reads: matched by base filename — was a.mov. please verify.
    case IdentificationMethod::Rescued:
    case IdentificationMethod::VisualMatch: {
        const bool rescued = source.identifiedBy == IdentificationMethod::Rescued;
        if (rescued)
            badge(u"rescued", u"rescued *");
        else
            badge(u"visual", u"visual match ~");
        *this << u" <span class=\"badge-note\">"
              << (rescued ? u"matched by base filename" : u"identified by perceptual hash");
        earlierName();
        *this << u". please verify.</span>";
        return;
    }
    }
}

// Lists each use with its length, then the sum. The block is always in the markup when there are
// uses; the page's toggle only switches a class on the table.
void Page::timecodes(const MatchedSource &source)
{
    if (source.timelineAppearances.isEmpty())
        return;
    qint64 totalFrames = 0;
    *this << u"<div class=\"timecodes\">";
    for (const FrameRange &range : source.timelineAppearances) {
        // The end frame is not counted: a range from 48 to 120 is 72 frames long.
        const qint64 length = range.second - range.first;
        // Summed in frames and converted to seconds once at the end, so the rounding of the single
        // lengths does not add up in the total. Ranges that overlap are counted in full each time.
        totalFrames += length;
        *this << framesToTC(range.first, m_rate) << u" - " << framesToTC(range.second, m_rate) << u" ("
              << oneDecimal(m_rate.seconds(length)) << u"s)<br>";
    }
    *this << u"<span class=\"tc-total\">total: " << totalTimeText(m_rate.seconds(totalFrames))
          << u"</span></div>";
}

// Fills the "Uses" and "First at" columns. A source without uses shows 0 and an empty cell, so the
// row keeps its number of columns.
void Page::usesCells(const MatchedSource &source)
{
    *this << u"<td class=\"center\">";
    number(source.timelineAppearances.size()) << u"</td><td class=\"mono\">";
    // Takes the first entry of the list, not the smallest start, so the column depends on the uses
    // being in timeline order.
    if (!source.timelineAppearances.isEmpty())
        *this << framesToTC(source.timelineAppearances.first().first, m_rate);
    *this << u"</td>";
}

// Writes the seven cells that the table head names: number, picture, title, address, the two from
// usesCells, and the copy button. A cell added here must also be added to the head, to the audio
// and stock rows and to the colspan in sectionRow.
void Page::mainRow(const MatchedSource &source, qsizetype i)
{
    rowStart(i);
    *this << u"<td class=\"num\">";
    number(i + 1) << u"</td><td class=\"thumb-cell\">"
                  << thumbnailCellHTML(source, m_state, m_env, m_imageHost) << u"</td><td><div class=\"source-title\">";
    // Both branches leave the "source-sub" div open, and the shared markup after them closes it.
    // With a record the title is its attribution and the creator follows after "via"; without one,
    // the title is the display name and the full title.
    if (source.originalSource) {
        escaped(m_state.attribution(*source.originalSource)) << u"</div><div class=\"source-sub\">via ";
        creator(source);
        const OriginalSource &record = *source.originalSource;
        // Each detail is escaped as it is added, because the joined line is written raw; an empty
        // list leaves out the line altogether.
        QStringList details;
        if (record.director && !record.director->isEmpty())
            details.append(QStringLiteral("dir. ") + htmlEscaped(*record.director));
        if (record.developer && !record.developer->isEmpty())
            details.append(QStringLiteral("by ") + htmlEscaped(*record.developer));
        if (record.platform && !record.platform->isEmpty())
            details.append(htmlEscaped(*record.platform));
        if (record.outlet && !record.outlet->isEmpty())
            details.append(htmlEscaped(*record.outlet));
        if (!details.isEmpty())
            *this << u"<br><span style=\"font-size:10px;color:#999\">" << details.join(QStringLiteral(" · "))
                  << u"</span>";
    } else {
        escaped(source.displayName) << u" - ";
        escaped(source.fullTitle) << u"</div><div class=\"source-sub\">";
        creator(source);
    }
    *this << u"</div><div class=\"source-meta\">";
    mainBadge(source);
    *this << u"</div>";
    // Written inside the title cell, before it is closed, so the uses appear under the badge and
    // not in a column of their own.
    timecodes(source);
    *this << u"</td><td>";
    // The link leads to the full address, while its text is the form shortened for citations.
    link(source.sourceURL, cleanURLForCitation(source.sourceURL));
    *this << u"</td>";
    usesCells(source);
    *this << u"<td class=\"center\"><button class=\"copy-btn\" data-url=\"";
    // The copy script reads these three attributes and builds two lines: the address, then
    // creator, " - " and title. Their names must match the ones in the script.
    escaped(source.sourceURL) << u"\" data-creator=\"";
    escaped(source.displayName) << u"\" data-title=\"";
    escaped(source.fullTitle) << u"\">copy</button></td></tr>\n";
}

// Audio and stock rows: no number, a lettered placeholder for a picture, the badge of their kind
// and no copy button; only the link cell differs.
void Page::unnumberedRowHead(const MatchedSource &source, qsizetype i, QStringView letter, QStringView kind)
{
    // Stops with the title cell and the "source-meta" div still open, so a caller can add a note
    // after the badge before closing the div.
    rowStart(i);
    *this << u"<td class=\"num\"></td><td class=\"thumb-cell\"><div class=\"thumb-placeholder\">" << letter
          << u"</div></td><td><div class=\"source-title\">";
    escaped(source.displayName) << u" - ";
    escaped(source.fullTitle) << u"</div><div class=\"source-meta\">";
    // One word serves as both the style class and the visible label.
    badge(kind, kind);
}

// Closes the address cell the caller opened, then adds the use cells and an empty one where a main
// row has its copy button.
void Page::unnumberedRowTail(const MatchedSource &source)
{
    *this << u"</td>";
    usesCells(source);
    *this << u"<td></td></tr>\n";
}

void Page::audioRow(const MatchedSource &source, qsizetype i)
{
    unnumberedRowHead(source, i, u"A", u"audio");
    *this << u"</div>";
    timecodes(source);
    *this << u"</td><td>";
    link(source.sourceURL, cleanURLForCitation(source.sourceURL));
    unnumberedRowTail(source);
}

void Page::stockRow(const MatchedSource &source, qsizetype i)
{
    unnumberedRowHead(source, i, u"S", u"stock");
    *this << u" <span class=\"badge-note\">detected by filename pattern. verify accuracy and licensing.</span></div>";
    timecodes(source);
    *this << u"</td><td>";
    // Unlike an audio row, a stock row without an address leaves the cell blank, since link()
    // would write an empty link. The address is shown in full, not shortened.
    if (!source.sourceURL.isEmpty())
        link(source.sourceURL, source.sourceURL);
    unnumberedRowTail(source);
}

// Spans all seven columns of the table. The label is written raw, so it must be fixed wording.
void Page::sectionRow(QStringView label)
{
    *this << u"<tr class=\"stock-header\"><td colspan=\"7\" class=\"stock-label\">" << label << u"</td></tr>\n";
}

void Page::unidentified()
{
    const AnalysisResult &result = m_state.result;
    // With no unidentified files the whole section is left out, and with it the note on
    // unavailable volumes.
    if (result.unidentifiedFiles.isEmpty())
        return;
    *this << u"<div class=\"section unidentified\">\n<h2>Unidentified Clips (";
    number(result.unidentifiedFiles.size())
        << u")</h2>\n<p>These files appear in your timeline but aren't in your Corvantis history. "
           u"Some may be stock footage or other licensed material not yet identified.</p>\n";
    if (!result.disconnectedVolumes.isEmpty()) {
        *this << u"<p style=\"font-size:12px;color:#cc9933;margin-bottom:8px\">Note: some files are on "
                 u"unavailable volumes (";
        // A volume's name is whatever its owner typed: as text, never as markup.
        for (qsizetype n = 0; n < result.disconnectedVolumes.size(); ++n) {
            if (n > 0)
                *this << u", ";
            escaped(result.disconnectedVolumes.at(n));
        }
        *this << u"). Plug in and re-run for better results.</p>\n";
    }
    for (const FileGroup &group : groupFilesByType(result.unidentifiedFiles)) {
        *this << u"<div class=\"unid-group\"><h3>" << group.category << u" (";
        number(group.files.size()) << u")</h3><ul>";
        for (const QString &name : group.files) {
            *this << u"<li>";
            escaped(name) << u"</li>";
        }
        *this << u"</ul></div>\n";
    }
    *this << u"</div>\n";
}

// The same span as Page::badge, but returned as a string with a space after it, so it can stand
// inside the chain that writes the legend.
QString legendBadge(QStringView kind, QStringView label)
{
    QString badge = QStringLiteral("<span class=\"badge badge-");
    badge += kind;
    badge += QStringLiteral("\">");
    badge += label;
    badge += QStringLiteral("</span> ");
    return badge;
}

} // namespace

QString htmlReport(const ReportState &state, const ReportEnv &env)
{
    const AnalysisResult &result = state.result;
    // Counts the uses of the main sources only; the sum feeds the size estimate below and is not
    // shown on the page.
    const qsizetype appearances = std::accumulate(
        result.sources.cbegin(), result.sources.cend(), qsizetype(0),
        [](qsizetype sum, const MatchedSource &source) { return sum + source.timelineAppearances.size(); });
    const QString &styleSheet = htmlReportStyleSheet();
    // Room for the style sheet, 8192 characters of fixed text, 1400 per row and 60 per use or
    // unidentified file. Ten main sources with 30 uses and 5 unidentified files come to 8192 +
    // 14000 + 2100 = 24292 characters on top of the style sheet.
    Page page(state, env,
              styleSheet.size() + 8192
                  + 1400 * (result.sources.size() + result.audioSources.size() + result.stockSources.size())
                  + 60 * (appearances + result.unidentifiedFiles.size()));

    page << u"<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"UTF-8\">\n"
            u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n<title>";
    // The project name comes from outside and is escaped in both places, the title and the
    // heading; the style sheet is the program's own resource and goes in as it is.
    page.escaped(result.projectName) << u" — Source Report</title>\n<style>\n" << styleSheet
                                      << u"</style>\n</head>\n<body>\n<div class=\"container\">\n"
                                         u"<div class=\"header\">\n<h1>";
    page.escaped(result.projectName) << u"</h1>\n<div class=\"meta\"><span>timeline: ";
    page.escaped(result.timelineName) << u"</span><span>";
    page.number(result.sources.size())
        << (result.sources.size() == 1 ? u" source identified</span>" : u" sources identified</span>");
    // Audio and stock counts appear only when there are some, while the source count is shown even
    // when it is 0.
    if (!result.audioSources.isEmpty()) {
        page << u"<span>";
        page.number(result.audioSources.size()) << u" audio</span>";
    }
    if (!result.stockSources.isEmpty()) {
        page << u"<span>";
        page.number(result.stockSources.size()) << u" stock</span>";
    }
    page << u"<span>";
    // The button's id and the function it calls are looked up by name in the page script, so they
    // can only be renamed together.
    page.number(result.totalFiles)
        << u" total files</span></div>\n<button class=\"tc-toggle\" id=\"tcToggle\" onclick=\"toggleTimecodes()\">"
           u"show timecodes</button>\n</div>\n<table>\n<thead><tr><th>#</th><th></th><th>Source</th><th>URL</th>"
           u"<th>Uses</th><th>First at</th><th></th></tr></thead>\n<tbody>\n";
    // The index gives both the row number and the stripe; audio and stock rows below count from 0
    // again, so each section starts with the same stripe.
    for (qsizetype i = 0; i < result.sources.size(); ++i)
        page.mainRow(result.sources.at(i), i);
    if (!result.audioSources.isEmpty()) {
        page.sectionRow(u"Audio Sources");
        for (qsizetype i = 0; i < result.audioSources.size(); ++i)
            page.audioRow(result.audioSources.at(i), i);
    }
    if (!result.stockSources.isEmpty()) {
        page.sectionRow(u"Stock Footage");
        for (qsizetype i = 0; i < result.stockSources.size(); ++i)
            page.stockRow(result.stockSources.at(i), i);
    }
    page << u"</tbody>\n</table>\n";
    page.unidentified();
    // These badges repeat the classes and labels that mainBadge writes; a badge changed there has
    // to be changed here too, or the key no longer matches the rows.
    page << u"<div class=\"legend\">\n"
         << legendBadge(u"registered", u"registered")
         << u"source is logged in the Corvantis database, identified by filename or embedded source tag<br>\n"
         << legendBadge(u"original", u"original") << u"original footage shot by you or your team<br>\n"
         << legendBadge(u"rescued", u"rescued *")
         << u"matched by base filename — file may have been renamed or transcoded. verify before publishing.<br>\n"
         << legendBadge(u"visual", u"visual match ~")
         << u"identified by perceptual hash — file may have been re-encoded or color graded. verify before "
            u"publishing.<br>\n"
         << legendBadge(u"stock", u"stock")
         << u"detected as stock footage based on filename pattern. verify accuracy and licensing before "
            u"publishing.\n</div>\n";
    // A fixed locale keeps the date's digits and form the same on every machine. The clock is
    // called without a test, unlike the demo picture provider, so the environment must supply one.
    const QString generated = QLocale(QStringLiteral("en_US_POSIX")).toString(env.clock(), QStringLiteral("yyyy-MM-dd HH:mm"));
    const QUrl maker(env.makerAddress);
    page << u"<div class=\"footer\">generated by Corvantis on " << generated << u"<br><a href=\"";
    page.escaped(env.makerAddress) << u"\">";
    // Without its scheme the address still begins with two slashes, which mid(2) cuts off for
    // display. An address that is invalid or has no host is shown as given.
    page.escaped(maker.isValid() && !maker.host().isEmpty()
                     ? maker.toString(QUrl::RemoveScheme).mid(2)
                     : env.makerAddress)
        << u"</a></div>\n</div>\n" << pageScript << u"</body>\n</html>\n";
    // The move is required by text(), which hands over the buffer without copying it; the page
    // must not be used after this.
    return std::move(page).text();
}

} // namespace ProjectAnalysis
