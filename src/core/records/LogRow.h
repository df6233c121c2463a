#pragma once

#include <QString>
#include <QStringList>

// One row handed to the download log, its values unencoded, in header order less the download
// date, which the log stamps when it appends. Built with designated initialisers, so a title can
// never land in the address's column; a value left out is written empty.
struct LogRow
{
    QString handle;
    QString displayName;
    QString title;
    QString url;
    QString uploadDate;
    QString videoId;
    QString filename;
    QString projectTag;
    QString sha256;

    friend bool operator==(const LogRow &, const LogRow &) = default;
};

// One row as the log stores it: its download date and its values, decoded. A line need not hold
// ten fields: one cut short or one of more than ten that no repair could place is written back by
// an edit with exactly the fields it was read with, so `fieldCount` and `extra` keep its shape.
struct LoggedRow
{
    static constexpr qsizetype columns = 10;

    QString downloadDate;
    LogRow row;
    // Fields past the tenth, as read.
    QStringList extra;
    // How many fields the line held, the extra ones included.
    qsizetype fieldCount = columns;

    // A row from fields in header order: the one place where a field's position names its column.
    static LoggedRow fromFields(QStringList fields);
    // fromFields that moves the texts out of `fields` and leaves the list's storage to its owner,
    // for a reader that splits every row into the same list.
    static LoggedRow takeFields(QStringList &fields);
    // The fields in header order, as many as were read.
    QStringList fields() const;
    // Whether the line held the field at `index` (from 0, in header order).
    bool holds(qsizetype index) const { return index < fieldCount; }
    // The value at `index` (from 0) of the ten columns; none past the tenth.
    QString *column(qsizetype index);
    const QString *column(qsizetype index) const { return const_cast<LoggedRow *>(this)->column(index); }

    friend bool operator==(const LoggedRow &, const LoggedRow &) = default;
};
