#pragma once

#include "core/adoption/FilenameAnalysis.h"
#include "core/adoption/FileProbe.h"
#include "core/adoption/KnownFileCheck.h"
#include "core/records/OriginalSourceDraft.h"
#include "core/records/VideoMetadata.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Defaults;
class Library;
class QTimer;

// The single-file adoption sheet without its widgets: the file it adopts, the two look-up
// preferences, the sheet's view state, and what the sheet does itself (label cleaning and
// suggestions, the original-footage fill, the clipboard hint, the look-up consent, the save
// sequence). Every write goes through update(), which runs the change reactions on what changed.
// The work of opening, checking, looking up, fetching, renaming, probing and saving comes in
// through Hooks; an empty hook does nothing. GUI thread; owned by its sheet.
class ExternalFileAdoptionPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExternalFileAdoptionPresenter)

public:
    // The sheet's view state; every presentation starts from these values.
    struct State
    {
        bool showYouTubeLookupConsent = false;
        QString sourceURL;
        bool isFetching = false;
        QString fetchError;
        QString fetchSuccess;
        QString fetchedTitle;
        QString fetchedVideoId;
        std::optional<VideoMetadata> fetchedMetadata;
        OriginalSourceDraft draft;
        bool isTagging = false;
        bool tagSuccess = false;
        bool showOriginalSource = false;
        bool alreadyTagged = false;
        QString alreadyTaggedTitle;
        QString alreadyTaggedSource;
        bool isCheckingTag = false;
        ExternalFileAdoption::FilenameAnalysis filenameAnalysis;
        QString youtubeMatchTitle;
        QString youtubeMatchId;
        bool isCheckingYouTube = false;
        bool showSearchHint = false;
        bool urlFieldGlow = false;
        bool hasSearched = false;
        QString clipboardHint;
        QString tagText;
        QStringList tagSuggestions;
        QStringList allTags;
        bool isReutersFile = false;
        QString probedDate;
        QString probedCamera;
        QString probedMake;
        QString probedEncoder;
        QString probedHandlerName;
        bool categoryAutoDetected = false;
        QString suggestedRename;
        bool applySuggestedRename = false;
        QString renameWarning;
        // What the save could not do, shown until the user closes the sheet: the record, the row
        // or its label not on disk, and a tag that could not be written.
        QString saveError;
        bool tagWriteFailed = false;
        QString tagFailureReason; // why, when the user can do something about it
    };

    // The work other steps of the adoption do; each runs on the GUI thread.
    struct Hooks
    {
        std::function<void(ExternalFileAdoptionPresenter &)> opening;
        std::function<void(ExternalFileAdoptionPresenter &)> fetchMetadata;
        std::function<void(ExternalFileAdoptionPresenter &)> refreshRenameSuggestion;
        // Looks the id up and calls `done` once it has ended the checking state.
        std::function<void(ExternalFileAdoptionPresenter &, const QString &id, std::function<void()> done)> checkYouTubeId;
        // Renames, records, logs and tags; calls `done` when finished, whatever it managed.
        std::function<void(ExternalFileAdoptionPresenter &, std::function<void()> done)> saveAndTag;
    };

    static constexpr int clipboardHintMs = 6000;
    // The search hint comes this long after the sheet is shown.
    static constexpr int searchHintMs = 500;
    static constexpr int confirmationMs = 1200;

    ExternalFileAdoptionPresenter(const QString &filename, const QString &filePath, const QString &initialURL,
                                  std::function<void()> onDismiss, Library &library, Defaults &defaults,
                                  QObject *parent = nullptr);

    QString filename() const { return m_filename; }
    QString filePath() const { return m_filePath; }
    QString initialURL() const { return m_initialURL; }
    const State &state() const { return m_state; }
    Defaults &defaults() const { return m_defaults; }
    // The library whose folder a fetch downloads into and whose log the checks read.
    Library &library() const { return m_library; }
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // The one way to change the state: runs the reactions to what changed, then emits changed().
    void update(const std::function<void(State &)> &change);

    bool canSave() const;
    QString sourceURLLabel() const;
    QString tagConfirmationText() const;
    // Whether the fetch button may be pressed.
    bool canFetch() const;
    // The second divider and the hint view show until the file is identified or known.
    bool showsUnidentifiedParts() const;
    bool showsRename() const;
    // At most the first five suggestions.
    QStringList shownSuggestions() const;

    // The sheet was shown: the opening work starts.
    void appeared();
    void fetch();
    void toggleOriginalSource();
    void chooseSuggestion(const QString &label);
    // The application became active; `clipboardText` is the plain text on the clipboard, if any.
    void checkClipboard(const std::optional<QString> &clipboardText);
    // "yes, always" (true) or "no thanks" (false).
    void answerConsent(bool always);
    // The title look-up of the video id: checking until the hook has ended it.
    void lookUpTitle(const QString &id);
    // The hint area's buttons. Pages open in the default browser (QDesktopServices); an address
    // that does not form opens nothing.
    // "preview": the watch page of the match.
    void previewMatch();
    // "use this": the match's watch page becomes the source address, and the fetch starts.
    void useMatch();
    // The search for the verdict's words; afterwards the sheet reminds the user to paste.
    void searchForQuery();
    // "search Google": the search for the cleaned words of the file name.
    void searchForFilenameWords();
    void consentDismissed();
    // "save": the first press starts the one sequence; later presses start nothing. The presenter
    // outlives its sheet until the sequence ends, so closing the sheet drops none of its steps.
    void save();
    // A warning or failure of the save stands: the sheet stays open until the user closes it.
    bool saveNeedsAttention() const;
    // "cancel": the caller's callback, at once, in any state.
    void cancel();

    // --- What the opening work found, each applied in one step ---
    // A category from a camera's file name (only for a file not yet known), with the date the
    // name holds as the year when none is entered.
    void applyNameCategory();
    // The tag or log check recognised the file; the checking state ends.
    void applyRecognition(const KnownFileCheck::Recognition &found);
    // The tag check found no embedded address: the checking state ends, and a file the source
    // store knew by its name says so.
    void applyNoTag();
    // The probe's fields always; its category only for a file not known, while no detector has
    // set one and the draft still has `categoryAtStart` (a category the user chose stays); the
    // original-footage date and camera rows filled where empty.
    void applyProbe(const FileProbe::Result &probe, SourceCategory categoryAtStart);

    // Tests shorten the hint and confirmation delays.
    void setDelays(int clipboardHintDelayMs, int confirmationDelayMs);

Q_SIGNALS:
    void changed();
    // The caller's callback ran; the sheet closes.
    void dismissed();

private:
    void react(const State &before);
    void fillOriginalFootage(State &state) const;
    void dismiss();
    void saveFinished();

    const QString m_filename;
    const QString m_filePath;
    const QString m_initialURL;
    const std::function<void()> m_onDismiss;
    Library &m_library;
    Defaults &m_defaults;
    Hooks m_hooks;
    State m_state;
    bool m_saveRunning = false;
    // The sheet that owned the presenter when a save started; null once it is gone.
    QPointer<QObject> m_sheetDuringSave;
    bool m_hadSheetDuringSave = false;
    int m_hintDelayMs = clipboardHintMs;
    int m_confirmationDelayMs = confirmationMs;
    QTimer *m_hintTimer;
};
