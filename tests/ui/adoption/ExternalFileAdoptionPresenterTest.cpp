/*
 * Drives the adoption presenter with no real fetch or save behind it. Tests change its State
 * through update() and then read back what the presenter derives from it, such as whether saving
 * is allowed, the cleaned label or the clipboard hint. Where a look-up or save would start, a test
 * installs Hooks whose lambdas record the call and decide when the done callback runs. The fixture
 * supplies the library, settings and a dismissal counter, and timed behaviour is checked with
 * shortened delays while the event loop runs.
 */
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "TempHome.h"
#include "ui/adoption/ExternalFileAdoptionPresenter.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using ExternalFileAdoption::FilenameAnalysis;
using State = ExternalFileAdoptionPresenter::State;

class ExternalFileAdoptionPresenterTest : public TempHomeTest
{
protected:
    // The named file is not created, and the initial address is empty. The dismissal callback
    // captures the fixture, so a presenter made here must not outlive it.
    std::unique_ptr<ExternalFileAdoptionPresenter> makeModel(const QString &filename = QStringLiteral("clip.mp4"))
    {
        return std::make_unique<ExternalFileAdoptionPresenter>(filename, homePath(filename), QString(),
                                                           [this] { ++dismissals; }, library(), settings());
    }
    // Starts at zero in each test, because GoogleTest builds a new fixture object per test.
    int dismissals = 0;
};

// A title, notes or a creator is enough to allow saving, and so is an existing tag, but a year
// alone is not. Notes holding a single space count as filled, so this check does not trim.
TEST_F(ExternalFileAdoptionPresenterTest, SaveNeedsAnIdentificationAndConfirmsWhatItDid)
{
    const struct
    {
        const char *name;
        std::function<void(State &)> setUp;
        bool canSave;
        // Read without saving first: the text follows from the state alone.
        const char *confirmation;
    } cases[] = {
        {"nothing known", [](State &) {}, false, "saved!"},
        {"fetched title", [](State &s) { s.fetchedTitle = QStringLiteral("Trip recap"); }, true, "saved!"},
        {"draft title", [](State &s) { s.draft.title = QStringLiteral("Alien"); }, true, "saved!"},
        {"draft notes", [](State &s) { s.draft.notes = QStringLiteral(" "); }, true, "saved!"},
        {"draft creator", [](State &s) { s.draft.creator = QStringLiteral("AP"); }, true, "saved!"},
        {"only a year", [](State &s) { s.draft.year = QStringLiteral("1979"); }, false, "saved!"},
        {"already tagged", [](State &s) { s.alreadyTagged = true; }, true, "done!"},
        {"already tagged, populated",
         [](State &s) {
             // With something in the draft there is more to save than the existing tag, so the
             // text turns from "done!" back to "saved!".
             s.alreadyTagged = true;
             s.draft.title = QStringLiteral("Alien");
         },
         true, "saved!"},
        {"blank address",
         [](State &s) {
             // An address made only of whitespace counts as none, so the text must not claim that
             // a tag was written.
             s.fetchedTitle = QStringLiteral("x");
             s.sourceURL = QStringLiteral(" \n\t");
         },
         true, "saved!"},
        {"real address",
         [](State &s) {
             s.fetchedTitle = QStringLiteral("x");
             s.sourceURL = QStringLiteral(" https://example.org/v ");
         },
         true, "saved and tagged!"},
    };
    for (const auto &c : cases) {
        // A fresh presenter per case keeps one case's fields from making the next one savable.
        auto model = makeModel();
        model->update(c.setUp);
        EXPECT_EQ(model->canSave(), c.canSave) << c.name;
        EXPECT_EQ(model->tagConfirmationText(), QString::fromUtf8(c.confirmation)) << c.name;
    }
}

