#pragma once

#include <QString>
#include <QStringList>

// The project label rule, shared by the main window's label field and the playlist dialog.
// Lengths count code points: every character the rule keeps is one user-perceived character, so
// a digit outside the Basic Multilingual Plane counts once.
namespace ProjectLabel {

inline constexpr int maxLength = 24;
inline constexpr int minLength = 3;      // a non-empty label needs at least this many
inline constexpr int maxSuggestions = 5; // listed and reachable with the arrow keys

// One pass over a typed text: lower-case; ASCII letters, anything Unicode counts as a number and
// "-" stay; a space becomes "-"; everything else goes; "--" becomes "-" once, left to right;
// the first 24 characters are kept. A run of three dashes leaves two, as one pass does.
QString normalizeOnce(const QString &text);
// The text the field settles on: normalizeOnce repeated until nothing changes.
QString normalize(const QString &text);

// Number of characters (code points) of a normalised label.
int length(const QString &label);
// Empty (no label) or at least three characters.
bool isValid(const QString &label);

// The logged labels, in their order, that begin with `label` (case-sensitive) and are longer;
// nothing for an empty label.
QStringList suggestions(const QStringList &allTags, const QString &label);

} // namespace ProjectLabel
