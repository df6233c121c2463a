#pragma once

#include "core/media/LibraryIntegritySummary.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class Defaults;
class Library;
class WindowNavigator;

// A made-up download failure: the engine's error text for the page address whose download failed.
struct DebugSample
{
    QString label;
    QString raw;
    QString url;
};

// What one integrity banner preview shows, worked out from its summary.
struct DebugBannerPreview
{
    QString symbol;         // "checkmark.circle" or "checklist.unchecked"
    QString title;          // "library integrity: ok" or "library integrity: N issue(s)"
    QStringList furtherTexts;
    bool ok = true;         // green when true, orange otherwise
};

// The debug panel's state and actions without widgets: which samples this panel switched on,
// whether it sent the history filter, and the buttons' effects on the failed-download store, the
// app bus, the other windows and the guided tour's keys. Lives as long as its panel view (a rebuilt panel starts
// fresh). GUI thread; owned by the view.
class DebugPanelPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebugPanelPresenter)

public:
    // settings: where the tour keys the panel shows and sets are kept.
    // navigator: how the panel opens help and the history window, and moves the history window.
    DebugPanelPresenter(Defaults &settings, Library &library, WindowNavigator &navigator, QObject *parent = nullptr);

    static const QList<DebugSample> &samples();
    // The anchors the classifier gives the samples, without repeats, sorted ascending.
    static QStringList anchors();
    // The five integrity summaries the preview draws, with their captions.
    static QList<QPair<QString, LibraryIntegritySummary>> bannerSummaries();
    static DebugBannerPreview fakeBanner(const LibraryIntegritySummary &summary);
    static const QStringList &filterVideoIds();

    const QSet<QString> &activeURLs() const { return m_activeURLs; }
    bool isActive(const DebugSample &sample) const { return m_activeURLs.contains(sample.url); }
    bool filterActive() const { return m_filterActive; }

    void trigger(const DebugSample &sample);
    void off(const DebugSample &sample);
    void triggerAll();
    void clearAll();
    void openAnchor(const QString &anchor);

    void triggerFilter();

    // "0 (entry card)" resets all three keys; the others write one.
    void resetTour();
    void setStep(qint64 step);
    void setMainStep(qint64 step);
    void setReportStep(qint64 step);
    // "step: 1  mainStep: 4  reportStep: 0", read from the defaults each time.
    QString valuesLine() const;

    void reloadHistory();
    void removeDemoData();
    bool triggerFullDemo();

Q_SIGNALS:
    void activeChanged();
    void filterActiveChanged();
    // One of the three tour keys was written, here or anywhere else.
    void tourValuesChanged();

private:
    void inject(const DebugSample &sample);
    void retract(const DebugSample &sample);

    Defaults &m_settings;
    Library &m_library;
    WindowNavigator &m_navigator;
    QSet<QString> m_activeURLs;
    bool m_filterActive = false;
};
