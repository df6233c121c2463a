#pragma once

#include "core/download/PlaylistItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

// The playlist dialog's state and answers: the playlist's entries with their ticks, the label
// typed in the dialog, and the three ways out (the single video of the user's link, the ticked
// entries, or cancel). It never closes anything itself: whoever shows the dialog closes it when
// an answer arrives. Rows are the entries in playlist order; the check state is the tick.
class PlaylistDialogModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaylistDialogModel)

public:
    // items: every entry arrives ticked. singleVideoURL: the entry the user's link names, if any.
    // initialTag: the main window's label; it is filtered at once like anything typed.
    PlaylistDialogModel(const QList<PlaylistItem> &items, const std::optional<QString> &singleVideoURL,
                        const QString &initialTag, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const QList<PlaylistItem> &items() const { return m_items; }
    int selectedCount() const;

    // The texts that follow the state.
    bool offersSingle() const { return m_singleVideoURL.has_value(); }
    QString subtitle() const;
    QString showListText() const;
    QString countText() const;
    QString confirmText() const;
    bool canConfirm() const { return selectedCount() > 0; }

    bool isListShown() const { return m_showList; }
    void showList();

    QString tagText() const { return m_tagText; }
    // Any edit of the label field; the field takes back the filtered text.
    void setTagText(const QString &text);

    void toggle(int row);
    void selectAll();
    void deselectAll();

    // The answers; each reports once through its signal.
    void chooseSingle();
    void confirm();
    void cancel();

Q_SIGNALS:
    void selectionChanged();
    void tagTextChanged(const QString &text);
    void listShownChanged(bool shown);

    void singleChosen(const QString &tag);
    void confirmed(const QList<PlaylistItem> &chosen, const QString &tag);
    void cancelled();

private:
    void setAllSelected(bool selected);

    QList<PlaylistItem> m_items;
    std::optional<QString> m_singleVideoURL;
    bool m_showList = false;
    QString m_tagText;
};
