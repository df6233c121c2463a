#include "WaitFor.h"

#include "core/attribution/AttributionFormatter.h"
#include "core/attribution/AttributionTemplateParts.h"
#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/settings/AttributionFormatPresenter.h"

#include "TempHome.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace AttributionFormatter;

namespace {

const QByteArray Begin = "-- %%CORVANTIS_FORMAT_BEGIN%%";
const QByteArray End = "-- %%CORVANTIS_FORMAT_END%%";
const QString ScriptPath = QStringLiteral(".local/share/DaVinciResolve/Fusion/Scripts/Edit/Brontaq.lua");

class AttributionFormatPresenterTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Defaults::shared().setDownloadFolderPath(homePath(QStringLiteral("Library")));
        store = std::make_unique<OriginalSourceStore>(library());
        model = std::make_unique<AttributionFormatPresenter>(Defaults::shared(), *store);
    }
    void TearDown() override
    {
        model.reset();
        store.reset();
        TempHomeTest::TearDown();
    }

    QString installScript(const QByteArray &around = "-- overlay\n") const
    {
        return writeFile(ScriptPath, around + Begin + "\nold\n" + End + "\n" + around);
    }

    static FormatPreset preset(const QString &name)
    {
        for (const FormatPreset &p : builtinPresets()) {
            if (p.name == name)
                return p;
        }
        return {};
    }

    void addRecord(const QString &key, SourceCategory category, const QString &title, const QString &added)
    {
        OriginalSource source;
        source.keyType = QStringLiteral("filename");
        source.sourceType = category;
        source.title = title;
        source.creator = QStringLiteral("Harbor Weekly");
        source.addedDate = added;
        ASSERT_TRUE(store->appendEvent(key, source));
    }

    std::unique_ptr<OriginalSourceStore> store;
    std::unique_ptr<AttributionFormatPresenter> model;
};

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
        QStringList names;
        QStringList parts;
        QStringList rows;         // each row's parts joined by "|"
        QStringList unused;
        QStringList unknown;
    };
    const QString dash = QStringLiteral(" \u2014 ");
    const QList<Case> cases = {
        {FormatType::other, "by {creator} now", {"creator"}, {"by ", "{creator}", " now"}, {"by |{creator}| now"},
         {"title", "year"}, {}},
        {FormatType::other, "{cre{creator}", {"creator"}, {"{cre", "{creator}"}, {"{cre|{creator}"}, {"title", "year"}, {}},
        {FormatType::other, "a{}b", {""}, {"a", "{}", "b"}, {"a|{}|b"}, {"creator", "title", "year"}, {""}},
        {FormatType::other, "x {year", {}, {"x ", "{year"}, {"x |{year"}, {"creator", "title", "year"}, {}},
        {FormatType::other, "a}b {year}", {"year"}, {"a}b ", "{year}"}, {"a}b |{year}"}, {"creator", "title"}, {}},
        {FormatType::other, "a\n\nb", {}, {"a", "\n", "\n", "b"}, {"a", "", "b"}, {"creator", "title", "year"}, {}},
        {FormatType::other, "\n\n", {}, {"\n", "\n"}, {"", "", ""}, {"creator", "title", "year"}, {}},
        {FormatType::tv, "{episodeTitle}", {"episodeTitle"}, {"{episodeTitle}"}, {"{episodeTitle}"},
         {"network", "title", "year", "season", "episode"}, {}},
        {FormatType::social, "{studio}", {"studio"}, {"{studio}"}, {"{studio}"},
         {"platform", "handle", "display", "title", "year"}, {}},
        {FormatType::social, "{nmae} {nmae?}", {"nmae", "nmae"}, {"{nmae}", " ", "{nmae?}"}, {"{nmae}| |{nmae?}"},
         {"platform", "handle", "display", "title", "year"}, {"nmae"}},
        {FormatType::social, "{platform}/{handle}", {"platform", "handle"}, {"{platform}", "/", "{handle}"},
         {"{platform}|/|{handle}"}, {"display", "title", "year"}, {}},
        {FormatType::film, "{title} ({year?}){}" + dash + "{studio?}", {"title", "year", "", "studio"},
         {"{title}", " (", "{year?}", ")", "{}", dash, "{studio?}"}, {"{title}| (|{year?}|)|{}|" + dash + "|{studio?}"},
         {"director"}, {""}},
        {FormatType::film, "", {}, {}, {""}, {"title", "year", "studio", "director"}, {}},
    };
    model->load();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(parsedTokenNames(c.text), c.names);
        const TemplateParts parts = parseParts(c.text);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(toStrings(splitIntoRows(parts)), c.rows);
        model->setSelectedType(c.type);
        model->setEditingFormat(c.text);
        EXPECT_EQ(model->unusedFields(), c.unused);
        EXPECT_EQ(model->unknownTokens(), QSet<QString>(c.unknown.begin(), c.unknown.end()));
    }
    // The full film preset, as shipped.
    model->setSelectedType(FormatType::film);
    model->setEditingFormat(preset(QStringLiteral("full")).formats.value(FormatType::film));
    EXPECT_EQ(model->usedFields(), (QSet<QString>{"title", "year", "studio"}));
    EXPECT_EQ(model->unusedFields(), QStringList{"director"});
}

