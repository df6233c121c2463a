#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The texts of the help page's privacy section and of the privacy details sheet. They say only
// what is true of this build: the paths where this desktop keeps the files, the tag that is
// written, and the hosts of the endpoint table (so a test server or a changed table shows as
// such). The application's own update check is named only where the application has an updater.
// Plain functions; any thread.
namespace PrivacyTexts {

// One thing the application keeps on the user's machine.
struct LocalItem
{
    QString label;
    QString path;
    QString detail;
    bool operator==(const LocalItem &) const = default;
};

// One outbound connection a firewall will see, and why it is made.
struct Connection
{
    QString endpoint;
    QString purpose;
    bool operator==(const Connection &) const = default;
};

// --- The section on the help page -----------------------------------------------------------

QString introParagraph();
QString connectsLine();
// The bullets before the update check's, each beginning "• ".
QStringList bullets();
// The last bullet, followed by its "turn off in Settings" link; shown only with an updater.
QString updateBullet();
inline const QString settingsLink = QStringLiteral("turn off in Settings");
inline const QString detailsLink = QStringLiteral("more details");

// --- The details sheet ----------------------------------------------------------------------

inline const QString sheetTitle = QStringLiteral("privacy details");
inline const QString localHeading = QStringLiteral("what stays on your machine");
inline const QString embeddedHeading = QStringLiteral("what gets embedded in your files");
inline const QString connectionsHeading = QStringLiteral("outbound connections");

QList<LocalItem> localItems();
QString embedIntro();
QString tagPattern();
QString tagNote();
QString firewallLine();
QList<Connection> connections(bool hasAppUpdater);

} // namespace PrivacyTexts
