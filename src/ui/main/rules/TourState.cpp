/*
 * Two pure functions: tourPosition reduces the tour's keys to a stop, a page and whether there is
 * a way back, and tourBannerText picks the words for that position. The value of step decides
 * which other key counts: mainStep at 1, reportStep at 2, and adoptPage only when reportStep is 8.
 * A step or reportStep outside the known values ends at Done, which has no text.
 */
#include "ui/main/rules/TourState.h"

TourPosition tourPosition(qint64 step, qint64 mainStep, qint64 reportStep, int adoptPage)
{
    switch (step) {
    case 0:
        return {TourStop::Card, 0, false};
    case 1:
        // The main window has pages for 0 to 2; 3 and anything higher means the tour has moved on
        // to the history window.
        if (mainStep >= 3)
            return {TourStop::History, 0, true};
        // A value below 0 reads as the last main stop, with no way back from it.
        return {TourStop::Main, mainStep == 0 || mainStep == 1 ? int(mainStep) : 2, mainStep > 0};
    case 2:
        // These eight values are one stop for the main window, so its text stays the same while
        // the report screen's own banner pages through them. reportTourMove switches to the
        // history tab on entering 7.
        if (reportStep >= 0 && reportStep <= 7)
            return {TourStop::Report, 0, true};
        // The page is clamped to 0 to 2: -1 gives 0 and 5 gives 2.
        if (reportStep == 8)
            return {TourStop::Adopt, adoptPage <= 0 ? 0 : adoptPage == 1 ? 1 : 2, true};
        if (reportStep == 9)
            return {TourStop::Labels, 0, true};
        if (reportStep == 10)
            return {TourStop::Settings, 0, true};
        // For example -1 or 11: the default position is Done, page 0, without a way back.
        return {};
    default:
        return {};
    }
}

TourBannerText tourBannerText(const TourPosition &position)
{
    switch (position.stop) {
    case TourStop::Main:
        switch (position.page) {
        case 0:
            return {QStringLiteral("this is the main page. you can paste any URL here: YouTube, TikTok, "
                                   "Instagram, SoundCloud, hundreds more."),
                    {}};
        case 1:
            return {QStringLiteral("try clicking the blue **“video”** option to choose video or audio. "
                                   "you can also change the quality."),
                    {}};
        // tourPosition yields only pages 0 to 2, so this is page 2; any other number would get the
        // same text.
        default:
            return {QStringLiteral("Corvantis tracks the source of everything. let's see..."), {}};
        }
    case TourStop::Adopt:
        switch (position.page) {
        case 0:
            return {QStringLiteral("got footage you didn't download through Corvantis? no problem. drag any "
                                   "audio or video file onto this window, and Corvantis will log it in your "
                                   "library."),
                    {}};
        case 1:
            return {QStringLiteral("you can also add information. in this case we dragged in a Getty clip, "
                                   "and it auto-detected all the details."),
                    {}};
        // The only text with a note, telling the user that entries made at this stop are not kept.
        default:
            return {QStringLiteral("you can also tag music or movies, with smart search. give it a try: click "
                                   "the glowing button!"),
                    QStringLiteral("anything you enter here won’t be saved.")};
        }
    case TourStop::Labels:
        return {QStringLiteral("you can label clips by project — just click the label column in the history "
                               "view. useful when you're juggling multiple jobs."),
                {}};
    // The stops of the other windows: the main window keeps a way on and a way out there too, so
    // the tour can go on after a restart in the middle of it, with the other window closed.
    case TourStop::History:
        return {QStringLiteral("the **history & reports** window lists everything in your library, with "
                               "the source of every file. have a look, then come back and press next."),
                {}};
    case TourStop::Report:
        return {QStringLiteral("drop an exported timeline on the **history & reports** window and "
                               "Corvantis finds the source of every clip in it: reports, citations and "
                               "credits."),
                {}};
    case TourStop::Settings:
        return {QStringLiteral("last stop: the **settings** window holds your library folder, the "
                               "bookmarklet and the attribution formats. press next to finish the tour."),
                {}};
    // Card and Done come here. TourBanner hides itself on an empty text, so it needs no list of
    // stops without a banner.
    default:
        return {};
    }
}
