/*
 * Drives the attribution format pane through its real widgets and checks what it shows against
 * what the presenter, the settings and the companion script end up holding. In the fixture the
 * source store is loaded first, then makePane() builds a presenter over the settings and that
 * store and hands it to the view. Input goes in as key presses, clicks, pastes or presenter calls;
 * settle() then deletes the widgets that rebuilt rows left behind, and widgets are looked up by
 * object name. The caret editor and the presenter's cutting of long templates are also tested
 * without a pane.
 */
#include "WaitFor.h"

#include "core/attribution/AttributionFormatter.h"
#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/settings/AttributionFormatPresenter.h"
#include "ui/settings/AttributionFormatSettings.h"
#include "ui/settings/CursorAwareTextEditor.h"

#include "TempHome.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

using namespace AttributionFormatter;

namespace {

// The store is a member while panes are locals of the test bodies. A pane is therefore gone before
// TearDown drops the store that its presenter was built on.
class AttributionPaneTest : public TempHomeTest
{
protected:
    // The base set-up comes first because settings(), library() and homePath() are its services.
    // The download folder is set before the store is built, so the store starts with the library
    // already pointing into the test's own home.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        settings().setDownloadFolderPath(homePath(QStringLiteral("Library")));
        store = std::make_unique<OriginalSourceStore>(library());
        // As at start-up, the store is in before the settings open.
        store->whenLoaded().waitForFinished();
    }
    // Undoes SetUp in reverse: the store was built on library(), so it has to go before the base
    // class takes its part down.
    void TearDown() override
    {
        store.reset();
        TempHomeTest::TearDown();
    }

    // The presenter is handed over as a bare pointer and the test keeps only the pane, reaching
    // the presenter through it. Two panes made in one test share the same settings and store, so
    // the second one sees what the first one saved.
    std::unique_ptr<AttributionFormatSettings> makePane()
    {
        auto pane = std::make_unique<AttributionFormatSettings>(new AttributionFormatPresenter(settings(), *store));
        pane->resize(500, 660);
        pane->show();
        return pane;
    }

    // Visible to a user: shown and not hidden by any parent.
    static bool shows(const QWidget *pane, const QString &name)
    {
        // All widgets of the name are tried, since a rebuild can leave an old one beside its
        // replacement; one visible match is enough. isVisibleTo() looks at hiding between the
        // widget and the pane, so the answer does not depend on the pane's own window being on
        // screen.
        for (const QWidget *w : pane->findChildren<QWidget *>(name)) {
            if (w->isVisibleTo(pane))
                return true;
        }
        return false;
    }
    // Returns null when no visible button has the name. The chip tests use that as the sign that a
    // field is already in the template; other callers use the result directly and so count on the
    // button being there.
    static QPushButton *button(const QWidget *pane, const QString &name)
    {
        for (QPushButton *b : pane->findChildren<QPushButton *>(name)) {
            if (b->isVisibleTo(pane))
                return b;
        }
        return nullptr;
    }
    // Rebuilt rows leave their old widgets for the event loop.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Renders and writes a picture only when the environment variable names a folder. The result
    // of the save is not looked at, so a picture that could not be written does not fail the test.
    static void keepShot(QWidget &widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("CORVANTIS_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            widget.grab().save(QDir(folder).filePath(name));
    }

    std::unique_ptr<OriginalSourceStore> store;
};

} // namespace

