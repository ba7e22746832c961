#include "app/core/count/count_workers.h"

#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "app/core/count/count_state.h"
#include "platform/dynamic_library.h"

namespace {

constexpr char kWorkerProgram[] = "tallyleaf-counter";
constexpr int kServiceMilliseconds = 20;
constexpr size_t kJobsSentAhead = 3;  // behind a worker's running job

void NoStep(const CountBounds&) {}

CountJobResult RanOutResult() {
    CountJobResult r;
    r.result = kCountCorrupt;
    r.ranOut = true;
    return r;
}

// A worker sends a sign of life at least once a second while it counts;
// one that stays silent well past a step's CPU limit is stuck (or starved)
// and is ended.
std::chrono::seconds SilenceLimit(const CountBounds& bounds) { return std::chrono::seconds(3 * bounds.pageSeconds + 10); }

}  // namespace

CountJobResult RunCountJobHere(const CountJob& job) {
    CountState state = g_countState;
    WordsInventory inventory = g_wordsInventory;
    CountJobResult result = RunCountJob(job, NoStep);
    g_countState = state;
    g_wordsInventory = inventory;
    return result;
}

int DefaultCountWorkers() {
    // The cores this process may run on (taskset, a cpuset), not all there are.
    cpu_set_t allowed;
    const unsigned cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                               ? static_cast<unsigned>(CPU_COUNT(&allowed))
                               : std::thread::hardware_concurrency();
    return static_cast<int>(std::min(std::max(cores, 1u), 8u));
}

CountWorkers::CountWorkers(int size, std::function<void(const std::string&)> tell) : m_tell(std::move(tell)) {
    for (int i = 0; i < std::max(size, 1); ++i) m_slots.push_back(std::make_unique<Slot>());
}

CountWorkers::~CountWorkers() {
    for (auto& slot : m_slots) slot->process.Stop();
}

bool CountWorkers::StartWorker(Slot& slot) {
    if (slot.process.Running()) return true;
    std::string folder = platform::ProgramFolder();
    if (m_cannotRun || folder.empty()) return false;
    slot.heard = false;
    const std::string program = folder + "/" + kWorkerProgram;
    if (slot.process.Start({program, std::to_string(::getpid())})) return true;
    // There but not a program that starts (damaged, not executable).
    if (::access(program.c_str(), F_OK) == 0) TellCannotRun();
    return false;
}

void CountWorkers::Submit(long ticket, const CountJob& job, bool first) {
    if (first)
        m_queue.push_front({ticket, job});
    else
        m_queue.push_back({ticket, job});
    StartQueued();
}

void CountWorkers::StartQueued() {
    for (auto& s : m_slots) {
        if (m_queue.empty()) return;
        Slot& slot = *s;
        if (slot.ticket != 0) continue;
        Queued next = std::move(m_queue.front());
        m_queue.pop_front();
        slot.ticket = next.ticket;
        slot.job = std::move(next.job);
        slot.lastSign = std::chrono::steady_clock::now();
        const std::string request = EncodeCountJob(slot.job);
        bool sent = StartWorker(slot) && slot.process.Send(request);
        if (!sent) {
            // The worker may have ended while idle: once more with a new one.
            slot.process.Kill();
            sent = StartWorker(slot) && slot.process.Send(request);
        }
        if (!sent) {
            // No worker program, or one that ended at once: count here, with
            // Poppler's own checks only.
            if (slot.process.Running()) TellCannotRun();
            slot.process.Kill();
            Finish(slot, RunCountJobHere(slot.job));
        }
    }
    // Each busy worker gets its next jobs now, so that it goes on without
    // sleeping until the program has taken its answers: waking a worker
    // costs the program more than counting a small file costs the worker.
    if (m_slots.size() < 2) return;
    for (auto& s : m_slots) {
        if (m_queue.empty()) return;
        Slot& slot = *s;
        if (slot.ticket == 0 || !slot.process.Running()) continue;
        const size_t count = std::min(kJobsSentAhead - std::min(slot.next.size(), kJobsSentAhead), m_queue.size());
        if (count == 0) continue;
        std::vector<std::string> requests;
        for (size_t i = 0; i < count; ++i) requests.push_back(EncodeCountJob(m_queue[i].job));
        if (!slot.process.Send(requests)) continue;  // its end is found by Service
        for (size_t i = 0; i < count; ++i) {
            slot.next.push_back(std::move(m_queue.front()));
            m_queue.pop_front();
        }
    }
}

void CountWorkers::Finish(Slot& slot, const CountJobResult& result) {
    m_done[slot.ticket] = result;
    slot.ticket = 0;
    if (slot.next.empty()) return;
    // The worker goes on with the job sent behind this one.
    slot.ticket = slot.next.front().ticket;
    slot.job = std::move(slot.next.front().job);
    slot.next.pop_front();
    slot.lastSign = std::chrono::steady_clock::now();
}

