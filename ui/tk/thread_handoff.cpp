#include "ui/tk/thread_handoff.h"

#include <tcl.h>

#include <exception>
#include <iostream>

namespace kiosk::tk {

int run_handoff_event(Tcl_Event* event, int flags);

namespace {

// Tcl's event, which the event loop frees once it has run.
struct HandoffEvent {
    Tcl_Event header;
    ThreadHandoff* handoff;
};

int is_event_of(Tcl_Event* event, ClientData handoff) {
    return event->proc == run_handoff_event &&
           reinterpret_cast<HandoffEvent*>(event)->handoff == handoff;
}

}  // namespace

int run_handoff_event(Tcl_Event* event, int flags) {
    // Work from another thread comes in as a file's data does. Tk waits for window events alone
    // in the middle of its own work, as while it maps a window: the work waits for the loop.
    if ((flags & TCL_FILE_EVENTS) == 0) {
        return 0;
    }
    reinterpret_cast<HandoffEvent*>(event)->handoff->run_waiting();
    return 1;
}

ThreadHandoff::ThreadHandoff(std::size_t capacity)
    : capacity_(capacity), toolkit_thread_(Tcl_GetCurrentThread()) {}

ThreadHandoff::~ThreadHandoff() {
    Tcl_DeleteEvents(is_event_of, this);
}

bool ThreadHandoff::post(std::function<void()> work) {
    const std::lock_guard lock(mutex_);
    if (waiting_.size() >= capacity_) {
        return false;
    }
    waiting_.push_back(std::move(work));
    // One event in Tcl's queue does all that waits by the time it runs.
    if (!event_queued_) {
        event_queued_ = true;
        auto* event = reinterpret_cast<HandoffEvent*>(ckalloc(sizeof(HandoffEvent)));
        event->header.proc = run_handoff_event;
        event->header.nextPtr = nullptr;
        event->handoff = this;
        const auto thread = static_cast<Tcl_ThreadId>(toolkit_thread_);
        Tcl_ThreadQueueEvent(thread, &event->header, TCL_QUEUE_TAIL);
        Tcl_ThreadAlert(thread);
    }
    return true;
}

void ThreadHandoff::run_waiting() {
    std::deque<std::function<void()>> work;
    {
        const std::lock_guard lock(mutex_);
        work.swap(waiting_);
        event_queued_ = false;
    }
    for (const auto& piece : work) {
        try {
            piece();
        } catch (const std::exception& error) {
            std::cerr << "Error in handed-over work: " << error.what() << std::endl;
        }
    }
}

}  // namespace kiosk::tk
