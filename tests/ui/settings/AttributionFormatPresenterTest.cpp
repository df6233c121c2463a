/*
 * Drives the attribution format presenter without its view and checks how templates are parsed,
 * edited, saved, written into a script and previewed. For each type the presenter holds an edited
 * and a saved text, and a type is dirty while the two differ. Edits go to the selected type, so
 * tests select the type before they set its text. Saving stores the text in the settings and also
 * rewrites the marked block of the script if one is found. The preview takes its data from the
 * record store, which has to be loaded before a record can appear in it.
 */
#include "WaitFor.h"

#include "core/attribution/AttributionFormatter.h"
#include "core/attribution/AttributionTemplateParts.h"
#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/settings/AttributionFormatPresenter.h"

#include "HeldStoreLoad.h"
#include "TempHome.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace AttributionFormatter;

namespace {

// The two marker lines enclose the part of the script that a save may replace. They must match the
// markers the formatter looks for, or the block would not be found.
const QByteArray Begin = "-- %%CORVANTIS_FORMAT_BEGIN%%";
const QByteArray End = "-- %%CORVANTIS_FORMAT_END%%";
// The path is relative to the temporary home, so no script in the user's real home is touched.
const QString ScriptPath = QStringLiteral(".local/share/DaVinciResolve/Fusion/Scripts/Edit/Brontaq.lua");

class AttributionFormatPresenterTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The download folder is set before library() is used to build the store, so the records
        // land inside the temporary home.
        settings().setDownloadFolderPath(homePath(QStringLiteral("Library")));
        store = std::make_unique<OriginalSourceStore>(library());
        // As at start-up, the store is in before the settings open.
        store->whenLoaded().waitForFinished();
        model = std::make_unique<AttributionFormatPresenter>(settings(), *store);
    }
    void TearDown() override
    {
        // The presenter was given a reference to the store, so it is destroyed before the store,
        // and both go before the home is removed.
        model.reset();
        store.reset();
        TempHomeTest::TearDown();
    }

    QString installScript(const QByteArray &around = "-- overlay\n") const
    {
        // The same text is placed before and after the block, so a test can tell that a save left
        // both sides alone. The line "old" is there to be replaced.
        return writeFile(ScriptPath, around + Begin + "\nold\n" + End + "\n" + around);
    }

    static FormatPreset preset(const QString &name)
    {
        for (const FormatPreset &p : builtinPresets()) {
            if (p.name == name)
                return p;
        }
        // An unknown name gives a default preset and no failure here, so the names passed in must
        // match the built-in ones exactly.
        return {};
    }

    // The record's type decides which formats can preview it, and the date with the key decides
    // which record counts as the newest. The creator is the same for every record, so a preview
    // made of the creator alone has a known text.
    void addRecord(const QString &key, SourceCategory category, const QString &title, const QString &added)
    {
        OriginalSource source;
        source.keyType = QStringLiteral("filename");
        source.sourceType = category;
        source.title = title;
        source.creator = QStringLiteral("Harbor Weekly");
        source.addedDate = added;
        // A failed ASSERT leaves only this helper. The calling test is marked as failed but
        // carries on.
        ASSERT_TRUE(store->appendEvent(key, source));
    }

    // The store is declared before the presenter, so even without TearDown the members would be
    // destroyed in the right order, presenter first.
    std::unique_ptr<OriginalSourceStore> store;
    std::unique_ptr<AttributionFormatPresenter> model;
};

// The bar makes the borders between parts visible: the parts "by ", "{creator}" and " now" become
// "by |{creator}| now". No template below contains a bar itself, so the result can be read only
// one way.
QStringList toStrings(const TemplateRows &rows)
{
    QStringList out;
    for (const TemplateParts &row : rows)
        out.append(row.join(QLatin1Char('|')));
    return out;
}

} // namespace

