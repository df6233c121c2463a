#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QScrollArea>

class HelpPagePresenter;
class PrivacySection;
class QLabel;
class QPushButton;
class QToolButton;
class RestoreEntry;
class SampleProjectSection;
class UpdateCoreSection;

// The help window's page: one long scrolling column of help in a fixed order, a contents box
// whose links scroll to their topics, the Update Core section, the download-error and
// troubleshooting entries, the open-source notices and the footer with the version lines.
//
// An anchor is a registered widget (a topic block, an error entry's title line); scrolling to
// it puts its top at the viewport's top, and an anchor that names nothing leaves the page where
// it is. The sample project, the restore entry and the privacy section each sit in a slot of
// their own, built by their own classes.
//
// GUI thread. The help window controller builds one per window and shows it as the window; the
// view owns its presenter.
class HelpView final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpView)

public:
    enum class Slot { SampleProject, Restore, Privacy };

    explicit HelpView(HelpPagePresenter *presenter, QWidget *parent = nullptr);

    HelpPagePresenter *presenter() const { return m_presenter; }

    // The widget an anchor names, or null.
    QWidget *anchorWidget(const QString &anchor) const;
    QStringList anchors() const { return m_anchors.keys(); }
    // Scrolls so that the anchor's top is at the top of the visible area; false when no such
    // anchor exists (the page does not move).
    bool scrollToAnchor(const QString &anchor);
    // Where the anchor's top lies in the page, or -1.
    int anchorOffset(const QString &anchor) const;

    QWidget *slot(Slot which) const;
    QList<QPushButton *> contentsLinks() const { return m_contentsLinks; }
    UpdateCoreSection *updateCore() const { return m_updateCore; }
    SampleProjectSection *sampleProject() const { return m_sampleProject; }
    RestoreEntry *restoreEntry() const { return m_restoreEntry; }
    PrivacySection *privacy() const { return m_privacy; }
    QToolButton *noticesDisclosure() const;
    QWidget *noticesContent() const;
    QLabel *versionLine() const { return m_versionLine; }
    QLabel *toolsLine() const { return m_toolsLine; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void registerAnchor(const QString &anchor, QWidget *target);
    QWidget *contentsBox(QWidget *page);
    QPushButton *tocLink(const QString &title, QWidget *parent);
    QWidget *footer(QWidget *page);
    void refreshFooter();

    HelpPagePresenter *m_presenter;
    QHash<QString, QPointer<QWidget>> m_anchors;
    QMap<Slot, QWidget *> m_slots;
    QList<QPushButton *> m_contentsLinks;
    UpdateCoreSection *m_updateCore = nullptr;
    SampleProjectSection *m_sampleProject = nullptr;
    RestoreEntry *m_restoreEntry = nullptr;
    PrivacySection *m_privacy = nullptr;
    QWidget *m_notices = nullptr;
    QLabel *m_versionLine = nullptr;
    QLabel *m_toolsLine = nullptr;
};
