#pragma once

#include <QWidget>

class QLabel;

// Stands in for a window whose contents are not built yet: the right title and size, and a note.
class PlaceholderWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderWindow)

public:
    explicit PlaceholderWindow(const QString &note = QString(), QWidget *parent = nullptr);

    QString note() const;

private:
    QLabel *m_note;
};