namespace {

bool Among(long ticket, const std::vector<long>& tickets) {
    return std::find(tickets.begin(), tickets.end(), ticket) != tickets.end();
}

}  // namespace

void CountWorkers::Requeue(Slot& slot, const std::vector<long>& except) {
    slot.process.Kill();
    std::vector<Queued> held;
    if (slot.ticket != 0 && !Among(slot.ticket, except)) held.push_back({slot.ticket, std::move(slot.job)});
    for (Queued& q : slot.next)
        if (!Among(q.ticket, except)) held.push_back(std::move(q));
    for (auto q = held.rbegin(); q != held.rend(); ++q) m_queue.push_front(std::move(*q));
    slot.ticket = 0;
    slot.next.clear();
}

bool CountWorkers::Holds(const Slot& slot, const std::vector<long>& tickets) {
    if (slot.ticket != 0 && Among(slot.ticket, tickets)) return true;
    return std::any_of(slot.next.begin(), slot.next.end(), [&](const Queued& q) { return Among(q.ticket, tickets); });
}

void CountWorkers::RanOut(Slot& slot) {
    const long ticket = slot.ticket;
    Requeue(slot, {ticket});
    m_done[ticket] = RanOutResult();
}

void CountWorkers::CannotRun(Slot& slot) {
    Requeue(slot, {});
    TellCannotRun();
}

void CountWorkers::TellCannotRun() {
    if (m_cannotRun) return;
    m_cannotRun = true;
    if (m_tell)
        m_tell("The counting program " + platform::ProgramFolder() + "/" + kWorkerProgram +
               " cannot run; files are counted without its time and memory limits.");
}

void CountWorkers::Service() {
    std::vector<pollfd> fds;
    std::vector<Slot*> polled;
    for (auto& slot : m_slots)
        if (slot->ticket != 0 && slot->process.Running()) {
            fds.push_back({slot->process.Descriptor(), POLLIN, 0});
            polled.push_back(slot.get());
        }
    if (fds.empty()) return;
    ::poll(fds.data(), fds.size(), kServiceMilliseconds);

    // Memory and silence are looked at about as often as the caller's
    // checks run, not for every answer that comes in.
    const auto now = std::chrono::steady_clock::now();
    const bool watch = now - m_lastWatch >= std::chrono::milliseconds(kServiceMilliseconds);
    if (watch) m_lastWatch = now;
    for (size_t i = 0; i < polled.size(); ++i) {
        Slot& slot = *polled[i];
        if (fds[i].revents != 0) {
            bool open = slot.process.ReadAvailable();
            std::string message;
            while (slot.ticket != 0 && slot.process.TakeMessage(message)) {
                slot.lastSign = now;
                slot.heard = true;
                if (message.empty() || message[0] != 'r') continue;  // a sign of life
                CountJobResult result;
                if (DecodeCountJobResult(message.substr(1), result))
                    Finish(slot, result);
                else
                    RanOut(slot);
            }
            if (slot.ticket == 0) continue;
            if (!open && !slot.heard) {
                CannotRun(slot);
                continue;
            }
            if (!open) {
                // The worker died (its CPU or memory limit, or a crash): its
                // file could not be counted; the next job gets a new worker.
                RanOut(slot);
                continue;
            }
        }
        if (watch && (slot.process.ResidentBytes() > slot.job.bounds.memoryBytes ||
                      now - slot.lastSign > SilenceLimit(slot.job.bounds)))
            RanOut(slot);
    }
    StartQueued();
}

bool CountWorkers::Wait(long ticket, CountJobResult& result, const std::function<bool()>& whileWaiting) {
    for (;;) {
        auto done = m_done.find(ticket);
        if (done != m_done.end()) {
            result = std::move(done->second);
            m_done.erase(done);
            return true;
        }
        bool running = std::any_of(m_slots.begin(), m_slots.end(),
                                   [&](const auto& s) { return Holds(*s, {ticket}); });
        bool queued = std::any_of(m_queue.begin(), m_queue.end(), [&](const Queued& q) { return q.ticket == ticket; });
        if (!running && !queued) return false;
        Service();
        if (m_done.count(ticket) == 0 && !whileWaiting()) {
            Cancel(ticket);
            return false;
        }
    }
}

void CountWorkers::Cancel(const std::vector<long>& tickets) {
    for (long ticket : tickets) m_done.erase(ticket);
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [&](const Queued& q) { return Among(q.ticket, tickets); }),
                  m_queue.end());
    for (auto& slot : m_slots)
        if (Holds(*slot, tickets)) Requeue(*slot, tickets);
    StartQueued();
}
