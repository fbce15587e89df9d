#include "platform/system/Threads.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/objects/Exceptions.h"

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
  static TMainQueue* queue = new TMainQueue;
  return *queue;
}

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
  if (!AProc) return;
  TMainQueue& q = MainQueue();
  {
    std::lock_guard<std::mutex> guard(q.Lock);
    q.Steps.push_back(TQueuedStep{++q.LastSeq, AOwner, std::move(AProc)});
  }
  q.Arrived.notify_all();
}

void TThread::RemoveQueuedEvents(const void* AOwner) {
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

// ---- Threads of their own ----------------------------------------------------------------

TThread::TThread() = default;

TThread::~TThread() {
  if (FHandle.joinable()) {
    Terminate();
    if (FHandle.get_id() == std::this_thread::get_id())
      FHandle.detach();  // Execute freed its own object; nothing to wait for
    else
      FHandle.join();
  }
}

void TThread::Start() {
  if (FStarted) throw EInvalidOperation("Cannot call Start on a running or suspended thread");
  FStarted = true;
  const bool freeItself = FreeOnTerminate;
  if (freeItself) {
    // The object may be gone as soon as the thread runs: keep no handle in it.
    std::thread([this] { Run(true); }).detach();
  } else {
    FHandle = std::thread([this] { Run(false); });
  }
}

void TThread::Run(bool FreeItself) {
  try {
    Execute();
  } catch (...) {
    FFatalException = std::current_exception();
  }
  FFinished.store(true);
  if (FreeItself) delete this;
}

void TThread::WaitFor() {
  if (FHandle.joinable() && FHandle.get_id() != std::this_thread::get_id()) FHandle.join();
}

namespace {

// What a synchronized step and its waiting thread share. The ticket lives in the queued
// closure: when the closure is destroyed (after running, or dropped unrun by
// RemoveQueuedEvents) the ticket's destructor releases the waiting thread.
struct TSyncState {
  std::mutex Lock;
  std::condition_variable Done;
  bool Finished = false;
  bool Ran = false;
  std::exception_ptr Failure;
};

struct TSyncTicket {
  explicit TSyncTicket(std::shared_ptr<TSyncState> AState) : State(std::move(AState)) {}
  TSyncTicket(const TSyncTicket&) = delete;
  TSyncTicket& operator=(const TSyncTicket&) = delete;
  ~TSyncTicket() {
    {
      std::lock_guard<std::mutex> guard(State->Lock);
      State->Finished = true;
    }
    State->Done.notify_all();
  }
  std::shared_ptr<TSyncState> State;
};

}  // namespace

bool TThread::Synchronize(const void* AOwner, TThreadProcedure AProc) {
  if (!AProc) return true;
  if (IsMainThread()) {
    AProc();
    return true;
  }
  auto state = std::make_shared<TSyncState>();
  {
    auto ticket = std::make_shared<TSyncTicket>(state);
    Queue(AOwner, [ticket, proc = std::move(AProc)] {
      try {
        proc();
      } catch (...) {
        ticket->State->Failure = std::current_exception();
      }
      ticket->State->Ran = true;  // published by the ticket's lock when it is destroyed
    });
  }
  std::exception_ptr failure;
  bool ran = false;
  {
    std::unique_lock<std::mutex> guard(state->Lock);
    state->Done.wait(guard, [&state] { return state->Finished; });
    // Taken out under the lock: the state may be freed on the main thread while this thread
    // raises the step's exception and its caller reads it.
    failure = std::move(state->Failure);
    ran = state->Ran;
  }
  if (failure) std::rethrow_exception(failure);
  return ran;
}

bool CheckSynchronize(int Timeout) {
  if (!TThread::IsMainThread())
    throw EInvalidOperation("CheckSynchronize called from a thread that is not the main thread");
  TMainQueue& q = MainQueue();
  std::uint64_t limit;
  {
    std::unique_lock<std::mutex> guard(q.Lock);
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
      if (q.Steps.empty() || q.Steps.front().Seq > limit) break;
      proc = std::move(q.Steps.front().Proc);
      q.Steps.pop_front();
    }
    ran = true;
    try {
      proc();
    } catch (...) {
      Application->HandleException(nullptr, std::current_exception());
    }
  }
  return ran;
}

void TApplication::ProcessMessages() {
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
