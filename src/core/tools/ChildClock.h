#pragma once

#include <QtGlobal>

#include <chrono>

// A child's time limit is there for a child that hangs, not for one that waits its turn. Children
// inherit the priority of the work that starts them, and the fingerprints and the library's scan
// run at the lowest there is: on a busy machine (an editor rendering beside Corvantis) such a child
// can wait a minute for a processor and use a second of it. The kernel counts, for each thread,
// the time it was ready to run and waited; that time is given back to the child's limit.
namespace ChildClock {

// How much longer a child that has reached its time `limit` may run: the time its threads waited
// for a processor beyond `granted`, which grows by the answer. The kernel adds a wait to that count
// only once the thread runs again, and a child far behind busier work can wait longer than an
// extension lasts: so a child ready to run that has waited at least as long as it ran, and has not
// yet run for its whole limit, is given what it has not run of it. Zero for a child that sleeps (a
// hang) once its waits are given back, for one that has run its whole limit, and where the system
// keeps no such counts (the limit is then counted in the time that passed, as it always was).
std::chrono::milliseconds extension(qint64 pid, std::chrono::milliseconds limit, std::chrono::milliseconds &granted);

} // namespace ChildClock
