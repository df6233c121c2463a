#include "app/Application.h"
#include "platform/FontConfigWarmUp.h"

int main(int argc, char **argv)
{
    // Begun before the application object, so the font configuration loads while the platform
    // connects to the display; Qt's own part of it follows while the application starts its
    // services.
    FontConfigWarmUp fonts;
    Application app(argc, argv);
    fonts.applicationStarted();
    const int code = app.start([&fonts] { fonts.wait(); });
    // Qt's part works on the application's font database: it ends before the application object
    // goes, also in a copy that handed its address over and made no window.
    fonts.wait();
    return code;
}
