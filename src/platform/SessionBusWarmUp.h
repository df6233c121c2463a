#pragma once

#include <thread>

// Connects to the desktop's session bus on a thread of its own, begun as the application starts
// its services. The main window's first label announces its text to the desktop's accessibility bridge,
// and the bridge's first use connects to the session bus and waits for the connection: 2.5 ms of
// the main thread's start-up spent asleep, and much longer where no bus answers at once. Qt keeps
// one session connection for the process, and a second asker waits only for what the first has
// not done yet.
class SessionBusWarmUp final
{
public:
    // Once the application object exists: the connection belongs to it. Only on a platform whose
    // accessibility bridge connects.
    SessionBusWarmUp();

private:
    // Joined as this goes: the connection's attempt must end before the application object does.
    std::jthread m_thread;
};
