#include "ui/widgets/MiddleElidedLabel.h"

#include <QFont>
#include <gtest/gtest.h>

// A long title is shortened to the room its text is drawn in, whatever its script or its breaks,
// and again when the font grows: it shows its start, "…" and its end, and nothing is cut off at
// the edge.
TEST(MiddleElidedLabelTest, ALongTitleFitsItsRoomInAnyScriptAndAfterAFontChange)
{
    const QString titles[] = {
        QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitaensmuetzenabzeichensammlungsausstellung.mp4"),
        QString::fromUtf8("東京の夜景を一晩中撮影した長い記録映像と解説付きの完全版ドキュメンタリー.mp4"),
        QStringLiteral("A title with words that go on and on past the end of any queue row.mp4"),
    };
    for (const QString &title : titles) {
        MiddleElidedLabel label{QString()};
        label.setContentsMargins(6, 0, 6, 0);
        label.resize(180, 20);
        label.setFullText(title);
        for (const bool bold : {false, true}) {
            if (bold) {
                QFont font = label.font();
                font.setWeight(QFont::DemiBold);
                font.setPointSize(font.pointSize() + 2);
                label.setFont(font);
            }
            const QString shown = label.text();
            SCOPED_TRACE((title + (bold ? QStringLiteral(", bold") : QString())).toStdString());
            EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
            EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(title.right(2))) << shown.toStdString();
            EXPECT_EQ(label.fullText(), title);
        }
    }
}
