#include "ui/widgets/WrappedLabel.h"

#include <QFont>
#include <QLabel>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kExplanation = QStringLiteral("checks for new versions at launch and once a day while the app stays "
                                            "open, and asks before it installs anything");

// A plain label with the same text, format, font and margins: the height QLabel itself gives.
int plainHeight(const WrappedLabel &wrapped, int width)
{
    QLabel plain(wrapped.text());
    plain.setWordWrap(true);
    plain.setTextFormat(wrapped.textFormat());
    plain.setFont(wrapped.font());
    plain.setContentsMargins(wrapped.contentsMargins());
    plain.setMargin(wrapped.margin());
    plain.setIndent(wrapped.indent());
    plain.setAlignment(wrapped.alignment());
    return plain.heightForWidth(width);
}

} // namespace

// The heights it remembers are the ones QLabel gives, at every width asked, and a change to what
// the height depends on is measured afresh rather than answered from before.
TEST(WrappedLabelTest, RemembersHeightsUntilWhatTheyDependOnChanges)
{
    struct Change
    {
        const char *name;
        std::function<void(WrappedLabel &)> apply;
    };
    const Change changes[] = {
        {"longer text", [](WrappedLabel &l) { l.setText(kExplanation + QStringLiteral(" ") + kExplanation); }},
        {"larger font",
         [](WrappedLabel &l) {
             QFont font = l.font();
             font.setPixelSize(22);
             l.setFont(font);
         }},
        {"margins", [](WrappedLabel &l) { l.setContentsMargins(40, 10, 40, 10); }},
        {"indent", [](WrappedLabel &l) { l.setIndent(60); }},
        {"rich text", [](WrappedLabel &l) {
             l.setTextFormat(Qt::RichText);
             l.setText(QStringLiteral("<h1>") + kExplanation + QStringLiteral("</h1>"));
         }},
    };
    const int widths[] = {420, 200, 420, 90, 200, 600};
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        WrappedLabel label(kExplanation);
        EXPECT_TRUE(label.wordWrap());
        for (const int width : widths)
            EXPECT_EQ(label.heightForWidth(width), plainHeight(label, width)) << width;
        const int before = label.heightForWidth(200);
        change.apply(label);
        for (const int width : widths)
            EXPECT_EQ(label.heightForWidth(width), plainHeight(label, width)) << width;
        EXPECT_NE(label.heightForWidth(200), before);
    }
}
