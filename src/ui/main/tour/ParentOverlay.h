#pragma once

#include <QWidget>

// A layer over its whole parent widget, kept on top and at the parent's size.
class ParentOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit ParentOverlay(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
