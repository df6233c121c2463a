/*
 * Holds the state of the single-file adoption sheet and passes changes through update(), which
 * keeps a copy of the old state, applies the change, runs the reactions and emits changed(). The
 * question methods are computed from that state, while the actions change it or call a hook that
 * reports back through update(). A save detaches the presenter from its sheet, and saveFinished()
 * either hands it back or deletes it. Findings of the opening work come in through the apply
 * methods, each of which makes a single update.
 */
#include "ui/adoption/ExternalFileAdoptionPresenter.h"

#include "core/adoption/CameraFootage.h"
#include "core/adoption/TagCheck.h"
#include "core/adoption/VideoTitleLookup.h"
#include "core/adoption/WebSearch.h"
#include "core/base/Defaults.h"
#include "ui/widgets/ProjectLabel.h"

#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

using ExternalFileAdoption::FilenameAnalysis;

ExternalFileAdoptionPresenter::ExternalFileAdoptionPresenter(const QString &filename, const QString &filePath,
                                                     const QString &initialURL, std::function<void()> onDismiss,
                                                             Library &library, Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_filename(filename)
    , m_filePath(filePath)
    , m_initialURL(initialURL)
    , m_onDismiss(std::move(onDismiss))
    , m_library(library)
    , m_defaults(defaults)
    , m_hintTimer(new QTimer(this))
{
    m_hintTimer->setSingleShot(true);
    connect(m_hintTimer, &QTimer::timeout, this, [this] {
        update([](State &s) {
            s.clipboardHint.clear();
            s.urlFieldGlow = false;
        });
    });
}

void ExternalFileAdoptionPresenter::update(const std::function<void(State &)> &change)
{
    // The copy has to be taken before the change runs, as react() finds out what changed by
    // comparing the two.
    const State before = m_state;
    change(m_state);
    react(before);
    Q_EMIT changed();
}

void ExternalFileAdoptionPresenter::react(const State &before)
{
    // A cleaned label is written back and cleaned again, until it settles.
    if (m_state.tagText != before.tagText) {
        // Assigned directly and not through update(), so the cleaned text does not start another
        // round of reactions.
        m_state.tagText = ProjectLabel::normalize(m_state.tagText);
        m_state.tagSuggestions = ProjectLabel::suggestions(m_state.allTags, m_state.tagText);
    }
    // Runs when the category switches by hand or by a detector, so a date and camera probed
    // earlier are filled in as soon as original footage is chosen.
    if (m_state.draft.category != before.draft.category)
        fillOriginalFootage(m_state);
    // The hook makes a nested update() of its own. That one changes the suggested name and its
    // tick but none of these four fields, so it does not come back here and the recursion ends.
    if ((m_state.fetchedTitle != before.fetchedTitle || m_state.fetchedVideoId != before.fetchedVideoId
         || m_state.sourceURL != before.sourceURL || m_state.draft.title != before.draft.title)
        && m_hooks.refreshRenameSuggestion)
        m_hooks.refreshRenameSuggestion(*this);
}

// Fills a row only when the draft is empty and the probe has a value, so typed text survives and a
// repeated call changes nothing more.
void ExternalFileAdoptionPresenter::fillOriginalFootage(State &state) const
{
    if (state.draft.category != SourceCategory::OriginalFootage)
        return;
    if (state.draft.year.isEmpty() && !state.probedDate.isEmpty())
        state.draft.year = state.probedDate;
    if (state.draft.provider.isEmpty() && !state.probedCamera.isEmpty())
        state.draft.provider = state.probedCamera;
}

bool ExternalFileAdoptionPresenter::canSave() const
{
    // A recognised file can be saved with nothing else filled in.
    return !m_state.fetchedTitle.isEmpty() || m_state.draft.isPopulated() || m_state.alreadyTagged;
}

QString ExternalFileAdoptionPresenter::sourceURLLabel() const
{
    // Both parts are needed: an id whose title look-up gave nothing has no match to offer.
    if (m_state.filenameAnalysis.isYoutubeIdFound() && !m_state.youtubeMatchTitle.isEmpty())
        return QStringLiteral("paste the source URL, or use the match below:");
    return QStringLiteral("paste the source URL:");
}

QString ExternalFileAdoptionPresenter::tagConfirmationText() const
{
    // Failures are tested first, so a tag that could not be written is not reported as a plain
    // success.
    if (m_state.tagWriteFailed && !m_state.tagFailureReason.isEmpty())
        return QStringLiteral("saved (couldn't write the source tag: %1)").arg(m_state.tagFailureReason);
    if (m_state.tagWriteFailed)
        return QStringLiteral("saved (couldn't write the source tag)");
    if (m_state.alreadyTagged && !m_state.draft.isPopulated())
        return QStringLiteral("done!");
    return m_state.sourceURL.trimmed().isEmpty() ? QStringLiteral("saved!") : QStringLiteral("saved and tagged!");
}

bool ExternalFileAdoptionPresenter::canFetch() const
{
    // The success line also counts when a check wrote it, so a file recognised with such a line
    // cannot be fetched from the button.
    return !m_state.sourceURL.isEmpty() && !m_state.isFetching && m_state.fetchSuccess.isEmpty();
}

bool ExternalFileAdoptionPresenter::showsUnidentifiedParts() const
{
    return m_state.fetchSuccess.isEmpty() && !m_state.alreadyTagged;
}

bool ExternalFileAdoptionPresenter::showsRename() const
{
    return !m_state.suggestedRename.isEmpty() && m_state.suggestedRename != m_filename;
}

QStringList ExternalFileAdoptionPresenter::shownSuggestions() const
{
    // mid() accepts a list shorter than the limit, so two suggestions are returned as two.
    return m_state.tagSuggestions.mid(0, ProjectLabel::maxSuggestions);
}

void ExternalFileAdoptionPresenter::appeared()
{
    // An address already in the state wins over the one passed to the constructor. It is set
    // before the opening hook runs, so the first rename suggestion already sees it.
    if (m_state.sourceURL.isEmpty() && !m_initialURL.isEmpty())
        update([this](State &s) { s.sourceURL = m_initialURL; });
    QTimer::singleShot(searchHintMs, this, [this] { update([](State &s) { s.showSearchHint = true; }); });
    if (m_hooks.opening)
        m_hooks.opening(*this);
}

void ExternalFileAdoptionPresenter::fetch()
{
    if (canFetch() && m_hooks.fetchMetadata)
        m_hooks.fetchMetadata(*this);
}

void ExternalFileAdoptionPresenter::toggleOriginalSource()
{
    update([](State &s) { s.showOriginalSource = !s.showOriginalSource; });
}

void ExternalFileAdoptionPresenter::chooseSuggestion(const QString &label)
{
    // Choosing the label that is already in the field leaves tagText unchanged, so react() does
    // not refill the list and it stays empty.
    update([&label](State &s) {
        s.tagText = label;
        s.tagSuggestions.clear();
    });
    // The change reaction then offers the labels that begin with the chosen one.
}

void ExternalFileAdoptionPresenter::checkClipboard(const std::optional<QString> &clipboardText)
{
    // The hint needs a search made from the sheet, an empty address field and a file not yet
    // identified. Strict parsing turns down text that Qt's tolerant mode would repair. The
    // clipboard text itself is not put into the field.
    if (!m_state.hasSearched || !m_state.sourceURL.isEmpty() || !m_state.fetchSuccess.isEmpty() || !clipboardText
        || !clipboardText->startsWith(QLatin1String("http")) || !QUrl(*clipboardText, QUrl::StrictMode).isValid())
        return;
    update([](State &s) {
        s.clipboardHint = QStringLiteral("looks like you have a URL copied -- paste it in");
        s.urlFieldGlow = true;
    });
    // Starting the timer again while a hint is showing restarts its full time.
    m_hintTimer->start(m_hintDelayMs);
}

void ExternalFileAdoptionPresenter::answerConsent(bool always)
{
    // Stored for both answers, so the opening work does not ask again after a refusal.
    m_defaults.setAutoYouTubeLookupAsked(true);
    m_defaults.setAutoYouTubeLookupEnabled(always);
    const QString id = m_state.filenameAnalysis.youtubeId();
    update([](State &s) { s.showYouTubeLookupConsent = false; });
    if (!always || id.isEmpty())
        return;
    lookUpTitle(id);
}

void ExternalFileAdoptionPresenter::lookUpTitle(const QString &id)
{
    update([](State &s) { s.isCheckingYouTube = true; });
    // The answer may arrive after the presenter is gone, so the callback holds a guarded pointer
    // and not `this`.
    const QPointer<ExternalFileAdoptionPresenter> self(this);
    const auto done = [self] {
        if (self)
            self->update([](State &s) { s.isCheckingYouTube = false; });
    };
    // Without a hook the checking state ends at once instead of staying on.
    if (m_hooks.checkYouTubeId)
        m_hooks.checkYouTubeId(*this, id, done);
    else
        done();
}

void ExternalFileAdoptionPresenter::previewMatch()
{
    if (const std::optional<QUrl> page = VideoTitleLookup::watchPageURL(m_state.youtubeMatchId))
        QDesktopServices::openUrl(*page);
}

void ExternalFileAdoptionPresenter::useMatch()
{
    const std::optional<QUrl> page = VideoTitleLookup::watchPageURL(m_state.youtubeMatchId);
    if (!page)
        return;
    // Changing the address triggers the rename reaction before the fetch starts.
    update([&page](State &s) { s.sourceURL = page->toString(QUrl::FullyEncoded); });
    // Goes straight to the hook and not through fetch(), so a success line already on show does
    // not hold it back.
    if (m_hooks.fetchMetadata)
        m_hooks.fetchMetadata(*this);
}

void ExternalFileAdoptionPresenter::searchForQuery()
{
    if (m_state.filenameAnalysis.kind != FilenameAnalysis::Kind::Searchable)
        return;
    const std::optional<QUrl> page = WebSearch::searchURL(m_state.filenameAnalysis.text);
    if (!page)
        return;
    QDesktopServices::openUrl(*page);
    // checkClipboard() stays silent until this is set, so it is set only after a search address
    // could be formed.
    update([](State &s) { s.hasSearched = true; });
}

void ExternalFileAdoptionPresenter::searchForFilenameWords()
{
    // Leaves hasSearched as it is, so this search alone does not bring up the clipboard hint.
    if (const std::optional<QUrl> page = WebSearch::searchURL(ExternalFileAdoption::cleanFilenameForSearch(m_filename)))
        QDesktopServices::openUrl(*page);
}

void ExternalFileAdoptionPresenter::consentDismissed()
{
    // Unlike answerConsent() this stores no answer, so a later opening may ask again.
    update([](State &s) { s.showYouTubeLookupConsent = false; });
}

void ExternalFileAdoptionPresenter::save()
{
    // Marked before any step, so a second press while the first runs starts nothing.
    if (m_saveRunning || !canSave() || m_state.isTagging)
        return;
    // Nothing sets this back, so one presenter runs the save sequence at most once.
    m_saveRunning = true;
    // The sheet may close while the steps run; the presenter stays until they have ended.
    if (QObject *sheet = parent()) {
        m_sheetDuringSave = sheet;
        // A null guarded pointer alone could mean either that there was no sheet or that it has
        // gone, and saveFinished() must tell these apart.
        m_hadSheetDuringSave = true;
        // A QObject deletes its children, so without this a closing sheet would take the presenter
        // with it in the middle of the save.
        setParent(nullptr);
    }
    const QPointer<ExternalFileAdoptionPresenter> self(this);
    const auto finished = [self] {
        if (self)
            self->saveFinished();
    };
    if (m_hooks.saveAndTag)
        m_hooks.saveAndTag(*this, finished);
    else
        finished();
}

void ExternalFileAdoptionPresenter::saveFinished()
{
    if (m_hadSheetDuringSave) {
        if (!m_sheetDuringSave) {
            // The caller heard from the sheet when it closed; nobody shows this presenter any more.
            deleteLater();
            return;
        }
        // The sheet owns the presenter again and will delete it when it goes.
        setParent(m_sheetDuringSave);
    }
    // tagSuccess marks the end of the sequence and not a clean result; tagConfirmationText() and
    // saveNeedsAttention() separate the failures.
    update([](State &s) {
        s.isTagging = false;
        s.tagSuccess = true;
    });
    if (!saveNeedsAttention())
        QTimer::singleShot(m_confirmationDelayMs, this, &ExternalFileAdoptionPresenter::dismiss);
}

bool ExternalFileAdoptionPresenter::saveNeedsAttention() const
{
    return !m_state.renameWarning.isEmpty() || !m_state.saveError.isEmpty() || m_state.tagWriteFailed;
}

void ExternalFileAdoptionPresenter::cancel()
{
    dismiss();
}

void ExternalFileAdoptionPresenter::dismiss()
{
    if (m_onDismiss)
        m_onDismiss();
    // The signal also cancels what is left of the opening work in ExternalFileAdoptionSteps.
    Q_EMIT dismissed();
}

void ExternalFileAdoptionPresenter::applyNameCategory()
{
    if (m_state.alreadyTagged)
        return;
    const std::optional<SourceCategory> category = CameraFootage::detectCategoryFromFile(m_filePath);
    if (!category)
        return;
    // The date from the name is set inside this update, before react() fills from the probe, so it
    // wins over a probed date. The categoryAutoDetected mark then keeps the probe from replacing
    // the category.
    update([this, &category](State &s) {
        s.draft.category = *category;
        s.showOriginalSource = true;
        s.categoryAutoDetected = true;
        if (s.draft.year.isEmpty()) {
            if (const std::optional<QString> date = CameraFootage::extractFilenameDate(m_filePath))
                s.draft.year = *date;
        }
    });
}

void ExternalFileAdoptionPresenter::applyRecognition(const KnownFileCheck::Recognition &found)
{
    // Recognition only adds: what was not found leaves the sheet's value as it is.
    update([&found](State &s) {
        s.isCheckingTag = false;
        // Set even when the recognition brings no other value. From here on the category detectors
        // leave the draft alone.
        s.alreadyTagged = true;
        if (!found.sourceURL.isEmpty())
            s.sourceURL = found.sourceURL;
        if (!found.fetchedTitle.isEmpty())
            s.fetchedTitle = found.fetchedTitle;
        if (!found.fetchedVideoId.isEmpty())
            s.fetchedVideoId = found.fetchedVideoId;
        if (found.fetchedMetadata)
            s.fetchedMetadata = found.fetchedMetadata;
        if (!found.fetchSuccess.isEmpty())
            s.fetchSuccess = found.fetchSuccess;
    });
}

void ExternalFileAdoptionPresenter::applyNoTag()
{
    update([](State &s) {
        s.isCheckingTag = false;
        const QString line = TagCheck::untaggedResultLine(s.alreadyTagged, s.fetchSuccess, s.alreadyTaggedTitle);
        if (!line.isEmpty())
            s.fetchSuccess = line;
    });
}

// Ends with a direct call of fillOriginalFootage(), because react() fills only when the category
// changes and the draft may have been on original footage before the probe ended.
void ExternalFileAdoptionPresenter::applyProbe(const FileProbe::Result &probe, SourceCategory categoryAtStart)
{
    update([this, &probe, categoryAtStart](State &s) {
        // A photo's own metadata may have filled these before the probe ended; a probe that
        // found nothing (as for a still image) must not wipe them.
        if (!probe.report.date.isEmpty())
            s.probedDate = probe.report.date;
        if (!probe.report.camera.isEmpty())
            s.probedCamera = probe.report.camera;
        // These three are taken as they come, empty or not.
        s.probedMake = probe.report.make;
        s.probedEncoder = probe.report.encoder;
        s.probedHandlerName = probe.report.handlerName;
        if (s.alreadyTagged)
            return;
        // If the draft started on FilmTV and the user has since picked Music, the comparison fails
        // and the probe's category is dropped.
        if (probe.category && !s.categoryAutoDetected && s.draft.category == categoryAtStart) {
            s.draft.category = *probe.category;
            s.showOriginalSource = true;
            s.categoryAutoDetected = true;
        }
        // The original-footage date and camera rows, where still empty.
        fillOriginalFootage(s);
    });
}

void ExternalFileAdoptionPresenter::setDelays(int clipboardHintDelayMs, int confirmationDelayMs)
{
    // A timer that is already running keeps its old delay; the new values count from the next
    // start.
    m_hintDelayMs = clipboardHintDelayMs;
    m_confirmationDelayMs = confirmationDelayMs;
}
