/*
 * Implements the stream classes: TStream builds size queries, exact-count reads and writes, and
 * copying on the virtual Read, Write and Seek that each descendant supplies. TMemoryStream keeps
 * its bytes in FData with a position FPosition that may lie before the start or past the end.
 * TStringStream is a memory stream filled from a string. TFileStream wraps a POSIX file
 * descriptor, looping over read(2) and write(2) and retrying on EINTR. ReadAll and CopyFrom move
 * whole contents between streams.
 */
#include "platform/objects/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

// Largest single read(2)/write(2) request; larger transfers loop.
constexpr std::int64_t kMaxIoChunk = std::int64_t{1} << 30;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TStream

std::int64_t TStream::Size() {
  // Size is found by seeking to the end and back, so the position moves for a moment.
  const std::int64_t position = Seek(0, soCurrent);
  const std::int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

void TStream::SetSize(std::int64_t /*NewSize*/) {}

void TStream::ReadBuffer(void* Buffer, std::int64_t Count) {
  // A short transfer becomes an exception: asking for 10 bytes with 6 left reads the 6, then
  // raises EReadError. A count of 0 succeeds without calling Read.
  if (Count < 0 || (Count > 0 && Read(Buffer, Count) != Count))
    throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, std::int64_t Count) {
  if (Count < 0 || (Count > 0 && Write(Buffer, Count) != Count))
    throw EWriteError("Stream write error");
}

std::string ReadAll(TStream& Stream) {
  // A memory stream's bytes are taken as they stand (Read could only copy them once more).
  if (typeid(Stream) == typeid(TMemoryStream) || typeid(Stream) == typeid(TStringStream)) {
    auto& memory = static_cast<TMemoryStream&>(Stream);
    const std::int64_t size = memory.Size(), position = memory.Position();
    // A position that is negative or at or past the end gives empty text and leaves the position
    // unchanged.
    if (position < 0 || position >= size) return std::string();
    std::string bytes(memory.Memory() + position, static_cast<std::size_t>(size - position));
    memory.SetPosition(size);
    return bytes;
  }
  std::string bytes;
  // A stream that knows how much is left is read straight into a text of that size: no
  // copies while the text grows, which cost more than the reading on large streams.
  const std::int64_t remaining = Stream.Size() - Stream.Position();
  // Remaining is 0 or less at the end of the stream or when Size cannot tell; then only the block
  // loop below reads.
  if (remaining > 0) {
    constexpr std::size_t kBlock = 1 << 20;
    bytes.resize(static_cast<std::size_t>(remaining));
    std::size_t size = 0;
    while (size < bytes.size()) {
      const std::size_t block = std::min(kBlock, bytes.size() - size);
      const std::int64_t n = Stream.Read(bytes.data() + size, static_cast<std::int64_t>(block));
      // A short read stops this loop. The text is trimmed to what arrived, and the loop below
      // picks up anything beyond the announced size.
      if (n <= 0) break;
      size += static_cast<std::size_t>(n);
    }
    bytes.resize(size);
  }
  char buffer[65536];
  for (;;) {
    const std::int64_t n = Stream.Read(buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::int64_t TStream::CopyFrom(TStream& Source, std::int64_t Count) {
  // Count 0 or less means the whole source from its start: CopyFrom(src, 0) on a 100-byte source
  // rewinds it and copies 100 bytes, whatever its position was.
  if (Count <= 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  constexpr std::int64_t kBlock = 64 * 1024;
  // The buffer is at most one 64 KiB block; for an empty source it is empty and the loop never
  // runs.
  std::vector<char> buffer(static_cast<std::size_t>(std::min(Count, kBlock)));
  std::int64_t done = 0;
  while (done < Count) {
    const std::int64_t n = std::min(kBlock, Count - done);
    // ReadBuffer and WriteBuffer raise on a short transfer, so the returned count is always the
    // full Count.
    Source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    done += n;
  }
  return done;
}

// ---------------------------------------------------------------------------------------------
// TMemoryStream

std::int64_t TMemoryStream::Read(void* Buffer, std::int64_t Count) {
  const std::int64_t size = Size();
  // Reading from a position outside the data returns 0 rather than raising.
  if (FPosition < 0 || Count <= 0 || FPosition >= size) return 0;
  const std::int64_t n = std::min(Count, size - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* Buffer, std::int64_t Count) {
  if (FPosition < 0 || Count <= 0) return 0;
  // Guards FPosition + Count against overflow; nothing is written.
  if (Count > std::numeric_limits<std::int64_t>::max() - FPosition) return 0;
  const std::int64_t end = FPosition + Count;
  // Writing past the end grows FData through SetSize; a gap left by a position beyond the old end
  // is filled with zero bytes.
  if (end > Size()) SetSize(end);
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<std::size_t>(Count));
  FPosition = end;
  return Count;
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case soFromCurrent:
      // No bounds check: the position may become negative or pass the end, and Read and Write then
      // handle it.
      FPosition += Offset;
      break;
    case soFromEnd:
      FPosition = Size() + Offset;
      break;
    default:
      FPosition = Offset;
      break;
  }
  return FPosition;
}

void TMemoryStream::SetSize(std::int64_t NewSize) {
  if (NewSize < 0) throw EStreamError("Invalid stream size");
  try {
    FData.resize(static_cast<std::size_t>(NewSize));
  } catch (const std::bad_alloc&) {
    throw EStreamError("Out of memory while expanding memory stream");
  } catch (const std::length_error&) {
    throw EStreamError("Out of memory while expanding memory stream");
  }
  // Shrinking pulls the position back to the new end.
  if (FPosition > NewSize) FPosition = NewSize;
}

void TMemoryStream::Clear() {
  FData.clear();
  // Also releases the capacity, not only the contents.
  FData.shrink_to_fit();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& Stream) {
  // Loading a stream into itself would rewind it and read it back, so it is skipped.
  if (&Stream == this) return;
  // The source is always read from its start, whatever its position.
  Stream.SetPosition(0);
  const std::int64_t size = Stream.Size();
  if (size < 0) throw EReadError("Stream read error");
  // Read into a separate buffer so that a failed read leaves the content as it was.
  std::string data;
  try {
    data.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    throw EStreamError("Out of memory while expanding memory stream");
  }
  // ReadBuffer raises on a short read before the swap, so FData stays as it was.
  if (size > 0) Stream.ReadBuffer(data.data(), size);
  FData.swap(data);
  if (FPosition > size) FPosition = size;
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TMemoryStream::SaveToStream(TStream& Stream) const {
  // An empty stream writes nothing.
  if (!FData.empty()) Stream.WriteBuffer(FData.data(), static_cast<std::int64_t>(FData.size()));
}

void TMemoryStream::SaveToFile(const std::string& FileName) const {
  TFileStream stream(FileName, fmCreate);
  SaveToStream(stream);
}

// ---------------------------------------------------------------------------------------------
// TStringStream

TStringStream::TStringStream(const std::string& AString) {
  FData = AString;
}

std::string TStringStream::DataString() const {
  // The text passes through SanitizeUTF8, so it may differ from the bytes that Read returns.
  return SanitizeUTF8(FData);
}

// ---------------------------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const std::string& AFileName, unsigned Mode, unsigned Rights)
    : FFileName(AFileName) {
  const std::string quoted = "\"" + AFileName + "\". ";
  // fmCreate is tested as a whole mask; an existing file is truncated and opened read-write, with
  // Rights as its permission bits.
  if ((Mode & fmCreate) == fmCreate) {
    FHandle = ::open(AFileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC,
                     static_cast<mode_t>(Rights));
    if (FHandle < 0) {
      const int err = errno;
      throw EFCreateError("Cannot create file " + quoted + SysErrorMessage(err));
    }
    return;
  }
  int flags = O_RDONLY;
  if ((Mode & 3u) == fmOpenWrite) flags = O_WRONLY;
  if ((Mode & 3u) == fmOpenReadWrite) flags = O_RDWR;
  int err = 0;
  // Access bits 3 name no mode; they are refused with EINVAL without calling open.
  if ((Mode & 3u) == 3u) {
    err = EINVAL;
  } else {
    FHandle = ::open(AFileName.c_str(), flags | O_CLOEXEC);
    if (FHandle < 0) err = errno;
  }
  // A folder opens read-only here, but it is not a file to read.
  struct stat st {};
  // On POSIX a folder opens read-only without error, so fstat is needed to refuse it.
  if (FHandle >= 0 && ::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) err = EISDIR;
  if (err != 0) {
    // The destructor never runs for a constructor that throws, so the descriptor is closed here.
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
    throw EFOpenError("Cannot open file " + quoted + SysErrorMessage(err));
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

std::int64_t TFileStream::Read(void* Buffer, std::int64_t Count) {
  std::int64_t done = 0;
  auto* out = static_cast<char*>(Buffer);
  while (done < Count) {
    // Each call asks for at most 1 GiB; larger counts loop.
    const ssize_t n =
        ::read(FHandle, out + done, static_cast<std::size_t>(std::min(Count - done, kMaxIoChunk)));
    // EINTR is retried. Any other error or the end of file stops the loop with the count so far,
    // leaving the caller to see a short count.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

std::int64_t TFileStream::Write(const void* Buffer, std::int64_t Count) {
  std::int64_t done = 0;
  const auto* in = static_cast<const char*>(Buffer);
  while (done < Count) {
    const ssize_t n =
        ::write(FHandle, in + done, static_cast<std::size_t>(std::min(Count - done, kMaxIoChunk)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

std::int64_t TFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  const int whence =
      Origin == soFromCurrent ? SEEK_CUR : (Origin == soFromEnd ? SEEK_END : SEEK_SET);
  // lseek's -1 on failure is returned as it stands.
  return static_cast<std::int64_t>(::lseek(FHandle, static_cast<off_t>(Offset), whence));
}

std::int64_t TFileStream::Size() {
  struct stat st {};
  // When fstat fails, the size is found by seeking instead.
  if (::fstat(FHandle, &st) != 0) return TStream::Size();
  return static_cast<std::int64_t>(st.st_size);
}

void TFileStream::SetSize(std::int64_t NewSize) {
  if (NewSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0) {
    const int err = NewSize < 0 ? EINVAL : errno;
    throw EStreamError(SysErrorMessage(err));
  }
  // The position moves to the new end: SetSize(10) leaves it at 10, whereas TMemoryStream only
  // pulls back a position past the new end.
  Seek(NewSize, soBeginning);
}

}  // namespace nephora
