#pragma once

#include "core/base/TextEnum.h"

#include <QString>

#include <optional>

// How serious a diagnostics event is. Stored on disk by its text, never by its number.
enum class DiagnosticsLevel { Debug, Info, Warning, Error };

// Which part of the application an event comes from. Stored on disk by its text.
enum class DiagnosticsCategory {
    App,
    Window,
    Ui,
    Diagnostics,
    Download,
    Proxy,
    Binary,
    Report,
    Metadata,
    History,
    Network,
    Library,
    Legacy,
};

// "debug", "info", "warning", "error".
QString toString(DiagnosticsLevel level);
// "app", "window", "ui", "diagnostics", "download", "proxy", "binary", "report", "metadata",
// "history", "network", "library", "legacy".
QString toString(DiagnosticsCategory category);


template <>
std::optional<DiagnosticsLevel> fromString<DiagnosticsLevel>(const QString &text);
template <>
std::optional<DiagnosticsCategory> fromString<DiagnosticsCategory>(const QString &text);
