#pragma once
// A hook of the class registry for the rooms above the object model.

namespace nephora::internal {

/// Called when GetClass does not find a name; true when it registered more classes, so that
/// the name is looked up once more. The drawing library sets it: its imaging classes register
/// when it is loaded, which a program that did not link it does on demand.
using TClassMissHandler = bool (*)() noexcept;
void SetClassMissHandler(TClassMissHandler Handler) noexcept;

}  // namespace nephora::internal
