#pragma once
// The stream adapter the imaging layer hands to the flat interface's stream calls: a stream
// over another stream object, which it may own, that also tells what it knows about that
// stream (its statistics).

#include <cstdint>
#include <string>

#include "platform/objects/Streams.h"

namespace nephora {

enum TStreamOwnership { soReference, soOwned };

/// Statistics flags: with the name, or without it.
inline constexpr std::uint32_t STATFLAG_DEFAULT = 0;
inline constexpr std::uint32_t STATFLAG_NONAME = 1;

/// What an adapter tells about its stream.
struct TStatStg {
  /// The file's name when the stream is a file stream and the name was asked for; else
  /// empty.
  std::string Name;
  std::int64_t Size = 0;
};

/// A stream that reads, writes and seeks through another stream. With soOwned it frees
/// that stream when it is freed. One thread at a time.
class TStreamAdapter : public TStream {
 public:
  explicit TStreamAdapter(TStream& AStream, TStreamOwnership Ownership = soReference);
  ~TStreamAdapter() override;

  std::string ClassName() const override { return "TStreamAdapter"; }

  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override;
  void SetSize(std::int64_t NewSize) override;

  /// Fills Stat: the stream's size and, unless Flags is STATFLAG_NONAME, its name.
  virtual void Stat(TStatStg& Stat, std::uint32_t Flags);

  TStream& Stream() const noexcept { return *FStream; }
  TStreamOwnership StreamOwnership() const noexcept { return FOwnership; }

 private:
  TStream* FStream;
  TStreamOwnership FOwnership;
};

}  // namespace nephora
