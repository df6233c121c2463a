#include "app/Application.h"
#include "platform/FontConfigWarmUp.h"

int main(int argc, char **argv)
{
    // Begun before the application object, so the font configuration loads while the platform
    // connects to the display.
    FontConfigWarmUp fonts;
    Application app(argc, argv);
    return app.start([&fonts] { fonts.wait(); });
}