// The fresh template is {platform}/{handle}. One typed x makes it differ from the saved text and
// brings up the dot, the save and revert buttons and the note; Backspace restores the same text
// and all four go. The unsaved state thus follows a comparison with the saved template, not the
// mere fact that a key was pressed.
TEST_F(AttributionPaneTest, TypingShowsWhatIsUnsavedAndTypingBackClearsIt)
{
    auto pane = makePane();
    settle();
    // The reset and save buttons carry the selected type in their text, which is social on a fresh
    // pane.
    EXPECT_EQ(button(pane.get(), QStringLiteral("resetType"))->text(), QStringLiteral("reset social"));
    EXPECT_FALSE(shows(pane.get(), QStringLiteral("saveType")));
    EXPECT_FALSE(shows(pane.get(), QStringLiteral("revert")));
    EXPECT_FALSE(shows(pane.get(), QStringLiteral("dirtyDot")));
    EXPECT_FALSE(shows(pane.get(), QStringLiteral("unsavedChanges")));
    EXPECT_EQ(pane->findChild<QLabel *>(QStringLiteral("activePreset"))->text(), QStringLiteral("standard"));

    CursorAwareTextEditor *editor = pane->editor();
    editor->setFocus();
    // A new editor's caret stands at the start, so without this move the x would go in before
    // {platform}.
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral("x"));
    settle();
    EXPECT_EQ(pane->presenter()->editingFormat(), QStringLiteral("{platform}/{handle}x"));
    EXPECT_TRUE(shows(pane.get(), QStringLiteral("dirtyDot")));
    EXPECT_EQ(button(pane.get(), QStringLiteral("saveType"))->text(), QStringLiteral("save social"));
    EXPECT_TRUE(shows(pane.get(), QStringLiteral("revert")));
    EXPECT_TRUE(shows(pane.get(), QStringLiteral("unsavedChanges")));
    // The preset label keeps its name while an edit is unsaved.
    EXPECT_EQ(pane->findChild<QLabel *>(QStringLiteral("activePreset"))->text(), QStringLiteral("standard"));

    QTest::keyClick(editor, Qt::Key_Backspace);
    settle();
    EXPECT_FALSE(shows(pane.get(), QStringLiteral("dirtyDot")));
    EXPECT_FALSE(shows(pane.get(), QStringLiteral("saveType")));
    EXPECT_FALSE(shows(pane.get(), QStringLiteral("revert")));
    EXPECT_FALSE(shows(pane.get(), QStringLiteral("unsavedChanges")));
}

// A chip offers a field that the template does not hold yet. Inserting the field takes its chip
// away, and losing the token, by undo or by typing over it, brings the chip back.
TEST_F(AttributionPaneTest, FieldChipsFollowTheTemplateAndInsertAtTheCaret)
{
    auto pane = makePane();
    CursorAwareTextEditor *editor = pane->editor();
    settle();
    ASSERT_TRUE(button(pane.get(), QStringLiteral("field_year")));

    // Unfocused: in at the last reported caret.
    editor->clearFocus();
    // The caret has not been moved, so the last reported position is 0 and {year} goes in ahead of
    // {platform}.
    button(pane.get(), QStringLiteral("field_year"))->click();
    settle();
    EXPECT_EQ(pane->presenter()->editingFormat(), QStringLiteral("{year}{platform}/{handle}"));
    EXPECT_FALSE(button(pane.get(), QStringLiteral("field_year")));

    // Focused: through the editor's own caret, and one undo takes it back.
    editor->setFocus();
    // Qt gives a focus widget only to the active window. Insertion takes a different path when the
    // editor has the focus, so the window is made active and the focus asserted before the chip is
    // clicked; otherwise the unfocused path could be tested twice.
    QApplication::setActiveWindow(pane.get());
    ASSERT_EQ(QApplication::focusWidget(), editor);
    editor->moveCursor(QTextCursor::End);
    button(pane.get(), QStringLiteral("field_display"))->click();
    settle();
    EXPECT_EQ(pane->presenter()->editingFormat(), QStringLiteral("{year}{platform}/{handle}{display}"));
    // The focus is still in the editor after the insertion, so a user can go on typing.
    EXPECT_EQ(QApplication::focusWidget(), editor);
    // A single undo removes the whole {display} token rather than its last character, and leaves
    // the {year} that went in earlier.
    editor->undo();
    settle();
    EXPECT_EQ(pane->presenter()->editingFormat(), QStringLiteral("{year}{platform}/{handle}"));
    EXPECT_TRUE(button(pane.get(), QStringLiteral("field_display")));

    // Deleting the token brings its chip back.
    editor->selectAll();
    // Typing over the selection replaces the whole template. {year} is gone, so its chip returns,
    // while {platform} is in the new text and still has none.
    QTest::keyClicks(editor, QStringLiteral("{platform}"));
    settle();
    EXPECT_TRUE(button(pane.get(), QStringLiteral("field_year")));
    EXPECT_FALSE(button(pane.get(), QStringLiteral("field_platform")));
}

