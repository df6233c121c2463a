#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class Defaults;
class FailurePanel;
class FileNameLine;
class HuePulse;
class PlayerView;
class PreviewPresenter;
class QPushButton;
class QStackedWidget;
class QVariantAnimation;
class SourceDetails;
class SourceDetailsPopover;

// The preview under the queue: "done! saved as...", the file's name, the media slot (the still
// image, the player, or the panel saying the file will not play here) and the actions: reveal
// the file, and add source details.
class PreviewSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewSection)

public:
    // helpPulse: the footer's "help/faq" pulse, which the failure panel's button follows.
    PreviewSection(PreviewPresenter *presenter, SourceDetails *details, HuePulse *helpPulse, Defaults &settings,
                   QWidget *parent = nullptr);

    // The previewed file as the main window derives it: its path, its name as the queue
    // recorded it and its video id (empty for none).
    void setFile(const QString &path, const QString &filename, const QString &videoId);

    FileNameLine *nameLine() const { return m_name; }
    QStackedWidget *mediaSlot() const { return m_slot; }
    // Null until the first file that plays is previewed.
    PlayerView *playerView() const { return m_player; }
    FailurePanel *failurePanel() const { return m_failure; }
    QPushButton *revealButton() const { return m_reveal; }
    QPushButton *sourceButton() const { return m_source; }
    // Built when first opened or asked for: the main window's first picture goes without it.
    SourceDetailsPopover *popover();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshSlot();
    PlayerView *ensurePlayerView();
    void refreshReveal();
    void refreshSource();
    void openPopover();

    PreviewPresenter *m_presenter;
    SourceDetails *m_details;
    QString m_path;
    QString m_filename;
    QString m_videoId;
    FileNameLine *m_name;
    QStackedWidget *m_slot;
    QWidget *m_empty;
    QWidget *m_image;
    FailurePanel *m_failure;
    PlayerView *m_player = nullptr;
    QPushButton *m_reveal;
    QPushButton *m_source;
    QVariantAnimation *m_sourceFade;
    Defaults &m_settings;
    SourceDetailsPopover *m_popover = nullptr;
};
