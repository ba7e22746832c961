#include "app/core/count/count_workers.h"

#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <thread>

#include "app/core/count/count_server.h"
#include "app/core/count/count_state.h"
#include "platform/dynamic_library.h"

namespace {

constexpr int kServiceMilliseconds = static_cast<int>(CountWorkers::kCheckInterval.count());
// Behind a worker's running job; topped up only once half are done, so
// that one write carries several jobs rather than one a job.
constexpr size_t kJobsSentAhead = 8;
// Workers that end before they say that they run, one after another: a
// worker killed from outside is one; a program that cannot run makes more
// at once.
constexpr int kUnheardEndsOfAProgramThatCannotRun = 3;
// A worker says that it is alive at least once a second while it counts;
// one quiet for longer is looked at.
constexpr std::chrono::seconds kQuiet(1);
// After a worker could not start, the next start is tried this much later
// (or at the next count); meanwhile files are counted here.
constexpr std::chrono::seconds kStartAgainAfter(60);
// The slowest reading of a file that is still work: a step may sleep on
// its reads for the file's size at this pace, on top of the silence bound.
constexpr unsigned long long kSlowestReadBytesPerSecond = 1024;

// A worker that stays silent well past a step's CPU limit, in CPU time or
// asleep, is stuck and is ended; one stopped or waiting for a core is not.
// A worker that has not said that it runs within it never will.
std::chrono::seconds SilenceLimit(const CountBounds& bounds) { return std::chrono::seconds(3 * bounds.pageSeconds + 10); }

std::chrono::seconds WaitingLimit(const CountBounds& bounds, unsigned long long fileBytes) {
    return SilenceLimit(bounds) + std::chrono::seconds(fileBytes / kSlowestReadBytesPerSecond);
}

// Jobs that take long (words, colour) start on whichever worker is free;
// only a count of pages alone is quick enough to be sent behind another.
bool Quick(const CountJob& job) { return !job.countWords && !job.countColour; }

// A count of pages alone takes so little a file that another worker costs
// more than it brings (its start, and a core shared with the others) unless
// it has about this much to do; the work is told from the files' number and
// size, as Poppler takes them: about a millisecond to open a file, and not
// much more for a long one (its cross-reference and object streams, not its
// pages).
constexpr double kPagesMillisecondsPerFile = 1.2;
constexpr double kPagesMillisecondsPerMegabyte = 0.15;
constexpr double kPagesMillisecondsPerWorker = 30;

unsigned long long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<unsigned long long>(st.st_size) : 0;
}

bool Among(long ticket, const std::vector<long>& tickets) {
    return std::find(tickets.begin(), tickets.end(), ticket) != tickets.end();
}

}  // namespace

unsigned long long ResultBytes(const CountJobResult& result) {
    // With what a map's node and each allocation cost besides.
    constexpr unsigned long long kNode = 64, kAllocation = 16;
    constexpr size_t kShortString = 15;  // kept inside the string itself
    unsigned long long bytes = sizeof(CountJobResult) + kNode;
    bytes += result.pages.capacity() * sizeof(PageWordsRecord) + kAllocation;
    bytes += result.colour.capacity() * sizeof(int) + kAllocation;
    bytes += result.inventory.capacity() * sizeof(WordsInventory::Entry) + kAllocation;
    for (const WordsInventory::Entry& e : result.inventory)
        if (e.word.capacity() > kShortString) bytes += e.word.capacity() + kAllocation;
    return bytes;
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
    // Each worker takes a while to end (its memory unmapped): all are told
    // first, so that they end at the same time rather than in turn.
    AskToEnd();
    for (auto& slot : m_slots) slot->process.Stop();
    StopCountServer();
}

void CountWorkers::AskToEnd() {
    for (auto& slot : m_slots) slot->process.AskToEnd();
    EndCountServer();
}

bool CountWorkers::StartWorker(Slot& slot) {
    if (slot.process.Running()) return true;
    if (NoStarts()) return false;
    std::string folder = platform::ProgramFolder();
    slot.heard = false;
    // A copy of the server that has loaded Poppler already, else a program
    // of its own.
    switch (TakeCountWorker(slot.process)) {
    case ServerWorker::Taken: m_noWorkers = false; return true;
    case ServerWorker::Silent: TellCannotRun(0); return false;
    case ServerWorker::Unavailable: break;
    }
    const std::string program = folder + "/" + kWorkerProgram;
    if (!folder.empty() && slot.process.Start({program, std::to_string(::getpid())})) {
        m_noWorkers = false;
        return true;
    }
    const int error = errno;
    // There but not a program that starts (damaged, not executable), or
    // the system's limits allow no more processes or descriptors.
    if (!folder.empty() && ::access(program.c_str(), F_OK) == 0) TellCannotRun(error);
    NoWorkers();
    return false;
}

