/*
 * Keeps a fixed set of slots, each pairing a worker process with the job it holds. Submit claims a
 * free slot and sends the encoded job; Wait then calls Service in a loop, which polls the busy
 * workers and finishes a slot with a decoded result or a run-out one. Service handles the busy
 * slots together, so waiting for one ticket also moves the others on. A slot stays taken until
 * Wait collects its result or a cancel drops it.
 */
#include "app/core/count_workers.h"

#include <poll.h>

#include "app/core/count_state.h"
#include "platform/dynamic_library.h"

namespace {

constexpr char kWorkerProgram[] = "tallyleaf-counter";
constexpr int kServiceMilliseconds = 20;

void NoStep(const CountBounds&) {}

CountJobResult RanOutResult() {
    CountJobResult r;
    r.result = kCountCorrupt;
    r.ranOut = true;
    return r;
}

// A worker sends a sign of life before every step; one that stays silent
// well past a step's CPU limit is stuck (or starved) and is ended.
std::chrono::seconds SilenceLimit(const CountBounds& bounds) { return std::chrono::seconds(3 * bounds.pageSeconds + 10); }

}  // namespace

// Both globals are copied first and put back afterwards, so what the job leaves in them does not
// reach the caller, who gets only the returned result.
CountJobResult RunCountJobHere(const CountJob& job) {
    CountState state = g_countState;
    WordsInventory inventory = g_wordsInventory;
    CountJobResult result = RunCountJob(job, NoStep);
    g_countState = state;
    g_wordsInventory = inventory;
    return result;
}

CountWorkers::CountWorkers(int size) {
    // A size of 0 or less still makes one slot; with none, Submit would always return false.
    for (int i = 0; i < (size < 1 ? 1 : size); ++i) m_slots.push_back(std::make_unique<Slot>());
}

CountWorkers::~CountWorkers() {
    for (auto& slot : m_slots) slot->process.Stop();
}

bool CountWorkers::StartWorker(Slot& slot) {
    // A worker outlives its job, so a running one is reused.
    if (slot.process.Running()) return true;
    std::string folder = platform::ProgramFolder();
    if (folder.empty()) return false;
    return slot.process.Start({folder + "/" + kWorkerProgram});
}

CountWorkers::Slot* CountWorkers::Find(long ticket) {
    for (auto& slot : m_slots)
        if (slot->ticket == ticket) return slot.get();
    return nullptr;
}

const CountWorkers::Slot* CountWorkers::Find(long ticket) const {
    for (const auto& slot : m_slots)
        if (slot->ticket == ticket) return slot.get();
    return nullptr;
}

// Ticket 0 marks a free slot; without the first test Has(0) would be true whenever a worker is
// idle.
bool CountWorkers::Has(long ticket) const { return ticket != 0 && Find(ticket) != nullptr; }

bool CountWorkers::Submit(long ticket, const CountJob& job) {
    // Looking up ticket 0 finds a free slot, so real tickets must be nonzero, and distinct because
    // Find returns the first match.
    Slot* slot = Find(0);
    if (!slot) return false;
    slot->ticket = ticket;
    slot->job = job;
    slot->done = false;
    // The silence limit runs from here until the first message of this job arrives.
    slot->lastSign = std::chrono::steady_clock::now();
    bool sent = StartWorker(*slot) && slot->process.Send(EncodeCountJob(job));
    if (!sent) {
        // Retry once with a fresh worker (the old one may have just ended).
        slot->process.Kill();
        sent = StartWorker(*slot) && slot->process.Send(EncodeCountJob(job));
    }
    if (!sent) {
        // No worker program: count here, with Poppler's own checks only.
        slot->process.Kill();
        // This blocks until the count ends; the slot is then done already and the next Wait
        // returns its result at once.
        Finish(*slot, RunCountJobHere(job));
    }
    return true;
}

void CountWorkers::Finish(Slot& slot, const CountJobResult& result) {
    slot.result = result;
    slot.done = true;
}

void CountWorkers::RanOut(Slot& slot) {
    // The process goes first, so nothing it still sends can be read as the answer to the slot's
    // next job.
    slot.process.Kill();
    Finish(slot, RanOutResult());
}

void CountWorkers::Service() {
    std::vector<pollfd> fds;
    for (auto& slot : m_slots)
        if (slot->ticket != 0 && !slot->done && slot->process.Running())
            fds.push_back({slot->process.Descriptor(), POLLIN, 0});
    if (fds.empty()) return;
    ::poll(fds.data(), fds.size(), kServiceMilliseconds);

    // The poll serves only as a timed wait: its outcome is not looked at, and the loop goes
    // through the busy workers itself.
    const auto now = std::chrono::steady_clock::now();
    for (auto& s : m_slots) {
        Slot& slot = *s;
        if (slot.ticket == 0 || slot.done || !slot.process.Running()) continue;
        bool open = slot.process.ReadAvailable();
        std::string message;
        // Messages are drained before a closed pipe is acted on, so a result sent just before the
        // worker ended still counts.
        while (!slot.done && slot.process.TakeMessage(message)) {
            slot.lastSign = now;
            if (message.empty() || message[0] != 'r') continue;  // a sign of life
            CountJobResult result;
            // A result that cannot be decoded is treated like a worker that ran out.
            if (DecodeCountJobResult(message.substr(1), result))
                Finish(slot, result);
            else
                RanOut(slot);
        }
        if (slot.done) continue;
        if (!open) {
            // The worker died (its CPU or memory limit, or a crash): its
            // file could not be counted; the next job gets a new worker.
            RanOut(slot);
        } else if (slot.process.ResidentBytes() > slot.job.bounds.memoryBytes ||
                   now - slot.lastSign > SilenceLimit(slot.job.bounds)) {
            // With pageSeconds at 10 the silence limit is 3 * 10 + 10 = 40 seconds.
            RanOut(slot);
        }
    }
}

bool CountWorkers::Wait(long ticket, CountJobResult& result, const std::function<bool()>& whileWaiting) {
    for (;;) {
        Slot* slot = Find(ticket);
        if (!slot) return false;
        if (slot->done) {
            result = std::move(slot->result);
            // Frees the slot but leaves its worker running for the next job.
            slot->ticket = 0;
            slot->done = false;
            return true;
        }
        Service();
        // A result that arrived in this Service call wins: whileWaiting is not asked, and the next
        // turn returns it.
        if (!slot->done && !whileWaiting()) {
            Cancel(ticket);
            return false;
        }
    }
}

void CountWorkers::Cancel(long ticket) {
    Slot* slot = Find(ticket);
    if (!slot) return;
    // An unfinished worker must end, because results carry no ticket check and a late one would be
    // taken for the next job's. A finished worker is kept.
    if (!slot->done) slot->process.Kill();
    slot->ticket = 0;
    slot->done = false;
}

void CountWorkers::CancelAll() {
    for (auto& slot : m_slots)
        if (slot->ticket != 0) Cancel(slot->ticket);
}
