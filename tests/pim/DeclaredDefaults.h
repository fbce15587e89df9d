#pragma once
// A record's declared streaming defaults against the values a new record holds: component
// streaming leaves out a property at its declared default, so a default that a new record
// does not hold turns a stored value into another one when the record is read back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/objects/Classes.h"
#include "platform/objects/TypInfo.h"

namespace nephora::test {

/// Every published ordinal property of Fresh (a new instance) that declares a default holds
/// that default.
inline void ExpectDeclaredDefaultsHeld(const TObject& Fresh) {
  const TClass* cls = ClassOf(&Fresh);
  ASSERT_NE(cls, nullptr) << Fresh.ClassName() << " is not registered";
  for (const TPropInfo* p : cls->Properties()) {
    if (!p->HasDefault()) continue;
    EXPECT_EQ(GetOrdProp(&Fresh, p), p->Default()) << Fresh.ClassName() << '.' << p->Name();
  }
}

}  // namespace nephora::test
