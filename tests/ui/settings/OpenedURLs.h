#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Catches what the application asks the desktop to open for one URL scheme, in place of the
// user's browser or file manager, for as long as it lives.
class OpenedURLs : public QObject
{
    Q_OBJECT

public:
    explicit OpenedURLs(const QString &scheme = QStringLiteral("file"))
        : m_scheme(scheme)
    {
        QDesktopServices::setUrlHandler(m_scheme, this, "open");
    }
    ~OpenedURLs() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }

private:
    QString m_scheme;
};
