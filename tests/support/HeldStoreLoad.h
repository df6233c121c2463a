#pragma once

#include "core/records/OriginalSourceStore.h"

#include <atomic>
#include <future>
#include <memory>

// Holds the next load of an original-source store between its read of the file and taking in
// what it read, until released (at the latest when this goes); later loads pass.
class HeldStoreLoad
{
public:
    HeldStoreLoad() = default;
    HeldStoreLoad(const HeldStoreLoad &) = delete;
    HeldStoreLoad &operator=(const HeldStoreLoad &) = delete;
    ~HeldStoreLoad() { release(); }

    void hold(OriginalSourceStore &store)
    {
        // Shared with the store, which may call it after this is gone.
        store.setLoadPauseForTesting([state = m_state] {
            if (state->taken.exchange(true))
                return;
            state->reached.set_value();
            state->released.wait();
        });
    }
    // Returns once the held load has read the file.
    void waitUntilRead() const { m_state->read.wait(); }
    void release()
    {
        if (!m_state->releasedOnce.exchange(true))
            m_state->release.set_value();
    }

private:
    struct State
    {
        std::atomic<bool> taken{false};
        std::atomic<bool> releasedOnce{false};
        std::promise<void> reached;
        std::shared_future<void> read = reached.get_future().share();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
