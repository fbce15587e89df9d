// The card reader and writer: any text is read without an exception, and what the writer
// puts out is a fixed point: read back, it gives as many contacts, which written again give
// the same bytes as the first writing.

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
  const std::string first = card->SaveToString();
  auto again = MakeComponent<TWexvCard>();
  TStringStream written(first);
  again->LoadFromStream(written);
  FUZZ_CHECK(again->vContacts()->Count() == card->vContacts()->Count());
  fuzz::CheckSameWriting(first, again->SaveToString(), "cards");
}
