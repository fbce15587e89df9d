/*
 * Graphics keep the bytes read from a stream as they are and write them back unchanged. A picture
 * owns at most one graphic, which it replaces with its own copy of the same class whenever one is
 * set or assigned.
 */
#include "formats/CloudvCardPicture.h"

#include "platform/Streams.h"

namespace nephora {

void TGraphic::LoadFromStream(TStream& Stream) {
  FData = ReadAll(Stream);
}

void TGraphic::SaveToStream(TStream& Stream) const {
  Stream.WriteBuffer(FData.data(), static_cast<std::int64_t>(FData.size()));
}

void TGraphic::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGraphic*>(Source);
  // Bytes are copied only between graphics of the same class name; anything else goes to the base
  // Assign.
  if (src && src->ClassName() == ClassName()) {
    FData = src->FData;
    return;
  }
  TPersistent::Assign(Source);
}

TPicture::~TPicture() = default;

void TPicture::SetGraphic(const TGraphic* Value) {
  // Setting the graphic already held does nothing, and null drops it.
  if (Value == FGraphic.get()) return;
  if (!Value) {
    FGraphic.reset();
    return;
  }
  // The copy is a new object of the value's own class, which Assign then fills with its bytes.
  std::unique_ptr<TGraphic> copy = Value->NewOfSameClass();
  copy->Assign(Value);
  FGraphic = std::move(copy);
}

void TPicture::Assign(const TPersistent* Source) {
  if (!Source) {
    FGraphic.reset();
  } else if (const auto* picture = dynamic_cast<const TPicture*>(Source)) {
    SetGraphic(picture->Graphic());
  } else if (const auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
    SetGraphic(graphic);
  } else {
    TPersistent::Assign(Source);
  }
}

}  // namespace nephora
