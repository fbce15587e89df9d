#pragma once
// The checked cast of the class library: an object seen as one of its descendants.

namespace nephora {

namespace internal {
/// Raises EInvalidCast "Invalid class typecast".
[[noreturn]] void RaiseInvalidCast();
}  // namespace internal

/// Obj as a T: nullptr for nullptr; raises EInvalidCast "Invalid class typecast" when Obj is
/// not a T.
template <class T, class U>
T* As(U* Obj) {
  if (Obj == nullptr) return nullptr;
  T* p = dynamic_cast<T*>(Obj);
  if (p == nullptr) internal::RaiseInvalidCast();
  return p;
}

}  // namespace nephora
