#pragma once
// Event types: small callable wrappers that components expose as public members
// (OnConnected, OnChange, ...). An event can be tested for "assigned", copied, cleared by
// assigning nullptr, invoked (an unassigned event does nothing) and compared.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace nephora {

class TObject;

namespace internal {
/// A fresh identity for a handler that is not bound to an object method (never 0).
std::uint64_t NextEventHandlerId() noexcept;
}  // namespace internal

/// An event handler taking Args.
///
/// Comparison: two events are equal when both are unassigned, when both are bound to the
/// same method of the same object (`TEvent<...>(obj, &C::Method)`), or when one is a copy of
/// the other. Any other handler (a lambda, a free function, a std::function) gets an
/// identity of its own when it is wrapped, so it compares equal only to copies of that
/// wrapper, never to a second wrapping of the same callable.
template <class... Args>
class TEvent {
 public:
  TEvent() noexcept = default;
  TEvent(std::nullptr_t) noexcept {}

  /// Wraps any callable with this signature; an empty std::function or a null function
  /// pointer gives an unassigned event.
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, TEvent> &&
           !std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> &&
           std::is_invocable_v<std::remove_cvref_t<F>&, Args...>) TEvent(F&& Handler)
      : FHandler(std::forward<F>(Handler)) {
    if (FHandler) FId = internal::NextEventHandlerId();
  }

  /// Binds Method of Object. The object must outlive the event or be cleared from it.
  template <class C, class B, class R>
  requires std::derived_from<C, B> TEvent(C* Object, R (B::*Method)(Args...)) {
    if (Object == nullptr || Method == nullptr) return;
    B* target = Object;
    FHandler = [target, Method](Args... args) { (target->*Method)(std::forward<Args>(args)...); };
    SetMethodIdentity(target, Method);
  }

  template <class C, class B, class R>
  requires std::derived_from<C, B> TEvent(const C* Object, R (B::*Method)(Args...) const) {
    if (Object == nullptr || Method == nullptr) return;
    const B* target = Object;
    FHandler = [target, Method](Args... args) { (target->*Method)(std::forward<Args>(args)...); };
    SetMethodIdentity(target, Method);
  }

  explicit operator bool() const noexcept { return static_cast<bool>(FHandler); }
  bool Assigned() const noexcept { return static_cast<bool>(FHandler); }

  /// Calls the handler when one is assigned. The handler may reassign or clear this event
  /// while it runs.
  void operator()(Args... args) const {
    if (!FHandler) return;
    const std::function<void(Args...)> handler = FHandler;
    handler(std::forward<Args>(args)...);
  }

  friend bool operator==(const TEvent& A, const TEvent& B) noexcept {
    if (!A.FHandler || !B.FHandler) return !A.FHandler && !B.FHandler;
    if (A.FId != 0 || B.FId != 0) return A.FId == B.FId;
    return A.FObject == B.FObject && A.FMethodType != nullptr && B.FMethodType != nullptr &&
           *A.FMethodType == *B.FMethodType &&
           std::memcmp(A.FMethod, B.FMethod, sizeof(A.FMethod)) == 0;
  }
  friend bool operator==(const TEvent& A, std::nullptr_t) noexcept { return !A.FHandler; }

 private:
  template <class P, class M>
  void SetMethodIdentity(P* Object, M Method) noexcept {
    static_assert(sizeof(M) <= sizeof(FMethod), "member pointer larger than expected");
    FObject = static_cast<const void*>(Object);
    FMethodType = &typeid(M);
    std::memcpy(FMethod, &Method, sizeof(M));
  }

  std::function<void(Args...)> FHandler;
  std::uint64_t FId = 0;  // identity of a callable handler; 0 for a bound method
  const void* FObject = nullptr;
  const std::type_info* FMethodType = nullptr;
  alignas(void*) unsigned char FMethod[2 * sizeof(void*)] = {};
};

/// The platform's notify event: one argument, the sender.
using TNotifyEvent = TEvent<TObject*>;

/// Transfer progress: sender, a file name or address (what it holds depends on the
/// routine), bytes moved so far, bytes expected (0 when no length was announced).
using TProgressEvent = TEvent<TObject*, const std::string&, std::int64_t, std::int64_t>;

}  // namespace nephora
