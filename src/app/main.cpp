#include "Application.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    // The web engine is loaded only when a window first shows a page, after the application
    // object exists; it shares its contexts only when asked before that object is made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    Application app(argc, argv);
    return app.start();
}
