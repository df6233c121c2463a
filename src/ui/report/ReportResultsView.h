#pragma once

#include "core/report/ReportChoices.h"

#include <QMap>
#include <QWidget>

class MiddleElidedLabel;
class ProjectAnalysisPresenter;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// What the source report shows after an analysis: the project header and counts, the band about
// sources without provenance, the format, style and "show:" pickers, the chosen report, and the
// row of actions. Every text and availability comes from the presenter; the map, the CSV table and
// the HTML view sit in slots of the body that their own views fill. GUI thread; owned by the
// report view.
class ReportResultsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportResultsView)

public:
    explicit ReportResultsView(ProjectAnalysisPresenter *presenter, QWidget *parent = nullptr);

    // Puts `view` in the body slot of `format` (the map, csv or html), in place of its stand-in.
    void setBodySlot(ProjectAnalysis::ReportFormat format, QWidget *view);
    // The guided tour's banner goes here, above the header.
    QHBoxLayout *tourBannerSlot() const { return m_bannerSlot; }

    QString bodyText() const;
    QWidget *currentBody() const;
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *verifyButton() const { return m_verify; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *exportButton() const { return m_export; }
    QMenu *exportMenu() const { return m_exportMenu; }
    QPushButton *showInHistoryButton() const { return m_showInHistory; }
    QWidget *untaggedBand() const { return m_band; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeBand();
    QWidget *makePickers();
    QWidget *makeActions();
    QWidget *placeholder(const QString &text);
    void refreshResult();
    void refreshChoices();
    void refreshActions();
    int actionRowWidth() const;
    void placeActions();

    ProjectAnalysisPresenter *m_presenter;
    QHBoxLayout *m_bannerSlot = nullptr;
    QLineEdit *m_project = nullptr;
    MiddleElidedLabel *m_timeline = nullptr;
    QLabel *m_counts = nullptr;
    QLabel *m_readError = nullptr;
    QWidget *m_band = nullptr;
    QWidget *m_bandDivider = nullptr;
    QLabel *m_bandText = nullptr;
    QPushButton *m_showInHistory = nullptr;
    QButtonGroup *m_formats = nullptr;
    QLabel *m_description = nullptr;
    QWidget *m_styleRow = nullptr;
    QButtonGroup *m_styles = nullptr;
    QWidget *m_filterRow = nullptr;
    QMap<ProjectAnalysis::ConfidenceFilter, QPushButton *> m_filters;
    QStackedWidget *m_body = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QMap<ProjectAnalysis::ReportFormat, QWidget *> m_slots;
    QHBoxLayout *m_anotherRow = nullptr;
    QHBoxLayout *m_actionRow = nullptr;
    QPushButton *m_another = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_verify = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_export = nullptr;
    QMenu *m_exportMenu = nullptr;
};
