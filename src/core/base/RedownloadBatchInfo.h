#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// The addresses of a re-download batch with the label each was logged under.
struct RedownloadBatchInfo
{
    struct Item
    {
        QString url;
        QString tag;
    };
    QList<Item> items;
    int skippedCount = 0;
};

Q_DECLARE_METATYPE(RedownloadBatchInfo)
