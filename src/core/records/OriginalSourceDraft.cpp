/*
 * Converts between the editable draft and the stored record. Both directions walk one table of
 * member pointers, so a field added there is copied both ways. Category and title are copied by
 * hand because the record holds them as plain values, not optionals.
 */
#include "core/records/OriginalSourceDraft.h"

namespace {

// Both members of a pair must name the same field: a mismatched pair has the same types and would
// still compile.
struct FieldPair
{
    QString OriginalSourceDraft::*draft;
    std::optional<QString> OriginalSource::*record;
};

// Every optional text a draft can fill, and that fills a draft; obtainedURL is never set from a
// draft.
const FieldPair draftFields[] = {
    {&OriginalSourceDraft::year, &OriginalSource::year},
    {&OriginalSourceDraft::director, &OriginalSource::director},
    {&OriginalSourceDraft::studio, &OriginalSource::studio},
    {&OriginalSourceDraft::developer, &OriginalSource::developer},
    {&OriginalSourceDraft::platform, &OriginalSource::platform},
    {&OriginalSourceDraft::season, &OriginalSource::season},
    {&OriginalSourceDraft::episode, &OriginalSource::episode},
    {&OriginalSourceDraft::episodeTitle, &OriginalSource::episodeTitle},
    {&OriginalSourceDraft::outlet, &OriginalSource::outlet},
    {&OriginalSourceDraft::provider, &OriginalSource::provider},
    {&OriginalSourceDraft::agency, &OriginalSource::agency},
    {&OriginalSourceDraft::album, &OriginalSource::album},
    {&OriginalSourceDraft::assetId, &OriginalSource::assetId},
    {&OriginalSourceDraft::wikidataId, &OriginalSource::wikidataId},
    {&OriginalSourceDraft::license, &OriginalSource::license},
    {&OriginalSourceDraft::creator, &OriginalSource::creator},
    {&OriginalSourceDraft::sourceDescription, &OriginalSource::sourceDescription},
    {&OriginalSourceDraft::notes, &OriginalSource::notes},
};

} // namespace

// A draft holding only a year, say "1999", gives false.
bool OriginalSourceDraft::isPopulated() const
{
    return !title.isEmpty() || !notes.isEmpty() || !creator.isEmpty();
}

OriginalSource OriginalSourceDraft::toOriginalSource(const QString &keyType, const QDateTime &now) const
{
    OriginalSource source;
    source.keyType = keyType;
    source.sourceType = category;
    source.title = title;
    for (const FieldPair &field : draftFields) {
        const QString &text = this->*field.draft;
        // An empty text leaves the optional unset, so toJson() omits its key instead of writing an
        // empty value.
        if (!text.isEmpty())
            source.*field.record = text;
    }
    // QDateTime's own formatting is Gregorian with Western digits whatever the user's locale,
    // which is what the stored date must be.
    source.addedDate = now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return source;
}

// The draft has no place for keyType, addedDate or obtainedURL, so converting back takes a new key
// type and date and leaves obtainedURL absent. A year stored as present but empty also comes back
// absent.
OriginalSourceDraft OriginalSourceDraft::fromSource(const OriginalSource &source)
{
    OriginalSourceDraft draft;
    draft.category = source.sourceType;
    draft.title = source.title;
    for (const FieldPair &field : draftFields)
        draft.*field.draft = (source.*field.record).value_or(QString());
    return draft;
}
