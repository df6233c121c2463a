#pragma once

#include <QWidget>

class DownloadPill;
class AddressEntryPresenter;
class QualitySentencePresenter;
class QLabel;
class QStackedWidget;
class QToolButton;

// The sentence under the address field that says what a download will produce ("get the video
// at default quality"), its two pills, the info button and the hint line; for a direct image
// address, a note that format settings do not apply.
class QualitySentence final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QualitySentence)

public:
    // The sentence follows the address, which can turn it into the image note.
    QualitySentence(QualitySentencePresenter *model, AddressEntryPresenter *entry, QWidget *parent = nullptr);

    DownloadPill *formatPill() const { return m_formatPill; }
    DownloadPill *secondPill() const { return m_secondPill; }
    bool showsImageNote() const;

private:
    void refresh();
    void showInfo(bool shown);

    QualitySentencePresenter *m_model;
    AddressEntryPresenter *m_entry;
    QStackedWidget *m_forms;
    QWidget *m_sentence;
    QWidget *m_imageNote;
    DownloadPill *m_formatPill;
    DownloadPill *m_secondPill;
    QLabel *m_connective;
    QLabel *m_hint;
    QToolButton *m_info;
    QWidget *m_popover = nullptr;
};