// Two notes with different lifetimes. The saved note ends by itself, here after 300 ms, while the
// note on the missing script remains, as this home holds no companion script. The duration is set
// before the click because the click is what starts the note's time.
TEST_F(AttributionPaneTest, SaveAllShowsSavedForAWhileBesideALastingMissingScriptNote)
{
    auto pane = makePane();
    pane->presenter()->setSavedNoteDuration(std::chrono::milliseconds(300));
    pane->editor()->setFocus();
    QTest::keyClicks(pane->editor(), QStringLiteral("!"));
    button(pane.get(), QStringLiteral("saveAll"))->click();
    EXPECT_TRUE(shows(pane.get(), QStringLiteral("savedNote")));
    EXPECT_TRUE(shows(pane.get(), QStringLiteral("luaNotFound")));
    EXPECT_FALSE(shows(pane.get(), QStringLiteral("unsavedChanges")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shows(pane.get(), QStringLiteral("savedNote")); }, kEventLimitMs));
    EXPECT_TRUE(shows(pane.get(), QStringLiteral("luaNotFound")));
}

// The picker's choice travels through the settings: the first pane is destroyed at the end of the
// block, and the second one reads the stored value when it is built.
TEST_F(AttributionPaneTest, ThePreviewPickerIsKeptAcrossPanes)
{
    {
        auto pane = makePane();
        auto *picker = pane->findChild<QComboBox *>(QStringLiteral("previewMode"));
        EXPECT_EQ(picker->currentData().toString(), QStringLiteral("mostRecent"));
        picker->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it to act as one.
        Q_EMIT picker->activated(1);
        EXPECT_EQ(settings().attributionPreviewMode(), QStringLiteral("example"));
    }
    auto pane = makePane();
    EXPECT_EQ(pane->findChild<QComboBox *>(QStringLiteral("previewMode"))->currentData().toString(), QStringLiteral("example"));
    EXPECT_EQ(pane->findChild<QLabel *>(QStringLiteral("previewSource"))->text(), QStringLiteral("example"));
    // The template is still {platform}/{handle}: the example's platform Quillvid, the slash as
    // typed, then the handle @tessaroams.
    EXPECT_EQ(pane->findChild<QLabel *>(QStringLiteral("previewText"))->text(), QStringLiteral("Quillvid/@tessaroams"));

    // An empty template shows no preview at all.
    pane->editor()->clear();
    EXPECT_FALSE(shows(pane.get(), QStringLiteral("previewBox")));
    EXPECT_FALSE(shows(pane.get(), QStringLiteral("previewSource")));
}