void CountWorkers::NoWorkers() {
    m_noWorkers = true;
    m_noWorkersSince = std::chrono::steady_clock::now();
}

void CountWorkers::StartAgain() {
    m_noWorkers = false;
    m_unheardEnds = 0;
}

bool CountWorkers::NoStarts() {
    // The pause after a failed start is over: the workers are tried again.
    if (m_noWorkers && std::chrono::steady_clock::now() - m_noWorkersSince >= kStartAgainAfter) StartAgain();
    return m_noWorkers;
}

bool CountWorkers::AnyRunning() const {
    return std::any_of(m_slots.begin(), m_slots.end(), [](const auto& s) { return s->process.Running(); });
}

void CountWorkers::Submit(long ticket, const CountJob& job, bool first) {
    Enqueue({ticket, job, first ? 0 : FileSize(job.path), first});
    // Answers that came meanwhile free their workers for the queue.
    Service(0);
}

void CountWorkers::SubmitAhead(std::vector<Ahead> jobs) {
    if (jobs.empty()) return;
    for (Ahead& ahead : jobs) Enqueue({ahead.ticket, std::move(ahead.job), ahead.size, false});
    Service(0);
}

void CountWorkers::Enqueue(Queued queued) {
    if (queued.first) {
        m_queue.push_front(std::move(queued));
    } else {
        // Behind the jobs put first and the larger files; among files of one
        // size, in the order of submission.
        auto at = std::find_if(m_queue.begin(), m_queue.end(),
                               [&](const Queued& q) { return !q.first && q.size < queued.size; });
        m_queue.insert(at, std::move(queued));
    }
}

bool CountWorkers::Launch(Slot& slot, const Queued& next) {
    const std::string request = EncodeCountJob(next.job);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!StartWorker(slot)) return false;
        if (slot.process.Send(request)) {
            slot.ticket = next.ticket;
            slot.job = next.job;
            slot.fileBytes = -1;
            slot.silence.Heard(std::chrono::steady_clock::now());
            return true;
        }
        // The worker ended, while idle or at once: once more with a new one.
        const bool heard = slot.heard;
        slot.process.Kill();
        if (!heard && ++m_unheardEnds >= kUnheardEndsOfAProgramThatCannotRun) TellCannotRun(0);
    }
    return false;
}

void CountWorkers::PutAwaitedFirst() {
    const auto rest = std::find_if(m_queue.begin(), m_queue.end(), [](const Queued& q) { return !q.first; });
    if (rest == m_queue.end()) return;
    const auto lowest = std::min_element(rest, m_queue.end(),
                                         [](const Queued& a, const Queued& b) { return a.ticket < b.ticket; });
    // A lower ticket that a worker holds is the one waited for: the queue
    // keeps its order.
    for (const auto& slot : m_slots) {
        if (slot->ticket != 0 && slot->ticket < lowest->ticket) return;
        for (const Queued& q : slot->next)
            if (q.ticket < lowest->ticket) return;
    }
    if (lowest == rest) return;
    Queued awaited = std::move(*lowest);
    m_queue.erase(lowest);
    m_queue.insert(std::find_if(m_queue.begin(), m_queue.end(), [](const Queued& q) { return !q.first; }),
                   std::move(awaited));
}

