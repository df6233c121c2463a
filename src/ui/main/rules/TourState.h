#pragma once

#include <QString>

// Where the guided tour stands, read from its shared keys and the main window's adoption page.
// The tour runs across the main window, the history and reports window and the settings window;
// the keys are its whole state, so every window reads the same values.
enum class TourStop {
    Card,     // the welcome card over the main window
    Main,     // a main-window stop; page 0, 1 or 2
    History,  // the history and reports window's first stops
    Report,   // the source report of the demo, then the last history stop
    Adopt,    // adopting outside footage, in the main window; page 0, 1 or 2
    Labels,   // project labels, in the main window
    Settings, // the last stop, in the settings window
    Done,     // finished, skipped, or keys outside the tour's values
};

struct TourPosition
{
    TourStop stop = TourStop::Done;
    int page = 0;       // the main window's page of a Main or Adopt stop
    bool showPrev = false;

    friend bool operator==(const TourPosition &, const TourPosition &) = default;
};

TourPosition tourPosition(qint64 step, qint64 mainStep, qint64 reportStep, int adoptPage);

// What a tour banner of the main window says. Texts are Markdown: "**" marks bold.
struct TourBannerText
{
    QString text;
    QString note; // a smaller second line under the text, or empty

    friend bool operator==(const TourBannerText &, const TourBannerText &) = default;
};

// The banner of any position on a stop; empty texts for the card and done.
TourBannerText tourBannerText(const TourPosition &position);
