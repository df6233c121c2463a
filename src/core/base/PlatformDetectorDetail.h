#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Text helpers shared by the platform detector and the creator-name rules.
namespace PlatformDetector::detail {

inline constexpr char kInstagramDomain[] = "instagram.com";

// True when `domain` occurs in `text` with no letter, digit or hyphen right before it, so that a
// longer name that merely ends in the same letters is not taken for the domain.
bool containsDomain(const QString &text, const QString &domain);

// The text as an address with a host, else nothing.
std::optional<QUrl> webAddress(const QString &text);

// The text with its first character (a whole code point) upper-cased and the rest unchanged.
QString upperFirst(const QString &text);

bool holdsLetter(const QString &text);

} // namespace PlatformDetector::detail
