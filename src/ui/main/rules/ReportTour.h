#pragma once

#include "core/report/ReportChoices.h"

#include <QString>
#include <QStringList>

#include <optional>

// The source report screen's stop of the guided tour, as rules without widgets: what its banner
// shows and what each of its buttons does, from the tour's shared keys alone. The screen's model
// applies a move; the banner only shows it.

// The banner over the results: absent outside the demo report or off the report stop; at step
// 10 (the settings window's stop) the preferences variant.
struct ReportTourBanner
{
    bool shown = false;
    bool preferences = false; // "i've installed it!", "i'll do it later" and "restart tour"
    bool showPrev = false;
    QStringList paragraphs;   // "**" marks a bold run

    friend bool operator==(const ReportTourBanner &, const ReportTourBanner &) = default;
};

ReportTourBanner reportTourBanner(bool fromDemo, qint64 step, qint64 reportStep);

// The paragraphs of a report step, stacked 4 points apart; none for steps without text.
QStringList reportStepText(qint64 reportStep);

enum class ReportTourButton { Next, Prev, Skip, Restart, Installed, Later };

// What a button does. The order of application is fixed: the format and the caption sheet, then
// the keys, and only then what may end the screen (the tab switch, the close), because the
// screen is deleted once the window has followed.
struct ReportTourMove
{
    std::optional<ProjectAnalysis::ReportFormat> format;
    bool openCaptionMockup = false;
    std::optional<qint64> reportStep;  // stored as the report step
    bool switchToHistoryTab = false;
    bool showSkipHint = false;         // then the tour ends as by finish
    bool restart = false;              // the three step keys to 0, the demo rows out, the window stays
    bool finish = false;               // the tour's end for every window, then the window closes

    friend bool operator==(const ReportTourMove &, const ReportTourMove &) = default;
};

// The move of a button at a report step; nothing for a button the banner does not show there.
ReportTourMove reportTourMove(qint64 reportStep, ReportTourButton button);

// A tour text with its bold runs as rich text; everything else is shown as written.
QString tourRichText(const QString &text);
