/*
 * Forwards each chart call to a table of functions from a module loaded on first need. Without the
 * module every call still gives a usable answer: a null chart, no colours, an empty area or the
 * step unchanged.
 */
#include "ui/stats/ChartModule.h"

#include "core/base/ModuleLoader.h"

#include <QWidget>

namespace {

const ChartModuleFunctions *functions()
{
    // A static local is initialised once even when threads meet here, so a GUI call during
    // preload() waits for that load. A null result is kept as well, so a failed load is not tried
    // again.
    static const ChartModuleFunctions *const loaded = ModuleLoader::functionsOf<ChartModuleFunctions>(
        QStringLiteral("corvantis_charts"), CORVANTIS_CHARTS_BUILD_PATH, chartModuleSymbol,
        "the statistics window shows its figures without charts");
    return loaded;
}

} // namespace

namespace ChartModule {

void preload()
{
    (void)functions();
}

QObject *ringChart(const QList<NamedCount> &platforms, qint64 labelAbove, const RingLook &look)
{
    const ChartModuleFunctions *module = functions();
    return module ? module->ringChart(platforms, labelAbove, look) : nullptr;
}

QList<QColor> sliceColours(QObject *ringChart)
{
    const ChartModuleFunctions *module = functions();
    return module && ringChart ? module->sliceColours(ringChart) : QList<QColor>();
}

QWidget *chartView(QObject *chart, const QString &name, int height, QWidget *parent)
{
    const ChartModuleFunctions *module = functions();
    if (module && chart)
        return module->chartView(chart, name, height, parent);
    // The chart is this function's to take, so it is deleted when no view can hold it; deleting
    // null does nothing.
    delete chart;
    auto *empty = new QWidget(parent);
    empty->setObjectName(name);
    empty->setFixedHeight(height);
    return empty;
}

QWidget *barChart(const QList<NamedCount> &periods, const QString &unit, const BarLook &look, QWidget *parent)
{
    if (const ChartModuleFunctions *module = functions())
        return module->barChart(periods, unit, look, parent);
    // Reached only without the module, so chartView returns its empty area, 120 high.
    return chartView(nullptr, QStringLiteral("timelineChart"), 120, parent);
}

int placeMarks(QWidget *barChart, const QList<NamedCount> &periods, int shownStep)
{
    const ChartModuleFunctions *module = functions();
    // Giving back the step shown tells the caller that no label has changed.
    return module ? module->placeMarks(barChart, periods, shownStep) : shownStep;
}

} // namespace ChartModule