// The title is set first and changes nothing by itself; the label offers the match once
// filenameAnalysis holds an id as well.
TEST_F(ExternalFileAdoptionPresenterTest, SourceLabelOffersTheMatchOnlyForAnIdWithATitle)
{
    auto model = makeModel();
    EXPECT_EQ(model->sourceURLLabel(), QStringLiteral("paste the source URL:"));
    model->update([](State &s) { s.youtubeMatchTitle = QStringLiteral("Trip recap"); });
    EXPECT_EQ(model->sourceURLLabel(), QStringLiteral("paste the source URL:"));
    model->update([](State &s) { s.filenameAnalysis = FilenameAnalysis::youtubeIdFound(QStringLiteral("aB3dE5fG7hJ")); });
    EXPECT_EQ(model->sourceURLLabel(), QStringLiteral("paste the source URL, or use the match below:"));
}

// Cleaning lowers the case, turns runs of spaces or hyphens into one hyphen, drops other
// characters and cuts the result to 24: the 30 characters "a" to "z" plus "1234" end at "x".
// Hyphens at either end stay.
TEST_F(ExternalFileAdoptionPresenterTest, LabelIsCleanedAsTypedAndSuggestsLongerLabels)
{
    const struct
    {
        const char *typed;
        const char *cleaned;
    } cleaning[] = {
        {"Houston Protests 2026", "houston-protests-2026"},
        {"Caf\u00e9_Notes!", "cafnotes"},
        {"a  b", "a-b"},
        {"a---b", "a-b"},
        {"abcdefghijklmnopqrstuvwxyz1234", "abcdefghijklmnopqrstuvwx"},
        {"-x-", "-x-"},
    };
    auto model = makeModel();
    for (const auto &c : cleaning) {
        // update() itself does the cleaning, so the state never shows the raw text once the call
        // returns.
        model->update([&c](State &s) { s.tagText = QString::fromUtf8(c.typed); });
        EXPECT_EQ(model->state().tagText, QString::fromUtf8(c.cleaned)) << c.typed;
    }

    model->update([](State &s) {
        s.tagText.clear();
        s.allTags = {QStringLiteral("2026-houston-protests"), QStringLiteral("2026-houston-rally"),
                     QStringLiteral("2025-other")};
    });
    // Offered labels begin with the typed text and are longer than it. "2026-h" matches two of the
    // three, a label typed in full does not offer itself, and an empty field offers nothing rather
    // than everything.
    const struct
    {
        const char *typed;
        QStringList offered;
    } suggesting[] = {
        {"2026-h", {QStringLiteral("2026-houston-protests"), QStringLiteral("2026-houston-rally")}},
        {"2026-houston-rally", {}},
        {"", {}},
    };
    for (const auto &c : suggesting) {
        model->update([&c](State &s) { s.tagText = QString::fromUtf8(c.typed); });
        EXPECT_EQ(model->state().tagSuggestions, c.offered) << c.typed;
    }

    model->update([](State &s) {
        // The labels and the typed text change in one update, so the suggestions are worked out
        // from both new values.
        s.allTags.clear();
        for (int i = 0; i < 7; ++i)
            s.allTags.append(QStringLiteral("proj-%1").arg(i));
        s.tagText = QStringLiteral("pro");
    });
    // The state keeps all seven matches, proj-0 to proj-6; the limit of five applies only to what
    // shownSuggestions() returns.
    EXPECT_EQ(model->state().tagSuggestions.size(), 7);
    EXPECT_EQ(model->shownSuggestions().size(), 5);

    // A chosen label that others begin with offers them again.
    model->update([](State &s) { s.allTags = {QStringLiteral("news"), QStringLiteral("news-2026")}; });
    model->chooseSuggestion(QStringLiteral("news"));
    EXPECT_EQ(model->state().tagText, QStringLiteral("news"));
    EXPECT_EQ(model->state().tagSuggestions, QStringList{QStringLiteral("news-2026")});
}

