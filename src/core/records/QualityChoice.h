#pragma once

#include "core/base/TextEnum.h"

#include <QString>

#include <array>
#include <optional>

// The quality a user picks for a download. Its text is both what the user sees and what is
// matched when a choice comes back as text.
enum class QualityChoice {
    Default,
    Highest,
    AudioOnly,
};

inline constexpr std::array<QualityChoice, 3> allQualityChoices{
    QualityChoice::Default, QualityChoice::Highest, QualityChoice::AudioOnly};

// "Default", "Highest Quality", "Audio Only".
QString toString(QualityChoice choice);


template <>
std::optional<QualityChoice> fromString<QualityChoice>(const QString &text);
