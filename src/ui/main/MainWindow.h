#pragma once

#include <QMainWindow>

// The main window: the address field, the quality sentence and the download queue live here.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
};
