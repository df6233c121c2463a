// Writes the start-up benchmark's download log: the log of BenchLog.h with ROWS rows.
//
//   StartupLog PATH ROWS
#include "BenchLog.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3 || std::atoi(argv[2]) < 0) {
        std::fprintf(stderr, "usage: StartupLog PATH ROWS\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    writeBenchLog(QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]));
    return 0;
}