void CountWorkers::StartQueued() {
    if (m_queue.empty()) return;
    PutAwaitedFirst();
    // The workers the queue needs are asked for at once, so that they start
    // side by side rather than one after another.
    size_t running = 0, starting = 0;
    for (const auto& s : m_slots) {
        if (s->process.Running()) ++running;
        else if (s->ticket == 0) ++starting;
    }
    if (starting > 0) {
        const size_t wanted = WorkersWanted();
        starting = std::min({starting, m_queue.size(), wanted > running ? wanted - running : 0});
    }
    if (!m_noWorkers) AskCountWorkers(static_cast<int>(starting));
    for (auto& s : m_slots) {
        if (m_queue.empty()) return;
        Slot& slot = *s;
        if (slot.ticket != 0) continue;
        if (!slot.process.Running()) {
            if (starting == 0) continue;
            --starting;
        }
        if (!Launch(slot, m_queue.front())) continue;  // it stays queued
        m_queue.pop_front();
    }
    // A busy worker counting pages alone gets its next such jobs now, so
    // that it goes on without sleeping until the program has taken its
    // answers: waking a worker costs the program more than counting a small
    // file costs the worker.
    if (m_slots.size() < 2) return;
    for (auto& s : m_slots) {
        if (m_queue.empty()) return;
        Slot& slot = *s;
        if (slot.ticket == 0 || !slot.process.Running() || !Quick(slot.job)) continue;
        if (slot.next.size() > kJobsSentAhead / 2) continue;
        size_t count = 0;
        const size_t room = kJobsSentAhead - std::min(slot.next.size(), kJobsSentAhead);
        while (count < room && count < m_queue.size() && Quick(m_queue[count].job)) ++count;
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

size_t CountWorkers::WorkersWanted() const {
    // Looked at only until the queue is known to keep every worker busy.
    const double enough = static_cast<double>(m_slots.size()) * kPagesMillisecondsPerWorker;
    double milliseconds = 0;
    for (auto q = m_queue.begin(); q != m_queue.end() && milliseconds < enough; ++q) {
        if (!Quick(q->job)) return m_slots.size();
        milliseconds += kPagesMillisecondsPerFile + static_cast<double>(q->size) / 1e6 * kPagesMillisecondsPerMegabyte;
    }
    const auto wanted = static_cast<size_t>(std::ceil(milliseconds / kPagesMillisecondsPerWorker));
    return std::min(std::max<size_t>(wanted, 1), m_slots.size());
}

void CountWorkers::Keep(long ticket, CountJobResult result) {
    auto done = m_done.find(ticket);
    if (done != m_done.end()) Drop(done);
    const unsigned long long bytes = ResultBytes(result);
    m_heldBytes += bytes;
    m_largestResult = std::max(m_largestResult, bytes);
    m_done.emplace(ticket, std::move(result));
}

CountJobResult CountWorkers::Drop(std::map<long, CountJobResult>::iterator done) {
    m_heldBytes -= std::min(m_heldBytes, ResultBytes(done->second));
    CountJobResult result = std::move(done->second);
    m_done.erase(done);
    return result;
}

size_t CountWorkers::Unfinished() const {
    size_t jobs = m_queue.size();
    for (const auto& slot : m_slots) jobs += (slot->ticket != 0 ? 1 : 0) + slot->next.size();
    return jobs;
}

void CountWorkers::Finish(Slot& slot, const CountJobResult& result) {
    Keep(slot.ticket, result);
    slot.ticket = 0;
    if (slot.next.empty()) return;
    // The worker goes on with the job sent behind this one.
    slot.ticket = slot.next.front().ticket;
    slot.job = std::move(slot.next.front().job);
    slot.fileBytes = -1;
    slot.next.pop_front();
    slot.silence.Heard(std::chrono::steady_clock::now());
}

void CountWorkers::Requeue(Slot& slot, const std::vector<long>& except) {
    slot.process.Kill();
    std::vector<Queued> held;
    if (slot.ticket != 0 && !Among(slot.ticket, except)) held.push_back({slot.ticket, std::move(slot.job)});
    for (Queued& q : slot.next)
        if (!Among(q.ticket, except)) held.push_back(std::move(q));
    for (auto q = held.rbegin(); q != held.rend(); ++q) {
        q->first = true;  // they had started
        m_queue.push_front(std::move(*q));
    }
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
    Keep(ticket, RanOutCountJobResult());
}

void CountWorkers::EndedUnheard(Slot& slot) {
    Requeue(slot, {});
    if (++m_unheardEnds >= kUnheardEndsOfAProgramThatCannotRun) TellCannotRun(0);
}

std::string SystemLimitText(int error) {
    switch (error) {
    case EMFILE: {
        rlimit files {};
        ::getrlimit(RLIMIT_NOFILE, &files);
        return "the limit of open files (ulimit -n " + std::to_string(files.rlim_cur) + ") is too low";
    }
    case ENFILE: return "the system has too many files open";
    case EAGAIN: return "the limit of processes (ulimit -u) is reached";
    case ENOMEM: return "there is not enough memory";
    default: return {};
    }
}

void CountWorkers::TellCannotRun(int error) {
    NoWorkers();
    if (m_cannotRun) return;
    m_cannotRun = true;
    if (!m_tell) return;
    const std::string program = "The counting program " + platform::ProgramFolder() + "/" + kWorkerProgram;
    const std::string limit = SystemLimitText(error);
    if (limit.empty()) {
        m_tell(program + " cannot run; files are counted without its time and memory limits.");
        return;
    }
    // Those that run go on; files are counted here only while none can.
    m_tell(program + " cannot start more workers: " + limit +
           ". While none runs, files are counted without its time and memory limits.");
}

void CountWorkers::TellCannotOpen(int error) {
    if (m_cannotOpenTold || !m_tell) return;
    m_cannotOpenTold = true;
    m_tell("Files cannot be opened: " + SystemLimitText(error) + ".");
}

void CountWorkers::Service(int milliseconds) {
    std::vector<pollfd> fds;
    std::vector<Slot*> polled;
    for (auto& slot : m_slots)
        if (slot->ticket != 0 && slot->process.Running()) {
            fds.push_back({slot->process.Descriptor(), POLLIN, 0});
            polled.push_back(slot.get());
        }
    if (!fds.empty()) ::poll(fds.data(), fds.size(), milliseconds);

    // Memory, silence and ended workers are looked at about as often as the
    // caller's checks run, not for every answer that comes in.
    const auto now = std::chrono::steady_clock::now();
    const bool watch = now - m_lastWatch >= std::chrono::milliseconds(kServiceMilliseconds);
    if (watch) {
        m_lastWatch = now;
        platform::ReapEndedWorkerProcesses();
    }
    for (size_t i = 0; i < polled.size(); ++i) {
        Slot& slot = *polled[i];
        // A worker that has exited has ended, whatever its socket does: a
        // process it started may hold that open.
        const bool exited = watch && slot.process.Exited();
        if (fds[i].revents != 0 || exited) {
            const bool open = slot.process.ReadAvailable(kLongestCountAnswer + 1) && !exited;
            if (!TakeAnswers(slot, now)) {
                EndedUnheard(slot);  // it said what no worker of ours says
                continue;
            }
            if (slot.ticket == 0) continue;
            if (!open) {
                // The worker died (its CPU or memory limit, or a crash): its
                // file could not be counted; the next job gets a new worker.
                if (slot.heard)
                    RanOut(slot);
                else
                    EndedUnheard(slot);
                continue;
            }
        }
        if (!watch) continue;
        if (slot.process.ResidentBytes() > slot.job.bounds.memoryBytes) {
            RanOut(slot);
            continue;
        }
        if (!slot.silence.QuietSince(now, kQuiet)) continue;
        platform::WorkerProcess::Usage usage;
        if (slot.process.ReadUsage(usage)) slot.silence.Look(now, usage.state, usage.cpuSeconds, usage.readBytes);
        const auto bound = SilenceLimit(slot.job.bounds);
        if (!slot.silence.Past(bound, bound)) continue;
        // Asleep past the silence bound while its reads went on: a slow
        // disk, given time for the file's size.
        if (slot.heard) {
            if (slot.fileBytes < 0) slot.fileBytes = static_cast<long long>(FileSize(slot.job.path));
            if (!slot.silence.Past(bound, WaitingLimit(slot.job.bounds, static_cast<unsigned long long>(slot.fileBytes))))
                continue;
            RanOut(slot);
            continue;
        }
        // Stuck before it said that it runs: a program that cannot run.
        Requeue(slot, {});
        TellCannotRun(0);
    }
    StartQueued();
}

bool CountWorkers::TakeAnswers(Slot& slot, std::chrono::steady_clock::time_point now) {
    std::string message;
    while (slot.ticket != 0 && slot.process.TakeMessage(message)) {
        // Its first word once, then signs of life and answers.
        if ((message == kWorkerRuns) == slot.heard) return false;
        slot.heard = true;
        slot.silence.Heard(now);
        if (message == kWorkerRuns || message == kWorkerAlive) continue;
        CountJobResult result;
        if (message.empty() || message[0] != kWorkerAnswer || !DecodeCountJobResult(message.substr(1), result))
            return false;
        m_unheardEnds = 0;  // the program runs
        Finish(slot, result);
    }
    // A message longer than any answer; or, before its first word (a
    // message of five bytes), more bytes that make none.
    return !slot.process.Overlong() && (slot.heard || slot.process.Pending() < 5);
}

bool CountWorkers::Wait(long ticket, CountJobResult& result, const std::function<bool()>& whileWaiting) {
    for (;;) {
        auto done = m_done.find(ticket);
        if (done != m_done.end()) {
            result = Drop(done);
            return true;
        }
        auto queued = std::find_if(m_queue.begin(), m_queue.end(), [&](const Queued& q) { return q.ticket == ticket; });
        if (queued != m_queue.end() && NoStarts() && !AnyRunning()) {
            // No worker will take it: counted here, with Poppler's own checks
            // only.
            CountJob job = std::move(queued->job);
            m_queue.erase(queued);
            Keep(ticket, RunCountJobHere(job));
            continue;
        }
        const bool running = std::any_of(m_slots.begin(), m_slots.end(),
                                         [&](const auto& s) { return Holds(*s, {ticket}); });
        if (!running && queued == m_queue.end()) return false;
        StartQueued();
        Service(kServiceMilliseconds);
        if (m_done.count(ticket) == 0 && !whileWaiting()) {
            Cancel(ticket);
            return false;
        }
    }
}

void CountWorkers::Cancel(const std::vector<long>& tickets) {
    for (long ticket : tickets) {
        auto done = m_done.find(ticket);
        if (done != m_done.end()) Drop(done);
    }
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [&](const Queued& q) { return Among(q.ticket, tickets); }),
                  m_queue.end());
    for (auto& slot : m_slots)
        if (Holds(*slot, tickets)) Requeue(*slot, tickets);
    StartQueued();
}
