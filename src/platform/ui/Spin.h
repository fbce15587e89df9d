#pragma once
// The headless spin edit: an edit that holds a whole number and steps it with Up and Down.
// Main thread only.

#include <string>

#include "platform/ui/StdCtrls.h"

namespace nephora {

/// A spin edit. Value reads the text as a whole number (0 when it is none) and writes it as
/// decimal text; MinValue and MaxValue hold it within their range unless both are 0, which
/// leaves it unbounded. Up and Down step it by Increment; typing takes digits and a minus
/// sign only.
class TSpinEdit : public TCustomEdit {
 public:
  explicit TSpinEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TSpinEdit"; }

  int MinValue = 0;
  int MaxValue = 0;
  int Increment = 1;
  int Value() const;
  void SetValue(int AValue);

 protected:
  void WMKeyDown(TWMKey& Message) override;
  void WMChar(TWMChar& Message) override;

 private:
  int Bounded(long long AValue) const noexcept;
};

}  // namespace nephora
