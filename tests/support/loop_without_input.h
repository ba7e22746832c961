// Runs the toolkit's event loop as the program's main loop runs it, with no
// input at all: no key, no pointer, and no wx timer either, whose firing
// would let through the idle events that input brings. A step is started
// from inside the loop the way a toolkit callback runs (the data of a drop
// arriving), then the loop runs until a condition holds or a time limit
// has passed.
#pragma once

#include <glib.h>
#include <wx/evtloop.h>

#include <chrono>
#include <functional>

class LoopWithoutInput {
public:
    using Clock = std::chrono::steady_clock;

    // Calls `start` from the loop, then runs the loop until `done` holds or
    // `limit` has passed since `start` returned. True when `done` held.
    bool Run(std::function<void()> start, std::function<bool()> done, std::chrono::milliseconds limit) {
        m_start = std::move(start);
        m_done = std::move(done);
        m_limit = limit;
        m_started = m_met = false;
        wxGUIEventLoop loop;
        m_loop = &loop;
        g_timeout_add(0, &LoopWithoutInput::Start, this);
        const guint poll = g_timeout_add(5, &LoopWithoutInput::Poll, this);
        loop.Run();
        g_source_remove(poll);
        m_loop = nullptr;
        return m_met;
    }

    // From the end of `start` to the moment `done` was seen to hold.
    std::chrono::duration<double> Waited() const { return m_doneAt - m_startReturned; }

private:
    static gboolean Start(gpointer self) {
        auto* me = static_cast<LoopWithoutInput*>(self);
        me->m_start();
        me->m_startReturned = Clock::now();
        me->m_started = true;
        return G_SOURCE_REMOVE;
    }

    static gboolean Poll(gpointer self) {
        auto* me = static_cast<LoopWithoutInput*>(self);
        if (!me->m_started) return G_SOURCE_CONTINUE;
        if (me->m_done()) {
            me->m_met = true;
            me->m_doneAt = Clock::now();
        } else if (Clock::now() - me->m_startReturned < me->m_limit) {
            return G_SOURCE_CONTINUE;
        }
        me->m_started = false;  // asked to end once
        me->m_loop->ScheduleExit();
        return G_SOURCE_CONTINUE;  // removed by Run
    }

    std::function<void()> m_start;
    std::function<bool()> m_done;
    std::chrono::milliseconds m_limit{0};
    wxGUIEventLoop* m_loop = nullptr;
    bool m_started = false;
    bool m_met = false;
    Clock::time_point m_startReturned, m_doneAt;
};
