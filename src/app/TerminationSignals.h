#pragma once

class QCoreApplication;

// Turns SIGTERM, SIGINT and SIGHUP (the session ending, a terminal closing) into an orderly quit,
// so the shutdown work runs as it does when the user quits.
void quitOnTerminationSignals(QCoreApplication &app);
