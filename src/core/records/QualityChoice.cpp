/*
 * Turns a quality choice into its text, and a text back into an optional choice.
 */
#include "core/records/QualityChoice.h"

QString toString(QualityChoice choice)
{
    switch (choice) {
    case QualityChoice::Default:
        return QStringLiteral("Default");
    case QualityChoice::Highest:
        return QStringLiteral("Highest Quality");
    case QualityChoice::AudioOnly:
        return QStringLiteral("Audio Only");
    }
    // A value matching no case above gives a null string.
    return {};
}

template <>
std::optional<QualityChoice> fromString<QualityChoice>(const QString &text)
{
    return caseWithText(allQualityChoices, text);
}
