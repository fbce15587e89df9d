// The stream adapter: every call goes to the adapted stream.

#include "platform/gdiplus/GdiPlusStream.h"

namespace nephora {

// Keeps only the address of AStream, so with soReference the caller must keep that stream alive
// for as long as the adapter is used.
TStreamAdapter::TStreamAdapter(TStream& AStream, TStreamOwnership Ownership)
    : FStream(&AStream), FOwnership(Ownership) {}

TStreamAdapter::~TStreamAdapter() {
  // Only an owned stream is freed here; a referenced one is left to whoever owns it.
  if (FOwnership == soOwned) delete FStream;
}

std::int64_t TStreamAdapter::Read(void* Buffer, std::int64_t Count) {
  return FStream->Read(Buffer, Count);
}

std::int64_t TStreamAdapter::Write(const void* Buffer, std::int64_t Count) {
  return FStream->Write(Buffer, Count);
}

std::int64_t TStreamAdapter::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  return FStream->Seek(Offset, Origin);
}

std::int64_t TStreamAdapter::Size() {
  return FStream->Size();
}

void TStreamAdapter::SetSize(std::int64_t NewSize) {
  FStream->SetSize(NewSize);
}

void TStreamAdapter::Stat(TStatStg& Stat, std::uint32_t Flags) {
  // Every field is reset first, so a name from an earlier call never remains; the name is filled
  // only for a TFileStream, and for any Flags value other than STATFLAG_NONAME.
  Stat = TStatStg();
  Stat.Size = FStream->Size();
  if (Flags != STATFLAG_NONAME)
    if (const auto* file = dynamic_cast<const TFileStream*>(FStream)) Stat.Name = file->FileName();
}

}  // namespace nephora
