/*
 * Holds one process-wide queue of procedures that any thread may post and only the main thread
 * runs. Queue appends a step stamped with an increasing sequence number, RemoveQueuedEvents drops
 * every step of one owner, and CheckSynchronize runs the steps present when it starts, each one
 * outside the lock. Exceptions from steps go to Application->HandleException, which reports them
 * on stderr and to OnException and lets none escape.
 */
#include "platform/Threads.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/Exceptions.h"

namespace nephora {

namespace {

struct TQueuedStep {
  std::uint64_t Seq;
  const void* Owner;
  TThreadProcedure Proc;
};

struct TMainQueue {
  std::mutex Lock;
  std::condition_variable Arrived;
  std::deque<TQueuedStep> Steps;
  std::uint64_t LastSeq = 0;
};

// Never destroyed: threads of other components may still post while statics are torn down.
TMainQueue& MainQueue() {
  // The function-local static makes the queue exactly once, even when several threads post first.
  static TMainQueue* queue = new TMainQueue;
  return *queue;
}

// Recorded while this file's statics are initialized; IsMainThread and CheckSynchronize compare
// against it.
const std::thread::id GMainThreadID = std::this_thread::get_id();

void WriteErrorLine(const std::string& text) {
  std::string line = text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string DescribeException(std::exception_ptr E) {
  try {
    std::rethrow_exception(E);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

void TThread::Queue(const void* AOwner, TThreadProcedure AProc) {
  // An empty procedure is never stored, so CheckSynchronize can call each step without testing it.
  if (!AProc) return;
  TMainQueue& q = MainQueue();
  {
    std::lock_guard<std::mutex> guard(q.Lock);
    // The counter is bumped under the lock, so the deque stays sorted by Seq, which
    // CheckSynchronize relies on.
    q.Steps.push_back(TQueuedStep{++q.LastSeq, AOwner, std::move(AProc)});
  }
  q.Arrived.notify_all();
}

void TThread::RemoveQueuedEvents(const void* AOwner) {
  // Steps queued with a null owner can leave the queue only by running.
  if (AOwner == nullptr) return;
  TMainQueue& q = MainQueue();
  std::deque<TQueuedStep> dropped;
  {
    std::lock_guard<std::mutex> guard(q.Lock);
    for (auto it = q.Steps.begin(); it != q.Steps.end();) {
      if (it->Owner == AOwner) {
        dropped.push_back(std::move(*it));
        it = q.Steps.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The closures are destroyed outside the lock: their captures may post or remove steps.
}

std::size_t TThread::QueuedCount() {
  TMainQueue& q = MainQueue();
  std::lock_guard<std::mutex> guard(q.Lock);
  return q.Steps.size();
}

std::thread::id TThread::MainThreadID() noexcept {
  return GMainThreadID;
}

bool TThread::IsMainThread() noexcept {
  return std::this_thread::get_id() == GMainThreadID;
}

bool CheckSynchronize(int Timeout) {
  if (!TThread::IsMainThread())
    throw EInvalidOperation("CheckSynchronize called from a thread that is not the main thread");
  TMainQueue& q = MainQueue();
  std::uint64_t limit;
  {
    std::unique_lock<std::mutex> guard(q.Lock);
    // A Timeout of zero or less drains without waiting; otherwise the wait ends early as soon as a
    // step is queued.
    if (Timeout > 0)
      q.Arrived.wait_for(guard, std::chrono::milliseconds(Timeout),
                         [&q] { return !q.Steps.empty(); });
    // Only the steps present now: a step that posts another does not keep this call going.
    limit = q.LastSeq;
  }
  bool ran = false;
  for (;;) {
    TThreadProcedure proc;
    {
      std::lock_guard<std::mutex> guard(q.Lock);
      // Example: with limit 5, a step posted while step 5 runs gets Seq 6 and waits for the next
      // call.
      if (q.Steps.empty() || q.Steps.front().Seq > limit) break;
      // The step leaves the queue under the lock but runs after it is released, so it may post or
      // remove steps itself.
      proc = std::move(q.Steps.front().Proc);
      q.Steps.pop_front();
    }
    ran = true;
    try {
      proc();
    } catch (...) {
      // A throwing step does not stop the loop; later steps still run.
      Application->HandleException(nullptr, std::current_exception());
    }
  }
  return ran;
}

void TApplication::ProcessMessages() {
  // Counted on every thread; only the main thread drains the queue, without waiting.
  FPumpCount.fetch_add(1);
  if (TThread::IsMainThread()) CheckSynchronize(0);
}

void TApplication::HandleException(TObject* Sender, std::exception_ptr E) {
  if (!E) return;
  try {
    WriteErrorLine("Unhandled exception: " + DescribeException(E));
    if (OnException) {
      try {
        std::rethrow_exception(E);
      } catch (const std::exception& ex) {
        OnException(Sender, ex);
      } catch (...) {
        const Exception unknown("unknown exception");
        OnException(Sender, unknown);
      }
    }
  } catch (...) {
    try {
      WriteErrorLine("Exception in the exception handler: " +
                     DescribeException(std::current_exception()));
    } catch (...) {
    }
  }
}

void TApplication::ShowException(const std::exception& E) {
  WriteErrorLine(E.what());
}

namespace {
TApplication GApplication;
}  // namespace

TApplication* const Application = &GApplication;

}  // namespace nephora