// setBoundText() pushes text in from outside without reporting an edit. It keeps the caret where
// the new text still reaches that far and otherwise puts it at the end: 9 survives the same text
// and a longer one, and becomes 3 when the text shrinks to {a}.
TEST_F(AttributionPaneTest, TheEditorKeepsOrClampsItsCaretAndReportsOnlyASelectionsStart)
{
    CursorAwareTextEditor editor;
    editor.show();
    QList<int> carets;
    QStringList texts;
    QObject::connect(&editor, &CursorAwareTextEditor::cursorMoved, &editor, [&](int at) { carets.append(at); });
    QObject::connect(&editor, &CursorAwareTextEditor::textEdited, &editor, [&](const QString &t) { texts.append(t); });

    editor.setBoundText(QStringLiteral("{title} ({year})"));
    EXPECT_TRUE(texts.isEmpty()); // a push is not an edit
    QTextCursor caret = editor.textCursor();
    // Position 9 lies just behind the opening bracket: seven characters of {title}, a space and
    // the bracket.
    caret.setPosition(9);
    editor.setTextCursor(caret);
    EXPECT_EQ(carets.last(), 9);

    editor.setBoundText(QStringLiteral("{title} ({year})"));
    EXPECT_EQ(editor.textCursor().position(), 9);
    editor.setBoundText(QStringLiteral("{title} ({year?})"));
    EXPECT_EQ(editor.textCursor().position(), 9);
    editor.setBoundText(QStringLiteral("{a}"));
    EXPECT_EQ(editor.textCursor().position(), 3);

    editor.setBoundText(QStringLiteral("{title} ({year})"));
    // The anchor goes to 2 and the moving end to 7, so the cursor's own position() is 7 while the
    // report gives the start, 2.
    caret.setPosition(2);
    caret.setPosition(7, QTextCursor::KeepAnchor);
    editor.setTextCursor(caret);
    EXPECT_EQ(carets.last(), 2);

    // Formatted text arrives as plain text.
    auto *styled = new QMimeData;
    // Only HTML is set, so there is no plain text on the clipboard to fall back on and the
    // conversion has to happen on the way in. The clipboard takes ownership of the object, hence
    // the bare new.
    styled->setHtml(QStringLiteral("<b>{studio}</b> <i>now</i>"));
    QApplication::clipboard()->setMimeData(styled);
    // Moving to the end also drops the selection from 2 to 7, which the paste would otherwise
    // replace.
    editor.moveCursor(QTextCursor::End);
    editor.paste();
    EXPECT_EQ(texts.last(), QStringLiteral("{title} ({year}){studio} now"));
    // 16 characters of {title} ({year}) and 12 of {studio} now put the caret at 28.
    EXPECT_EQ(carets.last(), 28);
    EXPECT_EQ(editor.document()->toHtml().contains(QStringLiteral("<b>")), false);
}

// The line break splits the template into two rows, and the first carries the mark for it.
// {stuido} is not a known field, so it gets a label of its own kind in the second row and passes
// through the preview unchanged, while the fields around it are filled in.
TEST_F(AttributionPaneTest, AnUnknownTokenShowsRedAmongAlternatingRows)
{
    auto pane = makePane();
    pane->presenter()->setSelectedType(FormatType::film);
    pane->presenter()->setEditingFormat(QStringLiteral("{title} ({year?})\n{stuido} \u2014 {director}"));
    settle();
    QList<QFrame *> rows;
    for (QFrame *row : pane->findChildren<QFrame *>(QStringLiteral("templateRow"))) {
        if (row->isVisibleTo(pane.get()))
            rows.append(row);
    }
    ASSERT_EQ(rows.size(), 2);
    EXPECT_NE(rows[0]->styleSheet(), rows[1]->styleSheet());
    // This lookup does not filter on visibility, so labels of replaced rows would be counted as
    // well; settle() has deleted those by now.
    const auto unknown = pane->findChildren<QLabel *>(QStringLiteral("unknownToken"));
    ASSERT_EQ(unknown.size(), 1);
    EXPECT_EQ(unknown.first()->text(), QStringLiteral("{stuido}"));
    EXPECT_EQ(rows[0]->findChildren<QLabel *>(QStringLiteral("rowBreak")).size(), 1);
    EXPECT_EQ(rows[1]->findChildren<QLabel *>(QStringLiteral("rowBreak")).size(), 0);
    // Unknown tokens stay as typed in the preview too.
    EXPECT_EQ(pane->findChild<QLabel *>(QStringLiteral("previewText"))->text(),
              QStringLiteral("The Lantern Keeper (1997)\n{stuido} \u2014 Odile Marchetti"));
    // Lets pending layout and painting run before the picture is taken.
    QCoreApplication::processEvents();
    keepShot(*pane, QStringLiteral("attribution-pane-two-rows.png"));

    // Line breaks alone show no rows.
    pane->presenter()->setEditingFormat(QStringLiteral("\n\n"));
    settle();
    EXPECT_FALSE(shows(pane.get(), QStringLiteral("templateRows")));
}

