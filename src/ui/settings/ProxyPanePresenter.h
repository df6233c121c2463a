#pragma once

#include "core/history/ProxyQueueManager.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Defaults;

// The Proxies tab's state and actions: the format of each of the three tiers (the settings
// proxyPreset1 to proxyPreset3), and the count, size, reveal and removal of the proxy folder.
// The walk of the folder runs on a worker thread; its result is applied on the GUI thread unless
// a newer walk or a removal came after it. GUI thread; owned by its view.
class ProxyPanePresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProxyPanePresenter)

public:
    // libraryFolder gives the library folder in force each time it is asked.
    ProxyPanePresenter(Defaults &defaults, std::function<QString()> libraryFolder, QObject *parent = nullptr);

    static constexpr int presetCount = 3;
    // "draft", "standard", "high": the tier of each preset, 0-based.
    static QString presetName(int index);
    // The line shown beside a picker that holds the format.
    static QString formatLine(ProxyQueueManager::Format format);

    // What the preset key holds, as stored (it may be no format at all).
    QString preset(int index) const;
    void setPreset(int index, const QString &format);
    // The format the key names; a text that names none reads as the tier's own default, which
    // is what the proxy maker makes.
    ProxyQueueManager::Format effectiveFormat(int index) const;
    QString presetLine(int index) const { return formatLine(effectiveFormat(index)); }
    void resetPresets();

    // <library>/_proxies.
    QString proxyFolder() const;
    // Counts the regular, non-hidden files below the proxy folder, off the GUI thread.
    void refreshProxyStats();
    qint64 proxyFileCount() const { return m_fileCount; }
    qint64 proxyDiskBytes() const { return m_diskBytes; }
    QString proxySizeString() const { return sizeString(m_diskBytes); }
    static QString sizeString(qint64 bytes);
    // "no proxy files", or "3 files — 42 MB".
    QString countLine() const;
    QString deleteTitle() const;
    QString deleteMessage() const;

    // Creates the proxy folder when missing, then opens it in the file manager.
    void reveal();
    // Removes the proxy folder with everything in it; the counts read 0 whatever happened.
    void deleteAllProxies();

    // What opens a folder (the file manager by default); it calls `notShown` when nothing could
    // show it. Tests replace it.
    using FolderOpener = std::function<void(const QString &folder, std::function<void()> notShown)>;
    void setFolderOpener(FolderOpener opener) { m_openFolder = std::move(opener); }

Q_SIGNALS:
    void changed();
    // Nothing could show the proxy folder: the view says so and names it.
    void folderNotShown(const QString &folder);

private:
    Defaults &m_defaults;
    std::function<QString()> m_libraryFolder;
    FolderOpener m_openFolder;
    qint64 m_fileCount = 0;
    qint64 m_diskBytes = 0;
    // Counts walks and removals, so that a walk's answer knows whether it is still news.
    quint64 m_generation = 0;
};
