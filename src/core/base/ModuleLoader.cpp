/*
 * Tries a short list of paths in order and takes the first module that both loads and has the
 * symbol. A place that will not load is passed over silently, so resolveOrWarn() adds the one
 * message for a search that found nothing.
 */
#include "core/base/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcModules, "corvantis.modules")

} // namespace

namespace ModuleLoader {

QFunctionPointer resolve(const QString &name, const char *buildPath, const char *symbol)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList places{
        QDir(programFolder).filePath(QStringLiteral("../" CORVANTIS_INSTALL_LIBDIR "/corvantis/") + name),
        QDir(programFolder).filePath(name),
    };
    if (buildPath)
        places.append(QString::fromUtf8(buildPath));
    for (const QString &place : std::as_const(places)) {
        // Destroying a QLibrary does not unload its module, so the address returned stays valid
        // after this local object goes.
        QLibrary module(place);
        if (!module.load())
            continue;
        if (const QFunctionPointer found = module.resolve(symbol))
            return found;
        // The search goes on, as a later place may hold a module that has it.
        qCWarning(lcModules) << "the module at" << place << "has no" << symbol;
    }
    return nullptr;
}

QFunctionPointer resolveOrWarn(const QString &name, const char *buildPath, const char *symbol, const char *missing)
{
    const QFunctionPointer found = resolve(name, buildPath, symbol);
    if (!found)
        qCWarning(lcModules).noquote() << "no" << name << "module could be loaded;" << missing;
    return found;
}

} // namespace ModuleLoader
