// The worker processes that run the Poppler passes of a count. Each file is
// one job; a worker that dies, or passes its file's memory or keeps silent
// past its time, is ended and its file reported as run out; a new worker
// takes the next job. Several workers can count files at once while the
// driver takes their results in the order it wants.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/count_job.h"
#include "platform/worker_process.h"

class CountWorkers {
public:
    explicit CountWorkers(int size = 1);
    ~CountWorkers();
    CountWorkers(const CountWorkers&) = delete;
    CountWorkers& operator=(const CountWorkers&) = delete;

    int Size() const { return static_cast<int>(m_slots.size()); }
    // Starts the job under the ticket on a free worker; false when every
    // worker is busy.
    bool Submit(long ticket, const CountJob& job);
    bool Has(long ticket) const;
    // Waits for the ticket's result. `whileWaiting` runs between checks
    // (about every 20 ms); when it returns false the job is abandoned and
    // Wait returns false.
    bool Wait(long ticket, CountJobResult& result, const std::function<bool()>& whileWaiting);
    // Abandons a job (its worker is ended).
    void Cancel(long ticket);
    // Abandons every job.
    void CancelAll();

private:
    struct Slot {
        platform::WorkerProcess process;
        long ticket = 0;  // 0: free
        CountJob job;
        bool done = false;
        CountJobResult result;
        std::chrono::steady_clock::time_point lastSign;
    };
    // Reads what the busy workers sent and applies the bound.
    void Service();
    void Finish(Slot& slot, const CountJobResult& result);
    void RanOut(Slot& slot);
    Slot* Find(long ticket);
    const Slot* Find(long ticket) const;
    bool StartWorker(Slot& slot);

    std::vector<std::unique_ptr<Slot>> m_slots;
};

// Runs a job in this process, for when no worker program can be started:
// the count state and the words inventory of the caller are kept.
CountJobResult RunCountJobHere(const CountJob& job);
