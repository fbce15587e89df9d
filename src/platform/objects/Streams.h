#pragma once
// Byte streams of the class-library stand-in: the abstract TStream, the in-memory
// TMemoryStream and TStringStream, and TFileStream over a file handle. Streams are not
// copyable; a file stream closes its file when destroyed.

#include <cstdint>
#include <string>

#include "platform/objects/Classes.h"

namespace nephora {

enum TSeekOrigin {
  soFromBeginning = 0,
  soFromCurrent = 1,
  soFromEnd = 2,
  soBeginning = soFromBeginning,
  soCurrent = soFromCurrent,
  soEnd = soFromEnd,
};

// File stream modes: one access mode, or fmCreate; a share flag may be or-ed in and is
// accepted and ignored.
inline constexpr unsigned fmCreate = 0xFF00;
inline constexpr unsigned fmOpenRead = 0x0000;
inline constexpr unsigned fmOpenWrite = 0x0001;
inline constexpr unsigned fmOpenReadWrite = 0x0002;
inline constexpr unsigned fmShareCompat = 0x0000;
inline constexpr unsigned fmShareExclusive = 0x0010;
inline constexpr unsigned fmShareDenyWrite = 0x0020;
inline constexpr unsigned fmShareDenyRead = 0x0030;
inline constexpr unsigned fmShareDenyNone = 0x0040;

/// Abstract stream of bytes with a 64-bit position and size.
class TStream : public TObject {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  std::string ClassName() const override { return "TStream"; }

  /// Reads up to Count bytes at the position; gives the number read (0 at the end).
  virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;
  /// Writes Count bytes at the position; gives the number written.
  virtual std::int64_t Write(const void* Buffer, std::int64_t Count) = 0;
  /// Moves the position and gives the new one.
  virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;

  std::int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t Value) { Seek(Value, soBeginning); }
  virtual std::int64_t Size();
  /// Truncates or extends the stream. The base does nothing.
  virtual void SetSize(std::int64_t NewSize);

  /// Reads exactly Count bytes or raises EReadError "Stream read error".
  void ReadBuffer(void* Buffer, std::int64_t Count);
  /// Writes exactly Count bytes or raises EWriteError "Stream write error".
  void WriteBuffer(const void* Buffer, std::int64_t Count);
  /// Copies Count bytes from Source's position; Count 0 (or less) copies the whole of
  /// Source from its start. Gives the number of bytes copied; a short source raises
  /// EReadError.
  std::int64_t CopyFrom(TStream& Source, std::int64_t Count);
};

/// The bytes of Stream from its position to its end; the stream is left at its end.
std::string ReadAll(TStream& Stream);

/// A stream held in memory. Writing past the end grows it (a gap is filled with zero
/// bytes); the position may be set beyond the end.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;

  std::string ClassName() const override { return "TMemoryStream"; }

  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }
  /// Resizes; a position beyond the new end moves to the end.
  void SetSize(std::int64_t NewSize) override;

  /// The bytes (Size() of them); valid until the next change of size.
  char* Memory() noexcept { return FData.data(); }
  const char* Memory() const noexcept { return FData.data(); }
  void Clear();

  /// Replaces the content by the whole of Stream (read from its start).
  void LoadFromStream(TStream& Stream);
  void LoadFromFile(const std::string& FileName);
  /// Writes the whole content at Stream's position.
  void SaveToStream(TStream& Stream) const;
  void SaveToFile(const std::string& FileName) const;

 protected:
  std::string FData;
  std::int64_t FPosition = 0;
};

/// A memory stream of text: the UTF-8 bytes of the string it is made from.
class TStringStream : public TMemoryStream {
 public:
  explicit TStringStream(const std::string& AString = std::string());

  std::string ClassName() const override { return "TStringStream"; }

  /// The whole content as text; invalid UTF-8 becomes U+FFFD.
  std::string DataString() const;
};

/// A stream over a file. Mode is fmCreate (create or replace, read and write), fmOpenRead,
/// fmOpenWrite or fmOpenReadWrite, optionally or-ed with a share flag (ignored). Rights are
/// the permission bits of a created file (before the umask). Failures raise EFCreateError
/// "Cannot create file \"<full path>\". <system message>" or EFOpenError "Cannot open file
/// \"<full path>\". <system message>". The file is closed when the stream is destroyed.
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& AFileName, unsigned Mode, unsigned Rights = 0666);
  ~TFileStream() override;

  std::string ClassName() const override { return "TFileStream"; }

  const std::string& FileName() const noexcept { return FFileName; }

  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override;
  /// Truncates or extends the file and moves the position to NewSize; raises EStreamError
  /// with the system's message when that fails.
  void SetSize(std::int64_t NewSize) override;

 private:
  std::string FFileName;
  int FHandle = -1;
};

}  // namespace nephora
