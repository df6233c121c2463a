#pragma once

#include <QWidget>

class FailedSection;
class HistoryBottomBar;
class HistoryEmptyState;
class HistoryHeader;
class HistoryListModel;
class HistoryRowList;
class HistoryTabPresenter;
class HistoryToolbar;
class IntegrityBanner;
class QLabel;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class WatcherBanner;

// The history tab: toolbar, library banners, the source-filter banner, the list area (failed
// downloads, the pinned column header and the rows, or the empty state) and the bottom bar, with
// the sheets and dialogs the tab presents. Shows the tab presenter it is given and takes ownership of
// it. GUI thread, owned by the history window.
class HistoryTabView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryTabView)

public:
    explicit HistoryTabView(HistoryTabPresenter *presenter, QWidget *parent = nullptr);

    HistoryTabPresenter *tabModel() const { return m_tab; }
    HistoryListModel *model() const { return m_model; }
    HistoryToolbar *toolbar() const { return m_toolbar; }
    // The column header and the rows, built on the turn after the tab (or when asked for here).
    HistoryHeader *header();
    HistoryRowList *rows();
    // The library banners, the failed downloads and the empty state are built when first shown
    // (or asked for here): most openings show none of them.
    WatcherBanner *watcherBanner();
    IntegrityBanner *integrityBanner();
    // The source filter's banner, built when first shown (or asked for here).
    QWidget *sourceFilterBanner();
    QLabel *sourceFilterText();
    QPushButton *clearFilterButton();
    FailedSection *failedSection();
    HistoryEmptyState *emptyState();
    HistoryBottomBar *bottomBar() const { return m_bottom; }
    // The list area on show: the empty state, the list, or nothing while the first load runs.
    QWidget *currentListArea() const;

    // The re-download question; the tab's presenter posts the batch for the choice made.
    QMessageBox *redownloadDialog();
    // "file not found": the locate search found no copy of the file.
    void showFileNotFound();
    static QString fileNotFoundMessage();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void refreshListArea();
    void refreshLibraryBanners();
    // The lowest of the toolbar and the library banners built so far: what a part built later
    // below them follows in the keyboard order.
    QWidget *lowestAboveList() const;
    // The lowest part built so far above the column header: what the header follows in the
    // keyboard order, and the failed section (which stands above it) when it is built.
    QWidget *lowestAboveRows() const;
    void buildList();
    void buildFilterBanner();
    void refreshFilterBanner();
    void refreshAdoption();
    void setDropTargeted(bool on);
    void askRedownload();

    HistoryTabPresenter *m_tab;
    HistoryListModel *m_model;
    HistoryToolbar *m_toolbar;
    // The line under the toolbar, which the library banners follow.
    QWidget *m_bannersAfter;
    WatcherBanner *m_watcherBanner = nullptr;
    IntegrityBanner *m_integrityBanner = nullptr;
    QWidget *m_filterBanner = nullptr;
    QLabel *m_filterText = nullptr;
    QPushButton *m_clearFilter = nullptr;
    QStackedWidget *m_listArea;
    QWidget *m_loading;
    HistoryEmptyState *m_empty = nullptr;
    QWidget *m_list;
    FailedSection *m_failed = nullptr;
    HistoryHeader *m_header = nullptr;
    HistoryRowList *m_rows = nullptr;
    HistoryBottomBar *m_bottom;
    QWidget *m_externalSheet = nullptr;
    QWidget *m_batchSheet = nullptr;
    bool m_shownUnpainted = false; // shown, and not painted since
};
