// Renders the application icon's drawing to the PNG sizes that desktops look for, at build time:
//   corvantis_render_icon <drawing.svg> <output folder> <size>...
// Each size goes to <output folder>/<size>x<size>/corvantis.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts as the first argument, so four is the least that leaves room
    // for one size. A wrong command line ends with 2, a file that cannot be read or written with
    // 1.
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: corvantis_render_icon drawing.svg folder size...\n");
        return 2;
    }
    QSvgRenderer drawing(args.at(1));
    if (!drawing.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    // Sizes are rendered in the order given, so a bad one stops the run with the earlier pictures
    // already written.
    for (const QString &arg : args.mid(3)) {
        bool ok = false;
        const int size = arg.toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", qPrintable(arg));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; without this, whatever the drawing leaves uncovered
        // would show them.
        image.fill(Qt::transparent);
        {
            // The painter's scope closes before the image is saved, which ends the painting first.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            drawing.render(&painter);
        }
        const QString folder = QStringLiteral("%1/%2x%2").arg(args.at(2)).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/corvantis.png"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
