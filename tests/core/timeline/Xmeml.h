#pragma once

#include <QString>
#include <QStringList>

// Small Premiere-style XML documents for the timeline tests, shaped like an editor's export: a
// sequence with its rate, one video track of clip items, each clip item naming its file.
namespace Xmeml {

inline QString fileDefinition(const QString &id, const QString &name, const QString &pathurl = {})
{
    QString xml = QStringLiteral("<file id=\"%1\"><name>%2</name>").arg(id, name);
    if (!pathurl.isEmpty())
        xml += QStringLiteral("<pathurl>%1</pathurl>").arg(pathurl);
    return xml + QStringLiteral("<rate><timebase>25</timebase></rate></file>");
}

inline QString fileReference(const QString &id)
{
    return QStringLiteral("<file id=\"%1\"/>").arg(id);
}

inline QString clipItem(const QString &start, const QString &end, const QString &file)
{
    return QStringLiteral("<clipitem id=\"clip\"><name>clip name</name><start>%1</start><end>%2</end>"
                          "<in>0</in><out>10</out>%3</clipitem>")
        .arg(start, end, file);
}

inline QString clipItem(qint64 start, qint64 end, const QString &file)
{
    return clipItem(QString::number(start), QString::number(end), file);
}

// A clip item with its in and out points, as written beside transitions.
inline QString clipItem(qint64 start, qint64 end, qint64 in, qint64 out, const QString &file)
{
    return QStringLiteral("<clipitem id=\"clip\"><name>clip name</name><enabled>TRUE</enabled><duration>900</duration>"
                          "<start>%1</start><end>%2</end><in>%3</in><out>%4</out>%5</clipitem>")
        .arg(start)
        .arg(end)
        .arg(in)
        .arg(out)
        .arg(file);
}

// A cross dissolve between two clip items of a track.
inline QString transitionItem(qint64 start, qint64 end)
{
    return QStringLiteral("<transitionitem><rate><timebase>25</timebase><ntsc>FALSE</ntsc></rate>"
                          "<start>%1</start><end>%2</end><alignment>center</alignment>"
                          "<effect><name>Cross Dissolve</name><effectid>Cross Dissolve</effectid>"
                          "<effectcategory>Dissolve</effectcategory><effecttype>transition</effecttype>"
                          "<mediatype>video</mediatype></effect></transitionitem>")
        .arg(start)
        .arg(end);
}

// rate: the markup inside the sequence's <rate>, e.g. "<timebase>30</timebase>".
inline QString document(const QString &rate, const QStringList &clipItems)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n"
                          "<sequence id=\"sequence-1\"><name>Main Cut</name><rate>%1</rate>\n"
                          "<media><video><track>\n%2\n</track></video></media></sequence>\n</xmeml>\n")
        .arg(rate, clipItems.join(u'\n'));
}

inline QString rate(int timebase, bool ntsc = false)
{
    return QStringLiteral("<timebase>%1</timebase><ntsc>%2</ntsc>")
        .arg(timebase)
        .arg(ntsc ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

} // namespace Xmeml
