#include "formats/CloudvCard.h"

#include "formats/CloudvCard_p.h"
#include "platform/objects/Streams.h"

namespace nephora {

TWexvCard::TWexvCard(TComponent* AOwner)
    : TComponent(AOwner), FvContacts(std::make_unique<TvContactsCollection>(this)) {}

TWexvCard::~TWexvCard() = default;

// The contacts are emptied only once the bytes are in hand: a stream that cannot be read
// leaves them as they were.
void TWexvCard::LoadFromStream(TStream& Stream) {
  std::string buffer;
  const std::string_view bytes = internal::StreamBytes(Stream, buffer);
  FvContacts->Clear();
  internal::ReadCards(*FvContacts, bytes);
}

void TWexvCard::InsertFromStream(TStream& Stream) {
  std::string buffer;
  internal::ReadCards(*FvContacts, internal::StreamBytes(Stream, buffer));
}

void TWexvCard::LoadFromFile(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TWexvCard::InsertFromFile(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  InsertFromStream(stream);
}

void TWexvCard::SetvContacts(const TvContactsCollection* Value) {
  if (Value)
    FvContacts->Assign(Value);
  else
    FvContacts->Clear();
}

}  // namespace nephora
