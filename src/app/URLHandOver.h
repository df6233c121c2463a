#pragma once

#include <QList>
#include <QString>

// Addresses sent through the corvantis URL scheme ("corvantis://download?url=<page address>"),
// by the browser bookmarklet or by a second copy of the application.

enum class IncomingURLOutcome {
    Ignored,     // not our scheme: nothing happens at all
    FrontOnly,   // our scheme but no usable page address: the application comes forward only
    OpenAddress, // the application comes forward and the address goes to the address field
};

struct IncomingURL
{
    IncomingURLOutcome outcome = IncomingURLOutcome::Ignored;
    QString address; // the decoded page address, for OpenAddress
};

// The longest text a hand-over carries, in UTF-8 bytes: 64 KiB with the line feed that ends it.
inline constexpr qsizetype maxIncomingURLBytes = 64 * 1024 - 1;

// Reads the raw text as delivered. The scheme ("corvantis") and host ("download" or "add") are
// compared exactly, letter case included, before anything normalises them; the first query item
// named "url" must hold an http or https address. A longer text than maxIncomingURLBytes, and an
// address holding control, bidirectional or zero-width format characters, only bring the
// application forward.
IncomingURL parseIncomingURL(const QString &raw);

struct WindowCandidate
{
    QString title;
    bool visible = false;
};

// Which of the application's windows (in list order) an incoming address brings forward: the
// first visible one whose title names neither history nor stats, else the first one; -1 for none.
int windowToFront(const QList<WindowCandidate> &windows);

// Brings the application forward as parseIncomingURL says and posts the address on the app bus.
void handleIncomingURL(const QString &raw);
