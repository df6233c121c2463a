#pragma once

#include "core/records/OriginalSourceDraft.h"

// Every text field of a draft, as a pointer and its name in the stored record; the record and
// category tests walk it so that no field is forgotten.
struct DraftText
{
    QString OriginalSourceDraft::*member;
    const char *recordKey;
};

inline constexpr DraftText DraftTexts[] = {
    {&OriginalSourceDraft::title, "title"},
    {&OriginalSourceDraft::year, "year"},
    {&OriginalSourceDraft::director, "director"},
    {&OriginalSourceDraft::studio, "studio"},
    {&OriginalSourceDraft::developer, "developer"},
    {&OriginalSourceDraft::platform, "platform"},
    {&OriginalSourceDraft::season, "season"},
    {&OriginalSourceDraft::episode, "episode"},
    {&OriginalSourceDraft::episodeTitle, "episodeTitle"},
    {&OriginalSourceDraft::outlet, "outlet"},
    {&OriginalSourceDraft::provider, "provider"},
    {&OriginalSourceDraft::agency, "agency"},
    {&OriginalSourceDraft::album, "album"},
    {&OriginalSourceDraft::assetId, "assetId"},
    {&OriginalSourceDraft::wikidataId, "wikidataId"},
    {&OriginalSourceDraft::license, "license"},
    {&OriginalSourceDraft::creator, "creator"},
    {&OriginalSourceDraft::sourceDescription, "sourceDescription"},
    {&OriginalSourceDraft::notes, "notes"},
};
