#pragma once

#include "core/records/HistoryEntry.h"
#include "core/report/CreditsText.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class DiagnosticsManager;
class QWidget;

// The state and actions of the credits export sheet: the history rows the user ticked (fixed, in
// the list's order), the chosen format and citation style, the text they give, the "copied!"
// confirmation, and the copy and save actions. Widget-free; the sheet only shows it.
//
// The texts are built on the GUI thread from the rows and the original-source look-up handed in
// (a handful of rows, each one locked look-up). A save writes on the work pool; a failed
// save raises a warning naming the file and the reason and is logged to the diagnostics log.
//
// Lives on the GUI thread; owned by the sheet. Nothing of it is stored: a new sheet starts at
// "youtube / social", "MLA" and not copied.
class AttributionExportPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttributionExportPresenter)

public:
    struct Services
    {
        CreditsText::SourceLookup lookup; // none: no row has an original source
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
        int copiedMs = 2000; // how long "copied!" shows after a copy
    };

    // diagnostics: where a file that could not be written is logged.
    AttributionExportPresenter(QList<HistoryEntry> entries, DiagnosticsManager &diagnostics, Services services,
                               QObject *parent = nullptr);

    const QList<HistoryEntry> &entries() const { return m_entries; }
    CreditsText::CreditFormat format() const { return m_format; }
    CreditsText::CitStyle citStyle() const { return m_citStyle; }
    void setFormat(CreditsText::CreditFormat format);
    void setCitStyle(CreditsText::CitStyle style);
    // The style row is offered for the academic format only; the style is kept meanwhile.
    bool showsStyleRow() const { return m_format == CreditsText::CreditFormat::Academic; }
    bool copied() const { return m_copied; }

    // "1 source selected", "3 sources selected".
    QString countText() const;
    // The credits text for the rows, format and style as they are now.
    QString preview() const;
    // "copy to clipboard", or "copied!" for a while after a copy.
    QString copyButtonText() const;
    // "credits-yyyy-MM-dd-HHmm.txt" at the presenter's clock.
    QString proposedFileName() const;

    // Puts the preview on the clipboard as plain text; "copied!" shows for the set time, each copy
    // clearing it on its own time.
    void copyToClipboard();
    // Asks where to save and writes the preview there; the sheet stays open.
    void saveToFile();

    // The window the save dialog stands over.
    void setDialogParent(QWidget *parent);

Q_SIGNALS:
    // The format or the style changed, so the preview did.
    void choicesChanged();
    void copiedChanged(bool copied);
    void saved(const QString &path);
    void warningRaised(const QString &title, const QString &text);

private:
    void setCopied(bool copied);

    const QList<HistoryEntry> m_entries;
    DiagnosticsManager &m_diagnostics;
    const Services m_services;
    CreditsText::CreditFormat m_format = CreditsText::CreditFormat::Youtube;
    CreditsText::CitStyle m_citStyle = CreditsText::CitStyle::Mla;
    bool m_copied = false;
    QPointer<QWidget> m_dialogParent;
};
