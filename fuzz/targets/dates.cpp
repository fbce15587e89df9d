// The date parsers of the service core: any text gives a date-time or EConvertError, and a
// date read from the ISO form is written back in that form and reads as the same value.

#include <cmath>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "core/convert/CloudDates.h"
#include "platform/objects/Exceptions.h"

namespace {

using namespace nephora;

template <class F>
void Attempt(F&& f) {
  try {
    const TDateTime v = f();
    FUZZ_CHECK(std::isfinite(v));
    int y, m, d, h, n, s, ms;
    DecodeDateTime(v, y, m, d, h, n, s, ms);
  } catch (const EConvertError&) {
  }
}

}  // namespace

NEPHORA_FUZZ_TARGET(dates, "fuzz/seeds/dates") {
  fuzz::FixEnvironment();
  Attempt([&] { return IsoToDateTime(Data, true); });
  Attempt([&] { return IsoToDateTime(Data, false); });
  Attempt([&] { return IsoToDate(Data); });
  Attempt([&] { return LongDateStrToDateTime(Data); });
  Attempt([&] { return EpochToTime(Data); });
  try {
    const TDateTime v = IsoToDateTime(Data);
    FUZZ_CHECK(IsoToDateTime(DateTimeToIsoDelimitedNoMS(v)) == v);
  } catch (const EConvertError&) {
  }
}