// The companion script as Resolve would load it: the real Lua compiler must accept the block.
TEST_F(AttributionPaneTest, SaveAllWritesAScriptBlockThatLuaAccepts)
{
    const QString luac = QStandardPaths::findExecutable(QStringLiteral("luac5.4"));
    if (luac.isEmpty())
        GTEST_SKIP() << "luac5.4 is not installed";
    // The script is put in place before the save that looks for it. Only the lines between the two
    // markers are to be rewritten; the text after the end marker must survive, since the probe
    // below finds and replaces it.
    const QString script = writeFile(QStringLiteral(".local/share/DaVinciResolve/Fusion/Scripts/Edit/Brontaq.lua"),
                                     "local M = {}\n-- %%CORVANTIS_FORMAT_BEGIN%%\nlocal FORMAT = {}\n"
                                     "-- %%CORVANTIS_FORMAT_END%%\nprint(FORMAT.film)\nreturn M\n");
    auto pane = makePane();
    pane->presenter()->setSelectedType(FormatType::film);
    // Double quotes, a backslash and a line break each have to be escaped in a quoted Lua string;
    // written as they are, they would end the string early or break its syntax.
    pane->presenter()->setEditingFormat(QStringLiteral("{title} \"{year}\" \\ \n{studio}"));
    button(pane.get(), QStringLiteral("saveAll"))->click();
    EXPECT_FALSE(shows(pane.get(), QStringLiteral("luaNotFound")));

    QProcess check;
    // With -p luac only parses the script and writes no output file.
    check.start(luac, {QStringLiteral("-p"), script});
    ASSERT_TRUE(check.waitForFinished(kEventLimitMs));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();

    // Lua itself reads back the seven stored templates.
    const QString lua = QStandardPaths::findExecutable(QStringLiteral("lua5.4"));
    // With only the compiler at hand the syntax check stands alone and the test ends as passed.
    if (lua.isEmpty())
        return;
    QString body = QString::fromUtf8(readFile(script));
    // The probe is the saved script with its last two lines swapped for a loop that writes
    // key=template for the seven types. A zero byte ends each entry, because a template can itself
    // contain line breaks.
    body.replace(QStringLiteral("print(FORMAT.film)\nreturn M\n"),
                 QStringLiteral("for _, k in ipairs({'social','film','tv','game','music','stock','other'}) do "
                                "io.write(k, '=', FORMAT[k], '\\0') end\n"));
    const QString probe = writeFile(QStringLiteral("probe.lua"), body.toUtf8());
    QProcess run;
    run.start(lua, {probe});
    ASSERT_TRUE(run.waitForFinished(kEventLimitMs));
    const QList<QByteArray> entries = run.readAllStandardOutput().split('\0');
    QStringList expected;
    // What Lua read must equal what the settings hold, type by type. The lists are compared in
    // order, so the keys in the Lua loop have to stand in the order of allFormatTypes.
    for (FormatType type : allFormatTypes)
        expected << toString(type) + QLatin1Char('=') + *settings().attributionFormat(toString(type));
    QStringList got;
    for (const QByteArray &entry : entries) {
        // The output ends with a zero byte, so the split leaves an empty last entry, which is
        // dropped here.
        if (!entry.isEmpty())
            got << QString::fromUtf8(entry);
    }
    EXPECT_EQ(got, expected);
    // Film is second in the list. Comparing it with the literal also catches a mistake that the
    // settings and the script would share.
    EXPECT_EQ(got[1], QStringLiteral("film={title} \"{year}\" \\ \n{studio}"));
}