TEST_F(AttributionFormatPresenterTest, TemplatesAreReadIntoNamesPartsRowsAndFields)
{
    struct Case
    {
        FormatType type;
        QString text;
        // Names come in the order of the text with repeats kept, and without the question mark of
        // an optional token.
        QStringList names;
        // Joined together, the parts give back the exact text, including line breaks and braces
        // that belong to no token.
        QStringList parts;
        QStringList rows;         // each row's parts joined by "|"
        // Fields offered for the type that the text does not use, in the order in which the type
        // lists them.
        QStringList unused;
        // Names that no type knows. A field of another type is not unknown: {studio} in a social
        // template appears neither here nor among the unused fields.
        QStringList unknown;
    };
    const QString dash = QStringLiteral(" \u2014 ");
    // The brace cases fix the parser's rules. In "{cre{creator}" the second opening brace starts
    // the token and "{cre" stays plain text; an unclosed "{year" is a part of its own but not a
    // token; "{}" is a token with an empty name and counts as unknown. Each line break is a part
    // and ends a row, so two breaks alone make three empty rows, and an empty text has no parts
    // but still one row.
    const QList<Case> cases = {
        {FormatType::other, QStringLiteral("by {creator} now"), {QStringLiteral("creator")}, {QStringLiteral("by "), QStringLiteral("{creator}"), QStringLiteral(" now")}, {QStringLiteral("by |{creator}| now")},
         {QStringLiteral("title"), QStringLiteral("year")}, {}},
        {FormatType::other, QStringLiteral("{cre{creator}"), {QStringLiteral("creator")}, {QStringLiteral("{cre"), QStringLiteral("{creator}")}, {QStringLiteral("{cre|{creator}")}, {QStringLiteral("title"), QStringLiteral("year")}, {}},
        {FormatType::other, QStringLiteral("a{}b"), {QStringLiteral("")}, {QStringLiteral("a"), QStringLiteral("{}"), QStringLiteral("b")}, {QStringLiteral("a|{}|b")}, {QStringLiteral("creator"), QStringLiteral("title"), QStringLiteral("year")}, {QStringLiteral("")}},
        {FormatType::other, QStringLiteral("x {year"), {}, {QStringLiteral("x "), QStringLiteral("{year")}, {QStringLiteral("x |{year")}, {QStringLiteral("creator"), QStringLiteral("title"), QStringLiteral("year")}, {}},
        {FormatType::other, QStringLiteral("a}b {year}"), {QStringLiteral("year")}, {QStringLiteral("a}b "), QStringLiteral("{year}")}, {QStringLiteral("a}b |{year}")}, {QStringLiteral("creator"), QStringLiteral("title")}, {}},
        {FormatType::other, QStringLiteral("a\n\nb"), {}, {QStringLiteral("a"), QStringLiteral("\n"), QStringLiteral("\n"), QStringLiteral("b")}, {QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")}, {QStringLiteral("creator"), QStringLiteral("title"), QStringLiteral("year")}, {}},
        {FormatType::other, QStringLiteral("\n\n"), {}, {QStringLiteral("\n"), QStringLiteral("\n")}, {QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}, {QStringLiteral("creator"), QStringLiteral("title"), QStringLiteral("year")}, {}},
        {FormatType::tv, QStringLiteral("{episodeTitle}"), {QStringLiteral("episodeTitle")}, {QStringLiteral("{episodeTitle}")}, {QStringLiteral("{episodeTitle}")},
         {QStringLiteral("network"), QStringLiteral("title"), QStringLiteral("year"), QStringLiteral("season"), QStringLiteral("episode")}, {}},
        {FormatType::social, QStringLiteral("{studio}"), {QStringLiteral("studio")}, {QStringLiteral("{studio}")}, {QStringLiteral("{studio}")},
         {QStringLiteral("platform"), QStringLiteral("handle"), QStringLiteral("display"), QStringLiteral("title"), QStringLiteral("year")}, {}},
        {FormatType::social, QStringLiteral("{nmae} {nmae?}"), {QStringLiteral("nmae"), QStringLiteral("nmae")}, {QStringLiteral("{nmae}"), QStringLiteral(" "), QStringLiteral("{nmae?}")}, {QStringLiteral("{nmae}| |{nmae?}")},
         {QStringLiteral("platform"), QStringLiteral("handle"), QStringLiteral("display"), QStringLiteral("title"), QStringLiteral("year")}, {QStringLiteral("nmae")}},
        {FormatType::social, QStringLiteral("{platform}/{handle}"), {QStringLiteral("platform"), QStringLiteral("handle")}, {QStringLiteral("{platform}"), QStringLiteral("/"), QStringLiteral("{handle}")},
         {QStringLiteral("{platform}|/|{handle}")}, {QStringLiteral("display"), QStringLiteral("title"), QStringLiteral("year")}, {}},
        {FormatType::film, QStringLiteral("{title} ({year?}){}") + dash + QStringLiteral("{studio?}"), {QStringLiteral("title"), QStringLiteral("year"), QStringLiteral(""), QStringLiteral("studio")},
         {QStringLiteral("{title}"), QStringLiteral(" ("), QStringLiteral("{year?}"), QStringLiteral(")"), QStringLiteral("{}"), dash, QStringLiteral("{studio?}")}, {QStringLiteral("{title}| (|{year?}|)|{}|") + dash + QStringLiteral("|{studio?}")},
         {QStringLiteral("director")}, {QStringLiteral("")}},
        {FormatType::film, QStringLiteral(""), {}, {}, {QStringLiteral("")}, {QStringLiteral("title"), QStringLiteral("year"), QStringLiteral("studio"), QStringLiteral("director")}, {}},
    };
    model->load();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(parsedTokenNames(c.text), c.names);
        // The rows are split from these parts and not from the text, so a mistake in parsing shows
        // up in both checks.
        const TemplateParts parts = parseParts(c.text);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(toStrings(splitIntoRows(parts)), c.rows);
        // The type comes first because setEditingFormat writes to the selected type, and the
        // unused fields are worked out against that type's list.
        model->setSelectedType(c.type);
        model->setEditingFormat(c.text);
        EXPECT_EQ(model->unusedFields(), c.unused);
        // Compared as a set, so "{nmae} {nmae?}" reports the name once although it occurs twice.
        EXPECT_EQ(model->unknownTokens(), QSet<QString>(c.unknown.begin(), c.unknown.end()));
    }
    // The full film preset, as shipped.
    model->setSelectedType(FormatType::film);
    model->setEditingFormat(preset(QStringLiteral("full")).formats.value(FormatType::film));
    EXPECT_EQ(model->usedFields(), (QSet<QString>{QStringLiteral("title"), QStringLiteral("year"), QStringLiteral("studio")}));
    EXPECT_EQ(model->unusedFields(), QStringList{QStringLiteral("director")});
}

TEST_F(AttributionFormatPresenterTest, EditsSavesResetsAndPresetsKeepTheStateStraight)
{
    // Before loading nothing is dirty or active.
    EXPECT_FALSE(model->isDirty());
    EXPECT_FALSE(model->activePresetName());

    model->load();
    // Nothing has been saved in a new home, so the edited and the saved text of each type both
    // start as the standard template.
    for (FormatType type : allFormatTypes) {
        EXPECT_EQ(model->formatStrings().value(type), standardTemplate(type));
        EXPECT_EQ(model->savedStrings().value(type), standardTemplate(type));
    }
    EXPECT_EQ(model->selectedType(), FormatType::social);
    EXPECT_EQ(model->editingFormat(), QStringLiteral("{platform}/{handle}"));
    EXPECT_EQ(model->activePresetName(), QStringLiteral("standard"));
    EXPECT_FALSE(model->isDirty());

    // A film edit survives a trip to tv; an edit typed back is clean.
    model->setSelectedType(FormatType::film);
    model->setEditingFormat(QStringLiteral("{title}"));
    model->setSelectedType(FormatType::tv);
    EXPECT_EQ(model->editingFormat(), standardTemplate(FormatType::tv));
    model->setSelectedType(FormatType::film);
    EXPECT_EQ(model->editingFormat(), QStringLiteral("{title}"));
    // Dirt is tracked per type: the film edit must not mark tv, but it does make the whole model
    // dirty.
    EXPECT_TRUE(model->isTypeDirty(FormatType::film));
    EXPECT_FALSE(model->isTypeDirty(FormatType::tv));
    EXPECT_TRUE(model->isDirty());
    EXPECT_EQ(model->activePresetName(), QStringLiteral("standard")); // unsaved edits leave the preset
    model->setEditingFormat(standardTemplate(FormatType::film));
    EXPECT_FALSE(model->isDirty());

    // Reset of a type saved as its default stays clean.
    model->setEditingFormat(QStringLiteral("{studio}"));
    // Reset puts back the standard template, which for film is also the saved text at this point,
    // so nothing is left to save.
    model->resetCurrentTypeToDefault();
    EXPECT_FALSE(model->isTypeDirty(FormatType::film));

    // One type saved with its own text shows "custom"; reset then is dirty and stores nothing.
    model->setEditingFormat(QStringLiteral("{studio} {year}"));
    // Stores the selected type alone. The settings give no value at all for tv, which is different
    // from holding its standard text.
    model->commitCurrentType();
    EXPECT_EQ(settings().attributionFormat(QStringLiteral("film")), QStringLiteral("{studio} {year}"));
    EXPECT_FALSE(settings().attributionFormat(QStringLiteral("tv")));
    EXPECT_FALSE(model->activePresetName());
    // No script is installed in this test, so the save finds none and raises the note. The
    // templates are stored all the same.
    EXPECT_TRUE(model->luaNotFound());
    model->resetCurrentTypeToDefault();
    EXPECT_TRUE(model->isTypeDirty(FormatType::film));
    EXPECT_EQ(settings().attributionFormat(QStringLiteral("film")), QStringLiteral("{studio} {year}"));
    // Revert goes back to the saved text, whereas reset goes to the standard one. The two differ
    // here because film was saved with its own text.
    model->revertCurrentType();
    EXPECT_EQ(model->editingFormat(), QStringLiteral("{studio} {year}"));
    EXPECT_FALSE(model->isDirty());

    // "full" replaces unsaved edits, stores all seven and leaves the script note alone.
    model->setSelectedType(FormatType::music);
    // This edit is never saved, which lets the next step show that a preset replaces pending edits
    // and the stored texts together.
    model->setEditingFormat(QStringLiteral("{artist}!"));
    model->applyPreset(preset(QStringLiteral("full")));
    for (FormatType type : allFormatTypes)
        EXPECT_EQ(settings().attributionFormat(toString(type)), preset(QStringLiteral("full")).formats.value(type));
    EXPECT_EQ(model->editingFormat(), preset(QStringLiteral("full")).formats.value(FormatType::music));
    EXPECT_EQ(model->activePresetName(), QStringLiteral("full"));
    EXPECT_FALSE(model->isDirty());
    EXPECT_TRUE(model->luaNotFound());

    // A new showing reloads from storage and drops unsaved edits.
    model->setEditingFormat(QStringLiteral("{album}"));
    model->load();
    EXPECT_EQ(model->editingFormat(), preset(QStringLiteral("full")).formats.value(FormatType::music));
    EXPECT_FALSE(model->isDirty());
}

TEST_F(AttributionFormatPresenterTest, SavingAllStoresEveryTypeAndRewritesOnlyTheScriptBlock)
{
    // A short period keeps the wait for the saved note to end brief.
    model->setSavedNoteDuration(std::chrono::milliseconds(50));
    model->load();
    model->setSelectedType(FormatType::film);
    // Quotes, a backslash and a line break all have a meaning inside a Lua string. The settings
    // must hold them unchanged, as escaping belongs only to the script.
    model->setEditingFormat(QStringLiteral("{title} \"{year}\"\\\n{studio}"));

    // Without a script the templates are still stored and the note stays until a save finds one.
    model->commitChanges();
    EXPECT_TRUE(model->luaNotFound());
    EXPECT_TRUE(model->committed());
    for (FormatType type : allFormatTypes)
        EXPECT_TRUE(settings().attributionFormat(toString(type))) << toString(type).toStdString();
    EXPECT_EQ(settings().attributionFormat(QStringLiteral("film")), QStringLiteral("{title} \"{year}\"\\\n{studio}"));
    EXPECT_FALSE(model->isDirty());
    // The saved note ends by itself after its period, but the missing script note has no time
    // limit and must still be there on the next line.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->committed(); }, kEventLimitMs));
    EXPECT_TRUE(model->luaNotFound());

    const QString path = installScript();
    model->applyPreset(preset(QStringLiteral("minimal")));
    EXPECT_TRUE(model->luaNotFound()); // presets leave the note as it was
    // Saving a single type is enough to look for the script again and clear the note.
    model->commitCurrentType();
    EXPECT_FALSE(model->luaNotFound());

    model->setEditingFormat(QStringLiteral("{studio}\r{year}"));
    model->commitChanges();
    const QByteArray script = readFile(path);
    EXPECT_TRUE(script.startsWith("-- overlay\n" + Begin + "\n"));
    EXPECT_TRUE(script.endsWith(End + "\n-- overlay\n"));
    // The carriage return reaches the script as a backslash and the letter r, since a raw one
    // would break the quoted string.
    EXPECT_TRUE(script.contains("film    = \"{studio}\\r{year}\""));
    // This type was not edited here; its text comes from the preset. Finding it shows that the
    // block is written for the other types too.
    EXPECT_TRUE(script.contains("other   = \"{creator}\""));
    EXPECT_FALSE(script.contains("\nold\n"));
}

TEST_F(AttributionFormatPresenterTest, InsertionWithoutTheEditorGoesInAtTheLastReportedCaret)
{
    model->load();
    model->setSelectedType(FormatType::film);
    model->setEditingFormat(QStringLiteral("{studio}"));
    model->setCursorPosition(0);
    model->insertField(QStringLiteral("year"));
    EXPECT_EQ(model->editingFormat(), QStringLiteral("{year}{studio}"));
    // "{year}" is six characters long, so a caret at 0 ends up at 6, right behind the inserted
    // field.
    EXPECT_EQ(model->cursorPosition(), 6);

    // The text is 14 characters long, so a caret of 99 is brought back to 14. The break goes in at
    // the end and the caret moves to 15.
    model->setCursorPosition(99);
    model->insertLineBreak();
    EXPECT_EQ(model->editingFormat(), QStringLiteral("{year}{studio}\n"));
    EXPECT_EQ(model->cursorPosition(), 15);

    // A caret between the halves of one character moves past it.
    model->setEditingFormat(QStringLiteral("a\U0001F3AC"));
    // The clapper sign takes two UTF-16 units, at 1 and 2, so position 2 lies between its halves.
    // Inserting there would split the character, and the caret moves on to 3.
    model->setCursorPosition(2);
    model->insertField(QStringLiteral("title"));
    EXPECT_EQ(model->editingFormat(), QStringLiteral("a\U0001F3AC{title}"));

    // A focused editor takes the text itself.
    QStringList handed;
    model->setFocusedInsertion([&](const QString &text) {
        handed.append(text);
        // Returning true says that the editor has taken the text, so the presenter must not insert
        // it a second time. The check below expects its own text unchanged.
        return true;
    });
    model->insertField(QStringLiteral("director"));
    EXPECT_EQ(handed, QStringList{QStringLiteral("{director}")});
    EXPECT_EQ(model->editingFormat(), QStringLiteral("a\U0001F3AC{title}"));
}

TEST_F(AttributionFormatPresenterTest, ThePreviewShowsTheNewestRecordOnceTheStoreHasLoaded)
{
    addRecord(QStringLiteral("a"), SourceCategory::FilmTV, QStringLiteral("A film"), QStringLiteral("2025-01-01 10:00"));
    HeldStoreLoad held;
    // The hold is placed before the load starts, since otherwise the load could finish before the
    // preview is looked at.
    held.hold(*store);
    store->loadInBackground();
    held.waitUntilRead();
    model->load();
    model->setSelectedType(FormatType::film);
    // The spy is created after the type is selected, so a signal it records cannot come from load
    // or from that selection.
    QSignalSpy changed(model.get(), &AttributionFormatPresenter::changed);
    // While the load is held back, the record is on disk but not yet in the preview, which shows
    // the example data instead of waiting.
    EXPECT_EQ(model->previewResult().sourceLabel, QStringLiteral("example"));
    held.release();
    ASSERT_TRUE(waitFor([&changed] { return !changed.isEmpty(); }));
    EXPECT_EQ(model->previewResult().sourceLabel, QStringLiteral("A film"));
}

TEST_F(AttributionFormatPresenterTest, PreviewFollowsTheNewestRecordOrTheDemonstrationData)
{
    model->load();
    EXPECT_EQ(settings().attributionPreviewMode(), QStringLiteral("mostRecent"));

    model->setSelectedType(FormatType::other);
    EXPECT_EQ(model->previewResult().sourceLabel, QStringLiteral("example"));

    addRecord(QStringLiteral("b"), SourceCategory::Manual, QStringLiteral("Older"), QStringLiteral("2024-01-01 10:00"));
    // The larger key is added first, so neither the order of adding nor the date can explain the
    // result below: with equal dates the smaller key "c" wins over "d".
    addRecord(QStringLiteral("d"), SourceCategory::OriginalFootage, QStringLiteral("Same date, larger key"), QStringLiteral("2024-05-01 10:00"));
    addRecord(QStringLiteral("c"), SourceCategory::OriginalFootage, QStringLiteral("Same date, smaller key"), QStringLiteral("2024-05-01 10:00"));
    addRecord(QStringLiteral("a"), SourceCategory::FilmTV, QStringLiteral("A film"), QStringLiteral("2025-01-01 10:00"));
    EXPECT_EQ(model->mostRecentSource(FormatType::other)->title, QStringLiteral("Same date, smaller key"));
    EXPECT_EQ(model->mostRecentSource(FormatType::film)->title, QStringLiteral("A film"));
    // A type without a matching record gives an empty result and does not borrow a record of
    // another type.
    EXPECT_FALSE(model->mostRecentSource(FormatType::tv));
    EXPECT_FALSE(model->mostRecentSource(FormatType::social));
    EXPECT_EQ(model->previewResult().text, QStringLiteral("Harbor Weekly"));
    EXPECT_EQ(model->previewResult().sourceLabel, QStringLiteral("Same date, smaller key"));

    // This record is the newest by date but has an empty title, so the label falls back to a
    // general text.
    addRecord(QStringLiteral("e"), SourceCategory::Manual, QStringLiteral(""), QStringLiteral("2026-01-01 10:00"));
    EXPECT_EQ(model->previewResult().sourceLabel, QStringLiteral("most recent"));
    // Deleted, the newest record before it shows again.
    ASSERT_TRUE(store->deleteKey(QStringLiteral("e")));
    EXPECT_EQ(model->previewResult().sourceLabel, QStringLiteral("Same date, smaller key"));

    // Social is always the demonstration data; a known token outside them stays as typed.
    model->setSelectedType(FormatType::social);
    model->setEditingFormat(QStringLiteral("{handle} {studio}"));
    EXPECT_EQ(model->previewResult().text, QStringLiteral("@tessaroams {studio}"));
    EXPECT_EQ(model->previewResult().sourceLabel, QStringLiteral("example"));

    // An empty template gives an empty preview; the standard template is not used in its place.
    model->setEditingFormat(QString());
    EXPECT_TRUE(model->previewResult().text.isEmpty());

    // Any mode other than "mostRecent" previews the demonstration data.
    model->setSelectedType(FormatType::other);
    for (const QString &mode : {QStringLiteral("example"), QStringLiteral("latest")}) {
        model->setPreviewMode(mode);
        EXPECT_EQ(model->previewResult().sourceLabel, QStringLiteral("example"));
        // The mode is stored exactly as given, even one that the preview treats like "example".
        EXPECT_EQ(settings().attributionPreviewMode(), mode);
    }
}