TEST_F(AttributionFormatPresenterTest, EditsSavesResetsAndPresetsKeepTheStateStraight)
{
    // Before loading nothing is dirty or active.
    EXPECT_FALSE(model->isDirty());
    EXPECT_FALSE(model->activePresetName());

    model->load();
    for (FormatType type : allFormatTypes) {
        EXPECT_EQ(model->formatStrings().value(type), standardTemplate(type));
        EXPECT_EQ(model->savedStrings().value(type), standardTemplate(type));
    }
    EXPECT_EQ(model->selectedType(), FormatType::social);
    EXPECT_EQ(model->editingFormat(), "{platform}/{handle}");
    EXPECT_EQ(model->activePresetName(), "standard");
    EXPECT_FALSE(model->isDirty());

    // A film edit survives a trip to tv; an edit typed back is clean.
    model->setSelectedType(FormatType::film);
    model->setEditingFormat(QStringLiteral("{title}"));
    model->setSelectedType(FormatType::tv);
    EXPECT_EQ(model->editingFormat(), standardTemplate(FormatType::tv));
    model->setSelectedType(FormatType::film);
    EXPECT_EQ(model->editingFormat(), "{title}");
    EXPECT_TRUE(model->isTypeDirty(FormatType::film));
    EXPECT_FALSE(model->isTypeDirty(FormatType::tv));
    EXPECT_TRUE(model->isDirty());
    EXPECT_EQ(model->activePresetName(), "standard"); // unsaved edits leave the preset
    model->setEditingFormat(standardTemplate(FormatType::film));
    EXPECT_FALSE(model->isDirty());

    // Reset of a type saved as its default stays clean.
    model->setEditingFormat(QStringLiteral("{studio}"));
    model->resetCurrentTypeToDefault();
    EXPECT_FALSE(model->isTypeDirty(FormatType::film));

    // One type saved with its own text shows "custom"; reset then is dirty and stores nothing.
    model->setEditingFormat(QStringLiteral("{studio} {year}"));
    model->commitCurrentType();
    EXPECT_EQ(Defaults::shared().attributionFormat(QStringLiteral("film")), "{studio} {year}");
    EXPECT_FALSE(Defaults::shared().attributionFormat(QStringLiteral("tv")));
    EXPECT_FALSE(model->activePresetName());
    EXPECT_TRUE(model->luaNotFound());
    model->resetCurrentTypeToDefault();
    EXPECT_TRUE(model->isTypeDirty(FormatType::film));
    EXPECT_EQ(Defaults::shared().attributionFormat(QStringLiteral("film")), "{studio} {year}");
    model->revertCurrentType();
    EXPECT_EQ(model->editingFormat(), "{studio} {year}");
    EXPECT_FALSE(model->isDirty());

    // "full" replaces unsaved edits, stores all seven and leaves the script note alone.
    model->setSelectedType(FormatType::music);
    model->setEditingFormat(QStringLiteral("{artist}!"));
    model->applyPreset(preset(QStringLiteral("full")));
    for (FormatType type : allFormatTypes)
        EXPECT_EQ(Defaults::shared().attributionFormat(toString(type)), preset(QStringLiteral("full")).formats.value(type));
    EXPECT_EQ(model->editingFormat(), preset(QStringLiteral("full")).formats.value(FormatType::music));
    EXPECT_EQ(model->activePresetName(), "full");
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
    model->setSavedNoteDuration(std::chrono::milliseconds(50));
    model->load();
    model->setSelectedType(FormatType::film);
    model->setEditingFormat(QStringLiteral("{title} \"{year}\"\\\n{studio}"));

    // Without a script the templates are still stored and the note stays until a save finds one.
    model->commitChanges();
    EXPECT_TRUE(model->luaNotFound());
    EXPECT_TRUE(model->committed());
    for (FormatType type : allFormatTypes)
        EXPECT_TRUE(Defaults::shared().attributionFormat(toString(type))) << toString(type).toStdString();
    EXPECT_EQ(Defaults::shared().attributionFormat(QStringLiteral("film")), "{title} \"{year}\"\\\n{studio}");
    EXPECT_FALSE(model->isDirty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->committed(); }, kEventLimitMs));
    EXPECT_TRUE(model->luaNotFound());

    const QString path = installScript();
    model->applyPreset(preset(QStringLiteral("minimal")));
    EXPECT_TRUE(model->luaNotFound()); // presets leave the note as it was
    model->commitCurrentType();
    EXPECT_FALSE(model->luaNotFound());

    model->setEditingFormat(QStringLiteral("{studio}\r{year}"));
    model->commitChanges();
    const QByteArray script = readFile(path);
    EXPECT_TRUE(script.startsWith("-- overlay\n" + Begin + "\n"));
    EXPECT_TRUE(script.endsWith(End + "\n-- overlay\n"));
    EXPECT_TRUE(script.contains("film    = \"{studio}\\r{year}\""));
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
    EXPECT_EQ(model->editingFormat(), "{year}{studio}");
    EXPECT_EQ(model->cursorPosition(), 6);

    model->setCursorPosition(99);
    model->insertLineBreak();
    EXPECT_EQ(model->editingFormat(), "{year}{studio}\n");
    EXPECT_EQ(model->cursorPosition(), 15);

    // A caret between the halves of one character moves past it.
    model->setEditingFormat(QStringLiteral("a\U0001F3AC"));
    model->setCursorPosition(2);
    model->insertField(QStringLiteral("title"));
    EXPECT_EQ(model->editingFormat(), QStringLiteral("a\U0001F3AC{title}"));

    // A focused editor takes the text itself.
    QStringList handed;
    model->setFocusedInsertion([&](const QString &text) {
        handed.append(text);
        return true;
    });
    model->insertField(QStringLiteral("director"));
    EXPECT_EQ(handed, QStringList{"{director}"});
    EXPECT_EQ(model->editingFormat(), QStringLiteral("a\U0001F3AC{title}"));
}

