// The card reader and writer: any text is read without an exception, and what the writer
// puts out is a fixed point: read back, it gives as many contacts, which written again give
// the same bytes as the first writing. That holds for the cards written as read and written
// in each version (kept lines are re-encoded then, and properties change their form).

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "formats/CloudvCard.h"
#include "platform/objects/Streams.h"

NEPHORA_FUZZ_TARGET(vcard_roundtrip, "vcard", "icaljs", "fuzz/seeds/vcard") {
  using namespace nephora;
  fuzz::FixEnvironment();
  auto card = MakeComponent<TWexvCard>();
  TStringStream in{std::string(Data)};
  card->LoadFromStream(in);
  for (const TvCardVersion version : {vvNone, vv21, vv30, vv40}) {
    if (version != vvNone)
      for (TvContact* c : *card->vContacts()) c->vCardVersion = version;
    const std::string first = card->SaveToString();
    auto again = MakeComponent<TWexvCard>();
    TStringStream written(first);
    again->LoadFromStream(written);
    FUZZ_CHECK(again->vContacts()->Count() == card->vContacts()->Count());
    fuzz::CheckSameWriting(first, again->SaveToString(), "cards");
  }
}
