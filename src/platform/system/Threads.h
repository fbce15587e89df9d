#pragma once
// The main-thread queue and the application object (with its main form).
//
// Work that must run on the main thread (events of a component, closing a window) is posted
// with TThread::Queue from any thread and runs later, in posting order, when the main thread
// calls CheckSynchronize: directly, through Application->ProcessMessages(), or inside the
// modal loop of a form. Steps capture values, never shared mutable fields.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <thread>

#include "platform/objects/Events.h"

namespace nephora {

class TForm;

/// A step posted to the main thread.
using TThreadProcedure = std::function<void()>;

/// The platform's thread class: a thread of its own that runs Execute, and the main-thread
/// queue (the static members).
///
/// A descendant overrides Execute and calls Start as the last statement of its constructor
/// when it starts at creation (C++ cannot dispatch to Execute from this constructor). With
/// FreeOnTerminate set before Start, the object deletes itself once Execute has returned, so
/// the creator must not touch it after Start; otherwise the creator frees it, and the
/// destructor sets Terminated and waits for the thread. An exception that escapes Execute
/// ends the thread and is kept in FatalException.
class TThread {
 public:
  TThread();
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  /// Starts the thread; raises EInvalidOperation when it was started before.
  void Start();
  /// Asks Execute to end (it tests Terminated); does not wait.
  void Terminate() noexcept { FTerminated.store(true); }
  bool Terminated() const noexcept { return FTerminated.load(); }
  /// Waits until Execute has returned (not for a thread that frees itself).
  void WaitFor();
  bool Finished() const noexcept { return FFinished.load(); }
  /// What escaped Execute, or null.
  std::exception_ptr FatalException() const noexcept { return FFatalException; }

  /// Set before Start: the thread deletes its object when Execute has ended.
  bool FreeOnTerminate = false;

  /// Runs AProc on the main thread and waits until it has run (at once when called on the
  /// main thread). AOwner tags the step as Queue does. Answers true when the step ran, false
  /// when it was cancelled: RemoveQueuedEvents(AOwner) dropped it before it ran, which
  /// releases the waiting thread at once. An exception that escapes AProc is raised again in
  /// the calling thread.
  static bool Synchronize(const void* AOwner, TThreadProcedure AProc);

  /// Posts AProc to the main thread and returns at once, also when called on the main
  /// thread: the step runs at the next CheckSynchronize, after the steps posted before it.
  /// AOwner (may be null) tags the step so that RemoveQueuedEvents can drop it.
  static void Queue(const void* AOwner, TThreadProcedure AProc);
  static void Queue(TThreadProcedure AProc) { Queue(nullptr, std::move(AProc)); }

  /// Drops every pending step posted with AOwner; a null AOwner drops nothing. A component
  /// calls this when it is destroyed, after stopping its own threads, so that no step runs
  /// on a freed object. A step that is already running is not affected.
  static void RemoveQueuedEvents(const void* AOwner);

  /// Number of steps waiting to run.
  static std::size_t QueuedCount();

  /// The thread that loaded the library (the process's main thread).
  static std::thread::id MainThreadID() noexcept;
  static bool IsMainThread() noexcept;

 protected:
  /// The thread's work; runs once on the thread.
  virtual void Execute() = 0;
  /// Synchronize with this thread object as the owner tag.
  bool Synchronize(TThreadProcedure AProc) { return Synchronize(this, std::move(AProc)); }

 private:
  void Run(bool FreeItself);

  std::thread FHandle;
  bool FStarted = false;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::exception_ptr FFatalException;
};

/// Runs, on the main thread, the steps that were waiting when it was called, one by one in
/// posting order; with Timeout > 0 (milliseconds) it first waits up to that long for a
/// step to arrive. An exception that escapes a step is handed to
/// Application->HandleException and the next step runs. Answers true when a step ran.
/// Raises EInvalidOperation when called on another thread.
bool CheckSynchronize(int Timeout = 0);

/// Handler of exceptions that escape a main-thread step: sender (nullptr for a queued step)
/// and the exception.
using TExceptionEvent = TEvent<TObject*, const std::exception&>;

/// The application object: message pumping and the last-resort exception handler.
class TApplication {
 public:
  /// Runs the pending main-thread steps (CheckSynchronize) and returns without waiting. On
  /// another thread it runs nothing. Every call, from any thread, is counted.
  void ProcessMessages();

  /// How many times ProcessMessages was called since start or the last reset; tests count
  /// the message pumping of the components with it.
  std::uint64_t ProcessMessagesCount() const noexcept { return FPumpCount.load(); }
  void ResetProcessMessagesCount() noexcept { FPumpCount.store(0); }

  /// Handles the exception E: writes a line to the error log (standard error), then calls
  /// OnException when it is assigned. Never throws; an exception from the handler itself is
  /// logged and dropped. Main thread only, as OnException.
  void HandleException(TObject* Sender, std::exception_ptr E);

  /// Writes the exception's message to the error log.
  void ShowException(const std::exception& E);

  TExceptionEvent OnException;

  /// The application's main form: nullptr until the application sets one; a form that is
  /// freed stops being it. Main thread only.
  TForm* MainForm() const noexcept { return FMainForm; }
  void SetMainForm(TForm* Form) noexcept { FMainForm = Form; }

  /// Set while the application shuts down; components skip work that only serves a running
  /// application (a WebDAV client's refresh when its filter changes). Starts false.
  std::atomic<bool> Terminated{false};

 private:
  std::atomic<std::uint64_t> FPumpCount{0};
  TForm* FMainForm = nullptr;
};

/// The process-wide application object; lives as long as the process.
extern TApplication* const Application;

}  // namespace nephora
