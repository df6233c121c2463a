#include "MainWindow.h"

#include <QLabel>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Corvantis"));
    setObjectName(QStringLiteral("main"));
    resize(480, 640);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *heading = new QLabel(QStringLiteral("paste a link to download"), central);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    setCentralWidget(central);
}
