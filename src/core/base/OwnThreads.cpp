#include "core/base/OwnThreads.h"

#include <system_error>
#include <thread>
#include <vector>

namespace OwnThreads {

void runOnEach(int threads, const std::function<void()> &work)
{
    std::vector<std::thread> started;
    for (int t = 1; t < threads; ++t) {
        try {
            started.emplace_back(work);
        } catch (const std::system_error &) {
            break; // no thread to spare: the ones started, and this one, take every share
        }
    }
    work();
    for (std::thread &thread : started)
        thread.join();
}

} // namespace OwnThreads
