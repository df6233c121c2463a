#pragma once

#include <QString>

#include <optional>

// What a stock library's file naming tells about a clip.
struct StockInfo
{
    QString provider;              // the library's display name
    QString assetId;               // the agency's asset id from the name; empty when none is taken
    std::optional<QString> url;    // the asset's page, where the id is known
    std::optional<QString> creatorName;
    std::optional<QString> title;  // only from a Getty Images name with words after its number

    friend bool operator==(const StockInfo &, const StockInfo &) = default;
};
