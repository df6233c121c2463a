#pragma once

#include <QPushButton>
#include <QStringList>

// A variable word of the quality sentence: accent-coloured monospaced text with a small chevron,
// no bezel. A click pops up the menu of its alternatives 2 pixels under its left end; choosing
// one reports the entry's text.
class DownloadPill final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadPill)

public:
    explicit DownloadPill(QWidget *parent = nullptr);

    void setPill(const QString &title, const QStringList &entries);
    QString pillTitle() const { return m_title; }
    QStringList entries() const { return m_entries; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void entryChosen(const QString &entry);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void popUpMenu();

    QString m_title;
    QStringList m_entries;
};
