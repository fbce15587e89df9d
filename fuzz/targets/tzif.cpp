// The TZif reader and the POSIX rule reader: any bytes give a zone or nil, and a zone answers
// every question about any instant without failing.

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "platform/values/TimeZones.h"

namespace {

using namespace nephora;

void Ask(const TTimeZone& zone, fuzz::TInput& in) {
  for (std::int64_t t : {std::int64_t{0}, std::int64_t{1700000000}, std::int64_t{-2208988800},
                         std::int64_t{253402300799}, std::int64_t{-62135596800}}) {
    (void)zone.OffsetAt(t);
    (void)zone.WallToUnix(t, rtStandard);
    (void)zone.WallToUnix(t, rtFirst);
    (void)zone.UnixToWall(t);
  }
  const std::int64_t t = in.Int64() % 400000000000;
  (void)zone.OffsetAt(t);
  (void)zone.WallToUnix(t, rtFirst);
  (void)zone.UnixToWall(t);
  (void)zone.UTCToLocal(45000.5);
  (void)zone.LocalToUTC(45000.5, rtFirst);
}

}  // namespace

NEPHORA_FUZZ_TARGET(tzif, "fuzz/seeds/tzif") {
  // The last bytes choose one more instant to ask about.
  fuzz::TInput in(Data.substr(Data.size() > 8 ? Data.size() - 8 : 0));
  if (auto zone = TTimeZone::FromTZif(Data, "Fuzz/Zone")) Ask(*zone, in);
  // The footer of a TZif file is a POSIX rule; its reader gets the input on its own too.
  if (Data.size() < 256)
    if (auto zone = TTimeZone::FromPosixRule(Data)) Ask(*zone, in);
}
