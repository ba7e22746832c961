// The worker processes that run the Poppler passes of a count. Each file is
// one job; a worker that dies, or passes its file's memory or keeps silent
// past its time, is ended and its file reported as run out; a new worker
// takes the next job. Several workers count files at once while the driver
// takes their results in the order of their tickets. A worker program that
// does not start, whose workers end again and again before they say that
// they run, or that says what no worker of ours says, cannot run: that is
// told once (with the system's limit when one stops it) and, while no
// worker runs, files are counted in this process, as when the program is
// missing. Workers are tried again a while later and at the next count.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/count/count_here.h"
#include "app/core/count/count_job.h"
#include "app/core/count/worker_silence.h"
#include "platform/worker_process.h"

class CountWorkers {
public:
    // `tell` shows a message to the user.
    explicit CountWorkers(int size = 1, std::function<void(const std::string&)> tell = nullptr);
    ~CountWorkers();
    CountWorkers(const CountWorkers&) = delete;
    CountWorkers& operator=(const CountWorkers&) = delete;

    int Size() const { return static_cast<int>(m_slots.size()); }
    // Queues the job under the ticket; it starts as soon as a worker is
    // free (`first`: ahead of the queue). Callers wait for their results in
    // the order of their tickets, so the lowest ticket not yet counted is
    // the one waited for next: it starts before any other queued job. The
    // rest start largest file first, so that a long file does not start
    // last.
    void Submit(long ticket, const CountJob& job, bool first = false);
    // Jobs queued ahead of their need, in the same order, with the sizes
    // of their files already known; the workers are looked at once for all
    // of them, not once a job.
    struct Ahead {
        long ticket;
        CountJob job;
        unsigned long long size;
    };
    void SubmitAhead(std::vector<Ahead> jobs);
    // Waits for the ticket's result. `whileWaiting` runs between checks
    // (at most kCheckInterval apart); when it returns false the job is
    // abandoned and Wait returns false, as it does for a ticket that is not
    // known.
    static constexpr std::chrono::milliseconds kCheckInterval{20};
    bool Wait(long ticket, CountJobResult& result, const std::function<bool()>& whileWaiting);
    // Abandons jobs (a worker running or holding one is ended).
    void Cancel(long ticket) { Cancel(std::vector<long>{ticket}); }
    void Cancel(const std::vector<long>& tickets);
    // Jobs not yet counted: queued, running or sent behind a running one.
    size_t Unfinished() const;
    // Tells every worker, and the server that starts them, to end when idle,
    // without waiting: they end while the caller goes on, and the
    // destructor reaps them. Only the destructor may follow.
    void AskToEnd();
    // About the memory the results not yet waited for take.
    unsigned long long HeldBytes() const { return m_heldBytes; }
    // About the memory of the largest result these workers gave so far: an
    // estimate of what each job not yet counted will take once it is.
    unsigned long long LargestResultBytes() const { return m_largestResult; }
    // Workers are started again, however the last start went (a new count).
    void StartAgain();
    // Tells once that files cannot be opened for a limit of the system
    // (errno as SystemLimitText takes it), not for a fault of theirs.
    void TellCannotOpen(int error);

private:
    struct Queued {
        long ticket;
        CountJob job;
        unsigned long long size = 0;  // of the file, for the order of the queue
        bool first = false;           // stays ahead of the files ordered by size
    };
    void Enqueue(Queued queued);
    struct Slot {
        platform::WorkerProcess process;
        long ticket = 0;  // 0: free
        CountJob job;
        WorkerSilence silence;
        bool heard = false;  // its process said that it runs
        long long fileBytes = -1;  // of the job's file, once needed (-1: not looked at)
        // Small page-only jobs sent behind the running one, so that the
        // worker goes on without waiting for the program (several workers
        // only). A longer job never waits behind another.
        std::deque<Queued> next;
    };
    // Gives queued jobs to free workers.
    void StartQueued();
    // The workers worth having for the queue: every one for long jobs, as
    // many as its work keeps busy for a count of pages alone.
    size_t WorkersWanted() const;
    // Moves the job waited for next, when it is queued, in front of the
    // jobs ordered by size.
    void PutAwaitedFirst();
    bool Launch(Slot& slot, const Queued& job);
    // Reads what the busy workers sent and applies the bounds, waiting up
    // to `milliseconds` for something to arrive.
    void Service(int milliseconds);
    // Takes the answers that arrived; false when the worker said what no
    // worker of ours says.
    bool TakeAnswers(Slot& slot, std::chrono::steady_clock::time_point now);
    void Finish(Slot& slot, const CountJobResult& result);
    void RanOut(Slot& slot);
    // The slot's worker ended (or was ended) before it said that it runs,
    // or said what no worker says: its jobs go back to the queue. Several
    // such ends in a row, with no answer in between, mean that the program
    // cannot run.
    void EndedUnheard(Slot& slot);
    // `error`: why a worker could not start (errno), 0 when it started
    // and then could not run.
    void TellCannotRun(int error);
    void NoWorkers();
    // No start is tried now: one failed a while ago.
    bool NoStarts();
    bool AnyRunning() const;
    // The results not yet waited for, and the memory they take.
    void Keep(long ticket, CountJobResult result);
    CountJobResult Drop(std::map<long, CountJobResult>::iterator done);
    // Ends the slot's worker; what it held, but for the tickets given, is
    // queued again, ahead of the rest.
    void Requeue(Slot& slot, const std::vector<long>& except);
    static bool Holds(const Slot& slot, const std::vector<long>& tickets);
    bool StartWorker(Slot& slot);

    std::vector<std::unique_ptr<Slot>> m_slots;
    std::deque<Queued> m_queue;
    std::map<long, CountJobResult> m_done;
    unsigned long long m_heldBytes = 0;  // of m_done
    unsigned long long m_largestResult = 0;
    std::function<void(const std::string&)> m_tell;
    // No worker can be started (no program, one that cannot run, or a
    // limit of the system): while none runs, jobs are counted here when
    // they are waited for.
    bool m_noWorkers = false;
    std::chrono::steady_clock::time_point m_noWorkersSince;
    bool m_cannotRun = false;  // told
    bool m_cannotOpenTold = false;
    int m_unheardEnds = 0;     // in a row
    std::chrono::steady_clock::time_point m_lastWatch;  // of the memory and silence checks
};

// What stopped a start or an open when a limit of the system did (too many
// files or processes, no memory); empty for other errors.
std::string SystemLimitText(int error);

// One worker per core (at most 8).
int DefaultCountWorkers();

// About the memory a result takes while it waits for the driver.
unsigned long long ResultBytes(const CountJobResult& result);

