/*
 * Pure functions turn the tour's step numbers into the banner's content and into a description of
 * what a button does. Nothing is stored here: reportTourBanner takes its paragraphs from
 * reportStepText, and reportTourMove returns a move that the caller has to apply. Next and Prev
 * also name a report format where the step they land on talks about another view, so text and
 * report stay in agreement. tourRichText turns the "**" marks of those texts into HTML.
 */
#include "ui/main/rules/ReportTour.h"

#include <QRegularExpression>

using ProjectAnalysis::ReportFormat;

namespace {

// Has to stay the value that tourPosition reads as the settings stop. Steps 7 to 9 have no text in
// reportStepText.
constexpr qint64 preferencesStep = 10;

} // namespace

QStringList reportStepText(qint64 reportStep)
{
    switch (reportStep) {
    case 0:
        return {QStringLiteral("**now let's look at source reports.** first let's look at the 'map' view. this is a "
                               "visualization of a demo 5-minute timeline from a Premiere project."),
                QStringLiteral("each row is a source detected from the Corvantis library. the bars show exactly "
                               "where in your edit each clip appears.")};
    case 1:
        return {QStringLiteral("for example, you can see that 'Heavy Rainfall Flooding Los Angeles' was used three "
                               "times.")};
    case 2:
        return {QStringLiteral("Corvantis reads timeline exports from **video editors** like Final Cut Pro, "
                               "DaVinci Resolve, and Adobe Premiere, but also **audio editors** like Reaper and "
                               "Logic Pro.")};
    case 3:
        return {QStringLiteral("it also picks up stock footage automatically. **Getty Images, Reuters, AP Images**, "
                               "and others, saving you from **expensive claims**, even if you didn't download "
                               "them through Corvantis.")};
    case 4:
        return {QStringLiteral("**now the HTML view.** this is a shareable source page. one click to copy or save."),
                QStringLiteral("attach it to deliveries, send it to legal, or anyone who needs to see the details."),
                QStringLiteral("try scrolling down and **clicking the blue 'show timecodes' button** to see exactly "
                               "how many times and for how long every clip is used.")};
    case 5:
        return {QStringLiteral("**compact view** gives you a clean, paste-ready list."),
                QStringLiteral("good for YouTube descriptions, podcast show notes, or anywhere you need sources "
                               "without having to type it all yourself.")};
    case 6:
        return {QStringLiteral("you can take a look at the other types of source reports below if you like. hit "
                               "'next' when you're ready to move on.")};
    case preferencesStep:
        return {QStringLiteral("oops, one more thing. **this is the preferences page.** one handy tool: the browser "
                               "bookmarklet. click install and it will let you grab anything with one click.")};
    default:
        return {};
    }
}

ReportTourBanner reportTourBanner(bool fromDemo, qint64 step, qint64 reportStep)
{
    if (!fromDemo || step != 2)
        return {};
    // Whether the banner is shown depends on fromDemo and step alone, so a report step without
    // text, such as 7, still gives a shown banner with an empty list.
    return {true, reportStep == preferencesStep, reportStep >= 1, reportStepText(reportStep)};
}

ReportTourMove reportTourMove(qint64 reportStep, ReportTourButton button)
{
    ReportTourMove move;
    const bool preferences = reportStep == preferencesStep;
    switch (button) {
    case ReportTourButton::Next: {
        if (preferences)
            return {};
        const qint64 n = reportStep + 1;
        // n is the step being entered: Next at 3 gives 4 and the HTML view, Next at 4 gives 5 and
        // the compact one. For other steps the format stays unset and the current view is kept.
        if (n == 4)
            move.format = ReportFormat::Html;
        else if (n == 5)
            move.format = ReportFormat::Compact;
        // Set just on the way forward: Prev back to step 6 restores the compact view but does not
        // ask for the mockup again.
        move.openCaptionMockup = n == 6;
        move.switchToHistoryTab = n == 7;
        move.reportStep = n;
        return move;
    }
    case ReportTourButton::Prev: {
        // Step 0 has no way back; without this check the stored step could go below 0.
        if (reportStep < 1)
            return {};
        const qint64 p = reportStep - 1;
        // Prev at 5 gives 4 and HTML, Prev at 4 gives 3 and the map. Above 6, as from 10 to 9, the
        // format is left alone.
        if (p <= 3)
            move.format = ReportFormat::TimelineMap;
        else if (p == 4)
            move.format = ReportFormat::Html;
        else if (p <= 6)
            move.format = ReportFormat::Compact;
        move.reportStep = p;
        return move;
    }
    case ReportTourButton::Skip:
        if (preferences)
            return {};
        move.showSkipHint = true;
        move.finish = true;
        return move;
    case ReportTourButton::Restart:
        // On other steps this stays false, which leaves the move empty.
        move.restart = preferences;
        return move;
    case ReportTourButton::Installed:
    case ReportTourButton::Later:
        move.finish = preferences;
        return move;
    }
    // Each case above returns, so only a value outside the enum gets here.
    return move;
}

QString tourRichText(const QString &text)
{
    // The lazy ".+?" ends a run at the nearest "**"; a greedy match would make "**a** b **c**" one
    // bold run.
    static const QRegularExpression bold(QStringLiteral("\\*\\*(.+?)\\*\\*"));
    // Escaping has to come first: done after the replacement, it would turn the inserted <b> tags
    // into visible text.
    QString rich = text.toHtmlEscaped();
    rich.replace(bold, QStringLiteral("<b>\\1</b>"));
    return rich;
}
