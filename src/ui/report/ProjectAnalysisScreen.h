#pragma once

#include <QString>
#include <QWidget>

class ProjectAnalysisModel;
class QLabel;
class QPlainTextEdit;

// The source report tab, as far as it goes yet: it analyses the timeline it was opened with when
// first shown, and any timeline file dropped on it, and lists the model's result as plain text,
// with the line that says why a file could not be read. Shows its model; owns nothing else. GUI
// thread.
class ProjectAnalysisScreen : public QWidget
{
    Q_OBJECT

public:
    // initialFile: a timeline to analyse when the screen is first shown; empty for none.
    ProjectAnalysisScreen(ProjectAnalysisModel *model, const QString &initialFile, QWidget *parent = nullptr);

    ProjectAnalysisModel *model() const { return m_model; }
    QString resultText() const;
    QString errorText() const;
    QString statusText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void refresh();

    ProjectAnalysisModel *m_model;
    QString m_initialFile;
    bool m_shown = false;
    QLabel *m_status;
    QLabel *m_error;
    QPlainTextEdit *m_result;
};
