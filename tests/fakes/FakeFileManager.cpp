// A stand-in file manager for the desktop-service tests: the private session bus that a test
// starts activates it on the first call to org.freedesktop.FileManager1, and it writes each call
// it answers, one line of "<method> <uri>", to the file named by its one argument.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTimer>

class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    explicit FakeFileManager(QString record)
        : m_record(std::move(record))
    {
    }

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &) { write(QStringLiteral("ShowItems"), uris); }
    void ShowFolders(const QStringList &uris, const QString &) { write(QStringLiteral("ShowFolders"), uris); }

private:
    void write(const QString &method, const QStringList &uris)
    {
        QFile file(m_record);
        if (file.open(QIODevice::Append | QIODevice::Text)) {
            for (const QString &uri : uris)
                file.write((method + QLatin1Char(' ') + uri + QLatin1Char('\n')).toUtf8());
        }
        // One call is all a test makes: the reply goes out, then the stand-in leaves.
        QTimer::singleShot(1000, QCoreApplication::instance(), &QCoreApplication::quit);
    }

    QString m_record;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 2)
        return 2;
    FakeFileManager manager(app.arguments().at(1));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                            QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.FileManager1")))
        return 1;
    // A copy that is never called leaves on its own.
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}

#include "FakeFileManager.moc"