TEST_F(AttributionFormatPresenterTest, PreviewFollowsTheNewestRecordOrTheDemonstrationData)
{
    model->load();
    EXPECT_EQ(Defaults::shared().attributionPreviewMode(), "mostRecent");

    model->setSelectedType(FormatType::other);
    EXPECT_EQ(model->previewResult().sourceLabel, "example");

    addRecord("b", SourceCategory::Manual, "Older", "2024-01-01 10:00");
    addRecord("d", SourceCategory::OriginalFootage, "Same date, larger key", "2024-05-01 10:00");
    addRecord("c", SourceCategory::OriginalFootage, "Same date, smaller key", "2024-05-01 10:00");
    addRecord("a", SourceCategory::FilmTV, "A film", "2025-01-01 10:00");
    EXPECT_EQ(model->mostRecentSource(FormatType::other)->title, "Same date, smaller key");
    EXPECT_EQ(model->mostRecentSource(FormatType::film)->title, "A film");
    EXPECT_FALSE(model->mostRecentSource(FormatType::tv));
    EXPECT_FALSE(model->mostRecentSource(FormatType::social));
    EXPECT_EQ(model->previewResult().text, "Harbor Weekly");
    EXPECT_EQ(model->previewResult().sourceLabel, "Same date, smaller key");

    addRecord("e", SourceCategory::Manual, "", "2026-01-01 10:00");
    EXPECT_EQ(model->previewResult().sourceLabel, "most recent");

    // Social is always the demonstration data; a known token outside them stays as typed.
    model->setSelectedType(FormatType::social);
    model->setEditingFormat(QStringLiteral("{handle} {studio}"));
    EXPECT_EQ(model->previewResult().text, "@tessaroams {studio}");
    EXPECT_EQ(model->previewResult().sourceLabel, "example");

    model->setEditingFormat(QString());
    EXPECT_TRUE(model->previewResult().text.isEmpty());

    // Any mode other than "mostRecent" previews the demonstration data.
    model->setSelectedType(FormatType::other);
    for (const QString &mode : {QStringLiteral("example"), QStringLiteral("latest")}) {
        model->setPreviewMode(mode);
        EXPECT_EQ(model->previewResult().sourceLabel, "example");
        EXPECT_EQ(Defaults::shared().attributionPreviewMode(), mode);
    }
}
