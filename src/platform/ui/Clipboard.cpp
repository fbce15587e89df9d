/*
 * Keeps the process-wide clipboard as an ordered list of format-number and byte-block pairs behind
 * a recursive mutex, with named formats numbered from 0xC000 in a locked name table. Each public
 * clipboard call wraps itself in a TClipboardOpened guard, which takes the counted per-thread open
 * of Open and Close, then locks the data for the read or write itself. Graphics travel as saved
 * stream bytes: Assign writes a picture block plus a bitmap or metafile block, and AssignTo reads
 * them back in that order of preference.
 */
#include "platform/ui/Clipboard.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/drawing/Images.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

std::atomic<TProgramKind> GClipboardProgramKind{pkWindowed};

struct TClipboardFormatNames {
  std::mutex Lock;
  std::vector<std::string> Names;  // Names[i] is format 0xC000 + i
};

// The table is a function-local static, built on first use with thread-safe initialization.
TClipboardFormatNames& ClipboardFormatNames() {
  static TClipboardFormatNames names;
  return names;
}

constexpr TClipboardFormat kFirstClipboardFormat = 0xC000;

std::string ClipboardGraphicBytes(const TGraphic& Graphic) {
  TMemoryStream stream;
  Graphic.SaveToStream(stream);
  return std::string(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

void LoadClipboardGraphic(TGraphic& Graphic, std::string_view Bytes) {
  TMemoryStream stream;
  stream.Write(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  stream.Seek(0, soBeginning);
  Graphic.LoadFromStream(stream);
}

// The picture format's block: a length byte, the class name, then the graphic's saved bytes.
std::string ClipboardPictureBlock(const TGraphic& Graphic) {
  // The name is cut to 255 bytes so that its length fits in the single leading byte.
  const std::string name = Graphic.ClassName().substr(0, 255);
  std::string block(1, static_cast<char>(name.size()));
  block += name;
  block += ClipboardGraphicBytes(Graphic);
  return block;
}

}  // namespace

TProgramKind ProgramKind() noexcept {
  return GClipboardProgramKind.load();
}

void SetProgramKind(TProgramKind Kind) noexcept {
  GClipboardProgramKind.store(Kind);
}

bool IsConsole() noexcept {
  return ProgramKind() == pkConsole;
}

TClipboardFormat RegisterClipboardFormat(std::string_view Name) {
  if (Name.empty()) return 0;
  TClipboardFormatNames& names = ClipboardFormatNames();
  std::lock_guard lock(names.Lock);
  // Names compare with SameText, so "Picture" and "PICTURE" give the same number. The first name
  // gets 0xC000 and the second 0xC001.
  for (std::size_t i = 0; i < names.Names.size(); ++i)
    if (SameText(names.Names[i], Name))
      return static_cast<TClipboardFormat>(kFirstClipboardFormat + i);
  // At most 0x4000 names fit below 0x10000. Past that, registering answers 0, the number SetBuffer
  // ignores.
  if (names.Names.size() >= 0x10000 - kFirstClipboardFormat) return 0;
  names.Names.emplace_back(Name);
  return static_cast<TClipboardFormat>(kFirstClipboardFormat + names.Names.size() - 1);
}

std::string GetClipboardFormatName(TClipboardFormat Format) {
  // The index is Format - 0xC000. Built-in numbers below 0xC000, and numbers not yet handed out,
  // answer an empty name.
  if (Format < kFirstClipboardFormat) return {};
  TClipboardFormatNames& names = ClipboardFormatNames();
  std::lock_guard lock(names.Lock);
  const std::size_t index = Format - kFirstClipboardFormat;
  return index < names.Names.size() ? names.Names[index] : std::string();
}

TClipboardFormat CF_PICTURE() {
  // Registered once, on the first call; later calls reuse the number.
  static const TClipboardFormat format = RegisterClipboardFormat(PictureClipboardFormatName);
  return format;
}

struct TClipboard::Impl {
  mutable std::recursive_mutex Lock;
  // The thread that has the clipboard open; meaningful only while OpenCount is above zero.
  std::thread::id Owner;
  int OpenCount = 0;
  std::vector<std::pair<TClipboardFormat, std::string>> Blocks;
};

namespace {

// Keeps the clipboard open for one call.
class TClipboardOpened {
 public:
  explicit TClipboardOpened(TClipboard& Clipboard) : FClipboard(Clipboard) { FClipboard.Open(); }
  ~TClipboardOpened() { FClipboard.Close(); }
  TClipboardOpened(const TClipboardOpened&) = delete;
  TClipboardOpened& operator=(const TClipboardOpened&) = delete;

 private:
  TClipboard& FClipboard;
};

}  // namespace

TClipboard::TClipboard() : FImpl(std::make_unique<Impl>()) {}

TClipboard::~TClipboard() = default;

void TClipboard::Open() {
  std::lock_guard lock(FImpl->Lock);
  const std::thread::id me = std::this_thread::get_id();
  // The same thread may open again, which raises the count. Another thread is refused at once
  // rather than made to wait.
  if (FImpl->OpenCount > 0 && FImpl->Owner != me)
    throw EClipboardException("Cannot open clipboard");
  FImpl->Owner = me;
  ++FImpl->OpenCount;
}

void TClipboard::Close() {
  std::lock_guard lock(FImpl->Lock);
  // A Close from a thread that does not hold the clipboard, or when nothing is open, changes
  // nothing.
  if (FImpl->OpenCount == 0 || FImpl->Owner != std::this_thread::get_id()) return;
  if (--FImpl->OpenCount == 0) FImpl->Owner = {};
}

void TClipboard::Clear() {
  TClipboardOpened opened(*this);
  std::lock_guard lock(FImpl->Lock);
  FImpl->Blocks.clear();
}

bool TClipboard::HasFormat(TClipboardFormat Format) const {
  std::lock_guard lock(FImpl->Lock);
  return std::any_of(FImpl->Blocks.begin(), FImpl->Blocks.end(),
                     [Format](const auto& b) { return b.first == Format; });
}

std::vector<TClipboardFormat> TClipboard::Formats() const {
  std::lock_guard lock(FImpl->Lock);
  std::vector<TClipboardFormat> formats;
  for (const auto& b : FImpl->Blocks) formats.push_back(b.first);
  return formats;
}

void TClipboard::SetBuffer(TClipboardFormat Format, std::string_view Bytes) {
  // Format 0 is what RegisterClipboardFormat answers for an empty or overflowing name, so such a
  // block is dropped here.
  if (Format == 0) return;
  TClipboardOpened opened(*this);
  std::lock_guard lock(FImpl->Lock);
  // An existing block is replaced in place and keeps its position in Formats(); a new format goes
  // to the end.
  for (auto& b : FImpl->Blocks)
    if (b.first == Format) {
      b.second.assign(Bytes);
      return;
    }
  FImpl->Blocks.emplace_back(Format, std::string(Bytes));
}

bool TClipboard::GetBuffer(TClipboardFormat Format, std::string& Bytes) const {
  Bytes.clear();
  // Open and Close change the open count, so this const read casts the constness away to hold the
  // clipboard while it reads.
  auto& self = const_cast<TClipboard&>(*this);
  TClipboardOpened opened(self);
  std::lock_guard lock(FImpl->Lock);
  for (const auto& b : FImpl->Blocks)
    if (b.first == Format) {
      Bytes = b.second;
      return true;
    }
  return false;
}

std::string TClipboard::AsText() const {
  std::string bytes;
  if (!GetBuffer(CF_TEXT, bytes)) return {};
  // Text ends at the first zero byte: a block of "ab", a zero byte, then "cd" reads as "ab".
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  return bytes;
}

void TClipboard::SetAsText(std::string_view Value) {
  // The outer guard keeps the clipboard open across Clear and SetBuffer, so another thread's Open
  // is refused between the emptying and the write.
  TClipboardOpened opened(*this);
  Clear();
  SetBuffer(CF_TEXT, Value);
}

void TClipboard::Assign(const TPersistent* Source) {
  const TGraphic* graphic = dynamic_cast<const TGraphic*>(Source);
  if (const auto* picture = dynamic_cast<const TPicture*>(Source)) graphic = picture->Graphic();
  // Reached only for a source that is neither a graphic nor a picture. A nullptr source, and a
  // picture without a graphic, fall through and just empty the clipboard.
  if (graphic == nullptr && Source != nullptr && dynamic_cast<const TPicture*>(Source) == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  // Everything is prepared before the clipboard is emptied, so a graphic that cannot be
  // saved leaves the content as it was.
  std::vector<std::pair<TClipboardFormat, std::string>> blocks;
  if (graphic != nullptr && !graphic->Empty()) {
    blocks.emplace_back(CF_PICTURE(), ClipboardPictureBlock(*graphic));
    // A metafile supplies its own bytes. Any other graphic is converted through a TBitmap, so
    // CF_BITMAP holds bitmap stream bytes.
    if (dynamic_cast<const TMetafile*>(graphic) != nullptr) {
      blocks.emplace_back(CF_ENHMETAFILE, graphic->Bytes());
    } else {
      TBitmap bitmap;
      bitmap.Assign(graphic);
      blocks.emplace_back(CF_BITMAP, ClipboardGraphicBytes(bitmap));
    }
  }
  TClipboardOpened opened(*this);
  Clear();
  for (const auto& [format, bytes] : blocks) SetBuffer(format, bytes);
}

void TClipboard::AssignTo(TPersistent* Dest) const {
  auto* picture = dynamic_cast<TPicture*>(Dest);
  if (picture == nullptr) {
    TPersistent::AssignTo(Dest);
    return;
  }
  std::string bytes;
  if (GetBuffer(CF_PICTURE(), bytes) && !bytes.empty()) {
    // The first byte is the class-name length L. A size above L guarantees that name bytes 1..L
    // are present, and the rest is the graphic's stream. A short block or an unknown class falls
    // through to CF_BITMAP.
    const std::size_t length = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() > length) {
      if (const TGraphicClass* cls =
              GraphicClassByName(std::string_view(bytes).substr(1, length))) {
        std::unique_ptr<TGraphic> graphic = cls->Create();
        LoadClipboardGraphic(*graphic, std::string_view(bytes).substr(1 + length));
        picture->SetGraphic(graphic.get());
        return;
      }
    }
  }
  if (GetBuffer(CF_BITMAP, bytes)) {
    TBitmap bitmap;
    LoadClipboardGraphic(bitmap, bytes);
    picture->SetGraphic(&bitmap);
    return;
  }
  if (GetBuffer(CF_ENHMETAFILE, bytes)) {
    TMetafile metafile;
    LoadClipboardGraphic(metafile, bytes);
    picture->SetGraphic(&metafile);
    return;
  }
  picture->Assign(nullptr);
}

TClipboard* Clipboard() {
  // One clipboard per process, created on the first call.
  static TClipboard clipboard;
  return &clipboard;
}

}  // namespace nephora