TEST_F(ExternalFileAdoptionPresenterTest, OriginalFootageFillsOnlyEmptyDateAndCamera)
{
    // Probed values arrive before a category is chosen, so it is the later change of category that
    // copies the date into draft.year and the camera into draft.provider.
    const auto probed = [](State &s) {
        s.probedDate = QStringLiteral("2026-01-15");
        s.probedCamera = QStringLiteral("Sony FX3");
    };
    auto model = makeModel();
    model->update(probed);
    model->update([](State &s) { s.draft.category = SourceCategory::OriginalFootage; });
    EXPECT_EQ(model->state().draft.year, QStringLiteral("2026-01-15"));
    EXPECT_EQ(model->state().draft.provider, QStringLiteral("Sony FX3"));

    auto typed = makeModel();
    typed->update(probed);
    // Each field is judged separately: the typed year survives while the empty provider is still
    // filled.
    typed->update([](State &s) { s.draft.year = QStringLiteral("Jan 2026"); });
    typed->update([](State &s) { s.draft.category = SourceCategory::OriginalFootage; });
    EXPECT_EQ(typed->state().draft.year, QStringLiteral("Jan 2026"));
    EXPECT_EQ(typed->state().draft.provider, QStringLiteral("Sony FX3"));

    auto other = makeModel();
    other->update(probed);
    // Another category must leave both fields empty, although the probed values are there.
    other->update([](State &s) { s.draft.category = SourceCategory::Stock; });
    EXPECT_TRUE(other->state().draft.year.isEmpty());
    EXPECT_TRUE(other->state().draft.provider.isEmpty());
}

TEST_F(ExternalFileAdoptionPresenterTest, ClipboardHintNeedsAllSixConditionsAndFades)
{
    // The base for the failing cases, so that each of them breaks just one condition and shows
    // that this condition alone withholds the hint.
    const auto armed = [](State &s) { s.hasSearched = true; };
    const std::optional<QString> address = QStringLiteral("https://example.org/watch?v=1");
    const struct
    {
        const char *name;
        std::function<void(State &)> setUp;
        // An empty optional stands for a clipboard without text, which differs from an empty
        // string.
        std::optional<QString> clipboard;
        bool hint;
    } cases[] = {
        {"all pass", armed, address, true},
        {"not searched", [](State &) {}, address, false},
        {"address typed",
         [&](State &s) {
             // A typed address blocks the hint even when it is only "x"; it need not be a valid
             // URL.
             armed(s);
             s.sourceURL = QStringLiteral("x");
         },
         address, false},
        {"identified",
         [&](State &s) {
             armed(s);
             s.fetchSuccess = QStringLiteral("found");
         },
         address, false},
        {"no text", armed, std::nullopt, false},
        {"other scheme", armed, QStringLiteral("ftp://example.org/x"), false},
        {"capital scheme", armed, QStringLiteral("HTTPS://example.org/x"), false},
        {"not an address", armed, QStringLiteral("http://exa mple.org/%zz"), false},
    };
    for (const auto &c : cases) {
        auto model = makeModel();
        // Set before checkClipboard(), so that the hint shown by that call fades within the wait
        // below.
        model->setDelays(30, 30);
        model->update(c.setUp);
        model->checkClipboard(c.clipboard);
        EXPECT_EQ(model->state().urlFieldGlow, c.hint) << c.name;
        EXPECT_EQ(model->state().clipboardHint.isEmpty(), !c.hint) << c.name;
        if (c.hint) {
            EXPECT_EQ(model->state().clipboardHint, QStringLiteral("looks like you have a URL copied -- paste it in"));
            // qWaitFor runs the event loop, without which the fade could not happen. The glow must
            // end together with the text.
            EXPECT_TRUE(QTest::qWaitFor([&] { return model->state().clipboardHint.isEmpty(); }, kEventLimitMs));
            EXPECT_FALSE(model->state().urlFieldGlow);
        }
    }
}

