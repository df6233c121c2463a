#pragma once

#include <QWidget>

class QLabel;

// Stands in for a window whose contents are not built yet: the right title and size, and a note.
class PlaceholderWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceholderWindow(const QString &note = QString(), QWidget *parent = nullptr);

    QString note() const;

private:
    QLabel *m_note;
};