// A pasted template of any size is kept whole, while the preview and the rows, redone on every
// keystroke, show only its start and say so; nothing widens the pane past its window.
TEST_F(AttributionPaneTest, AHugePastedTemplateIsKeptWholeWhileThePaneShowsItsStart)
{
    const QString unbroken = QString(1 << 20, QLatin1Char('x'));
    QString tokens;
    // Stops at the first whole line past 1,048,576 characters: 52,429 lines of 20 characters,
    // 1,048,580 in all. The first case has nowhere to wrap, the second has a huge number of fields
    // and rows.
    while (tokens.size() < (1 << 20))
        tokens += QStringLiteral("{platform} {handle}\n");
    const struct {
        const char *name;
        QString text;
    } cases[] = {{"one unbroken megabyte", unbroken}, {"a megabyte of fields", tokens}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto pane = makePane();
        settle();
        // Taken before the paste as the limit for the pane's minimum width afterwards; a label
        // that demanded room for its full text would push the minimum beyond it.
        const int width = pane->width();
        CursorAwareTextEditor *editor = pane->editor();
        editor->setFocus();
        editor->selectAll();
        auto *clip = new QMimeData;
        clip->setText(c.text);
        QApplication::clipboard()->setMimeData(clip);
        editor->paste();
        settle();
        EXPECT_EQ(pane->presenter()->editingFormat(), c.text);

        const QString preview = pane->presenter()->previewResult().text;
        // A filled-in field can be longer than its token, so the preview may exceed the shown
        // length, but by no more than double.
        EXPECT_LE(preview.size(), 2 * AttributionFormatPresenter::shownTemplateLength);
        EXPECT_TRUE(preview.endsWith(AttributionFormatPresenter::cutMark));
        // A label for each token would come to over a hundred thousand in the second case, so this
        // bound holds only if the rows are built from the cut start.
        EXPECT_LE(pane->findChildren<QLabel *>().size(), 1000);
        EXPECT_TRUE(shows(pane.get(), QStringLiteral("templateCut")));
        EXPECT_LE(pane->minimumSizeHint().width(), width);
        // Comparing addresses tells the first case from the second, which works because the loop
        // takes c by reference.
        keepShot(*pane, QStringLiteral("attribution-pasted-%1.png").arg(&c == cases ? QStringLiteral("text") : QStringLiteral("fields")));

        // A key typed after the paste must extend the full text, not the shortened start that the
        // pane displays.
        QTest::keyClicks(editor, QStringLiteral("y"));
        settle();
        EXPECT_EQ(pane->presenter()->editingFormat(), c.text + QLatin1Char('y'));
    }
}

// The cut moves back when it would split something. The filler ends three characters before the
// bound: {title} would be cut behind {ti, so it is left out whole, while {a} fits exactly and
// stays, and only the b after it goes. A character made of two UTF-16 units that starts one before
// the bound is dropped as a pair.
TEST(AttributionTemplateShown, TheShownStartNeverEndsInsideAField)
{
    const qsizetype bound = AttributionFormatPresenter::shownTemplateLength;
    const QString filler(bound - 3, QLatin1Char('a'));
    const struct {
        const char *name;
        QString format;
        QString shown;
        bool cut;
    } cases[] = {
        {"short enough", QStringLiteral("{title} by {creator}"), QStringLiteral("{title} by {creator}"), false},
        {"field across the bound", filler + QStringLiteral("{title}"), filler, true},
        {"field ending at the bound", filler + QStringLiteral("{a}b"), filler + QStringLiteral("{a}"), true},
        {"character pair across the bound", QString(bound - 1, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x8E\xAC"),
         QString(bound - 1, QLatin1Char('a')), true},
    };
    for (const auto &c : cases) {
        bool cut = false;
        EXPECT_EQ(AttributionFormatPresenter::shownTemplate(c.format, &cut), c.shown) << c.name;
        EXPECT_EQ(cut, c.cut) << c.name;
    }
}
