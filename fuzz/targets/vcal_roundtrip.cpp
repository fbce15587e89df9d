// The calendar reader and writer: any text is read or refused with an exception, and what
// the writer puts out reads back to a calendar of as many events that, written again in the
// same format (both formats), loses none of the lines of the first writing.

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "formats/CloudvCal.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"

namespace {

using namespace nephora;

std::string Save(TWexvCalendar& cal, TvCalenderVersion version) {
  cal.vCalendarVersion = version;
  TStringStream out;
  cal.SaveToStream(out);
  return out.DataString();
}

}  // namespace

NEPHORA_FUZZ_TARGET(vcal_roundtrip, "vcal", "icaljs") {
  fuzz::FixEnvironment();
  auto cal = MakeComponent<TWexvCalendar>();
  try {
    TStringStream in{std::string(Data)};
    cal->LoadFromStream(in);
  } catch (const Exception&) {
    return;  // text that is not UTF-8 is refused as a whole
  }
  for (TvCalenderVersion version : {vv1, vv2}) {
    const std::string first = Save(*cal, version);
    auto again = MakeComponent<TWexvCalendar>();
    TStringStream in(first);
    again->LoadFromStream(in);
    FUZZ_CHECK(again->vEvents()->Count() == cal->vEvents()->Count());
    fuzz::CheckNothingLost(first, Save(*again, version), "calendar");
  }
}
