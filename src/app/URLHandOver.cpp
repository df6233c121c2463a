/*
 * Turns a delivered text into an outcome and acts on it. parseIncomingURL() cuts the raw string
 * itself and uses QUrl only to judge validity and to decode, and each check that fails ends the
 * parsing at once. handleIncomingURL() then picks a window, fronts it and, for a usable address,
 * posts it.
 */
#include "app/URLHandOver.h"

#include "core/base/AppBus.h"
#include "ui/shell/WindowSlot.h"

#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace {

// The host of "//authority..." as written: without user information and port.
QString rawHost(const QString &afterScheme)
{
    if (!afterScheme.startsWith(QLatin1String("//")))
        return {};
    QString authority = afterScheme.mid(2);
    static const QRegularExpression authorityEnd(QStringLiteral("[/?#]"));
    const qsizetype end = authority.indexOf(authorityEnd);
    if (end >= 0)
        authority.truncate(end);
    // "me@download:80" becomes "download:80" here and "download" below. Without an "@", -1 + 1 = 0
    // keeps the whole authority.
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
    // A colon before the closing bracket is part of an IPv6 address: "[::1]:80" loses its port,
    // "[::1]" stays whole.
    if (colon >= 0 && colon > authority.lastIndexOf(QLatin1Char(']')))
        authority.truncate(colon);
    return authority;
}

// The raw query: from the first "?" to the fragment; null when there is none.
QString rawQuery(const QString &raw)
{
    // The fragment goes first, so that a "?" behind the "#" is not taken for the start of a query.
    const qsizetype fragment = raw.indexOf(QLatin1Char('#'));
    const QString beforeFragment = fragment >= 0 ? raw.left(fragment) : raw;
    const qsizetype mark = beforeFragment.indexOf(QLatin1Char('?'));
    return mark >= 0 ? beforeFragment.mid(mark + 1) : QString();
}

QString decode(const QString &component)
{
    // A "+" stays a plus; only percent sequences are decoded.
    return QUrl::fromPercentEncoding(component.toUtf8());
}

// Invisible characters that reorder or hide what the address field shows: control characters,
// the bidirectional marks, embeddings, overrides and isolates, and the zero-width characters.
bool holdsInvisibleCharacters(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return c.category() == QChar::Other_Control || u == 0x061C || u == 0x180E
            || (u >= 0x200B && u <= 0x200F)
            || (u >= 0x202A && u <= 0x202E) || (u >= 0x2060 && u <= 0x2064)
            || (u >= 0x2066 && u <= 0x2069) || u == 0xFEFF;
    });
}

bool isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // QUrl gives the scheme in lower case, so a page address starting with "HTTP:" passes too.
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace

IncomingURL parseIncomingURL(const QString &raw)
{
    const qsizetype colon = raw.indexOf(QLatin1Char(':'));
    // Covers a text without a colon (-1) and one that starts with it (0).
    if (colon <= 0 || raw.left(colon) != QLatin1String("corvantis"))
        return {};
    const IncomingURL frontOnly{IncomingURLOutcome::FrontOnly, {}};
    // Refused whole: a cut address would be another address.
    if (raw.toUtf8().size() > maxIncomingURLBytes)
        return frontOnly;

    const QString host = rawHost(raw.mid(colon + 1));
    if (host != QLatin1String("download") && host != QLatin1String("add"))
        return frontOnly;
    if (!QUrl(raw, QUrl::StrictMode).isValid())
        return frontOnly;
    const QString query = rawQuery(raw);
    if (query.isEmpty())
        return frontOnly;

    // Split before decoding, so an "&" within the page address must arrive as %26: "url=X&y=2"
    // yields only "X".
    for (const QString &item : query.split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        // Without "=", left(-1) returns the whole item, so a bare "url" matches and is then
        // refused for its empty address.
        if (decode(item.left(equals)) != QLatin1String("url"))
            continue;
        // Only the first "url" item counts, even when it is empty and a later one is not.
        const QString address = equals >= 0 ? decode(item.mid(equals + 1)) : QString();
        // Checked after decoding, so characters that arrived percent-encoded are seen as well.
        if (address.isEmpty() || holdsInvisibleCharacters(address) || !isWebAddress(address))
            return frontOnly;
        return {IncomingURLOutcome::OpenAddress, address};
    }
    return frontOnly;
}

int windowToFront(const QList<WindowCandidate> &windows)
{
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const QString title = windows[i].title.toLower();
        if (windows[i].visible && !title.contains(QLatin1String("history"))
            && !title.contains(QLatin1String("stats")))
            return int(i);
    }
    // With no suitable window the first one is taken, even if it is hidden or a history window.
    return windows.isEmpty() ? -1 : 0;
}

void handleIncomingURL(const QString &raw)
{
    const IncomingURL incoming = parseIncomingURL(raw);
    if (incoming.outcome == IncomingURLOutcome::Ignored)
        return;

    const QList<QWidget *> windows = applicationWindows();
    QList<WindowCandidate> candidates;
    // Same order as `windows`, so the index found among the candidates fits both lists.
    for (const QWidget *window : windows)
        candidates.append({window->windowTitle(), window->isVisible()});
    if (const int index = windowToFront(candidates); index >= 0)
        frontWindow(windows[index]);

    // Posted even when there was no window to front.
    if (incoming.outcome == IncomingURLOutcome::OpenAddress)
        AppBus::shared().postOpenURL(incoming.address);
}
