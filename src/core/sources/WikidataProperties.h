#pragma once

#include <QString>

// The Wikidata property ids Corvantis reads from an item's claims.
namespace WikidataProperties {

inline const QString propInstanceOf = QStringLiteral("P31");
inline const QString propDirector = QStringLiteral("P57");
inline const QString propProduction = QStringLiteral("P272");
inline const QString propPublicationDate = QStringLiteral("P577");
inline const QString propDeveloper = QStringLiteral("P178");
inline const QString propPlatform = QStringLiteral("P400");
inline const QString propPerformer = QStringLiteral("P175");
inline const QString propComposer = QStringLiteral("P86");
inline const QString propPartOf = QStringLiteral("P361"); // read as the album
inline const QString propRecordLabel = QStringLiteral("P264");
inline const QString propSubclassOf = QStringLiteral("P279");

} // namespace WikidataProperties
