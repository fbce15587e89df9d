#pragma once
// Firing an event that may free its component: an application commonly frees a component
// from its own outcome event (OnConnected, OnAccessDenied, OnReceivedAccessToken) to end a
// one-shot sign-in. Code that fires such an event holds a TFreedWatch across the call and
// touches nothing of the component once it reports the component freed.

#include <memory>

namespace nephora {

class TComponent;

/// Learns, through the component free notification, whether a component was freed while
/// the watch lived. Main thread only; a watch is cheap and meant to live on the stack.
class TFreedWatch {
 public:
  explicit TFreedWatch(TComponent& Component);
  ~TFreedWatch();
  TFreedWatch(const TFreedWatch&) = delete;
  TFreedWatch& operator=(const TFreedWatch&) = delete;

  /// The component was freed since the watch was made.
  bool Freed() const noexcept;

 private:
  class TReceiver;
  std::unique_ptr<TReceiver> FReceiver;
};

}  // namespace nephora