TEST_F(ExternalFileAdoptionPresenterTest, ConsentAnswersSetBothKeysAndYesLooksUp)
{
    for (const bool always : {true, false}) {
        // Both settings start as the opposite of what the answer should leave, so an answer that
        // failed to store either one would be noticed.
        settings().setAutoYouTubeLookupAsked(false);
        settings().setAutoYouTubeLookupEnabled(!always);
        auto model = makeModel();
        QStringList looked;
        ExternalFileAdoptionPresenter::Hooks hooks;
        // The hook runs while isCheckingYouTube is set, and calling done is what ends that state.
        // Here it is called at once, so the look-up is over when answerConsent() returns.
        hooks.checkYouTubeId = [&looked](ExternalFileAdoptionPresenter &m, const QString &id, std::function<void()> done) {
            EXPECT_TRUE(m.state().isCheckingYouTube);
            looked.append(id);
            done();
        };
        model->setHooks(hooks);
        model->update([](State &s) {
            // answerConsent() takes no id; the one to look up comes from this analysis.
            s.filenameAnalysis = FilenameAnalysis::youtubeIdFound(QStringLiteral("aB3dE5fG7hJ"));
            s.showYouTubeLookupConsent = true;
        });
        model->answerConsent(always);
        EXPECT_TRUE(settings().autoYouTubeLookupAsked());
        EXPECT_EQ(settings().autoYouTubeLookupEnabled(), always);
        EXPECT_FALSE(model->state().showYouTubeLookupConsent);
        EXPECT_FALSE(model->state().isCheckingYouTube);
        // A "no" stores the choice but must not reach the hook.
        EXPECT_EQ(looked, always ? QStringList{QStringLiteral("aB3dE5fG7hJ")} : QStringList());
    }
}

// Covers a second press both while the save runs and while its confirmation shows.
TEST_F(ExternalFileAdoptionPresenterTest, ADoublePressRunsOneSaveThatConfirmsThenDismisses)
{
    auto model = makeModel();
    model->setDelays(30, 30);
    int saves = 0;
    std::function<void()> finish;
    ExternalFileAdoptionPresenter::Hooks hooks;
    // Keeps the completion in finish instead of running it, so the save stays under way for as
    // long as the test needs.
    hooks.saveAndTag = [&](ExternalFileAdoptionPresenter &m, std::function<void()> done) {
        ++saves;
        finish = [&m, done] {
            // The hook clears isTagging itself before done(), as tagSuccess, set by the time
            // finish() returns, reports the end of the save.
            m.update([](State &s) { s.isTagging = false; });
            done();
        };
    };
    model->setHooks(hooks);
    model->update([](State &s) { s.draft.title = QStringLiteral("Alien"); });
    model->save();
    model->save();
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(model->state().tagSuccess);
    finish();
    EXPECT_TRUE(model->state().tagSuccess);
    // isTagging is false by now, so something other than that flag has to refuse this press.
    model->save();
    EXPECT_EQ(saves, 1);
    // The event loop has not run since finish(), so the delayed dismissal cannot have happened
    // yet.
    EXPECT_EQ(dismissals, 0) << "the confirmation shows first";
    EXPECT_TRUE(QTest::qWaitFor([&] { return dismissals == 1; }, kEventLimitMs));
}

TEST_F(ExternalFileAdoptionPresenterTest, CancelDismissesAtOnceInAnyState)
{
    auto model = makeModel();
    // Cancelling has to reach both the constructor's callback and the signal, once each, without
    // waiting for the fetch.
    QSignalSpy dismissed(model.get(), &ExternalFileAdoptionPresenter::dismissed);
    model->update([](State &s) { s.isFetching = true; });
    model->cancel();
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(dismissed.size(), 1);
}

TEST_F(ExternalFileAdoptionPresenterTest, DisabledSaveStartsNothing)
{
    auto model = makeModel();
    int saves = 0;
    ExternalFileAdoptionPresenter::Hooks hooks;
    hooks.saveAndTag = [&](ExternalFileAdoptionPresenter &, std::function<void()>) { ++saves; };
    model->setHooks(hooks);
    // A new presenter has nothing to identify the file, so save() has to refuse by itself and not
    // rely on a disabled button.
    model->save();
    EXPECT_EQ(saves, 0);
}

TEST_F(ExternalFileAdoptionPresenterTest, OpeningStartsFromTheInitialAddress)
{
    // Built directly because makeModel() passes no initial address. The empty braces are an empty
    // dismissal callback, which is enough as nothing here dismisses.
    ExternalFileAdoptionPresenter model(QStringLiteral("a.mp4"), homePath(QStringLiteral("a.mp4")),
                                    QStringLiteral("https://www.youtube.com/watch?v=aB3dE5fG7hJ"), {},
                                    library(), settings());
    model.appeared();
    EXPECT_EQ(model.state().sourceURL, QStringLiteral("https://www.youtube.com/watch?v=aB3dE5fG7hJ"));
}

} // namespace
