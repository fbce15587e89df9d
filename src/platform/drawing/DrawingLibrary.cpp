// The main library's way to the drawing library: found in the process when the program
// linked it, loaded with dlopen on first use otherwise; and the codec and font entry points
// of the graphic classes, which go through it.

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/drawing/Drawing_p.h"
#include "platform/drawing/Graphics_p.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/TypInfo_p.h"

// The drawing library's entry point (extern "C", returning the backend) is looked up by a name
// that carries the library's version, so that a drawing library of another version is never
// taken; the build gives the name (NEPHORA_DRAWING_ENTRY) and the file to load
// (NEPHORA_DRAWING_FILE).
#if !defined(NEPHORA_DRAWING_ENTRY) || !defined(NEPHORA_DRAWING_FILE)
#error "NEPHORA_DRAWING_ENTRY and NEPHORA_DRAWING_FILE come from the build"
#endif

namespace nephora::internal {

namespace {

#define NEPHORA_STRINGIZE2(x) #x
#define NEPHORA_STRINGIZE(x) NEPHORA_STRINGIZE2(x)

using TEntry = const TDrawingBackend* (*)();

struct TDrawingLibrary {
  const TDrawingBackend* Backend = nullptr;
  std::string Error;
};

// The folder this library was loaded from, with a trailing "/"; empty when unknown.
std::string OwnFolder() {
  Dl_info info{};
  static const int anchor = 0;
  if (dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr) return {};
  const std::string path = info.dli_fname;
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

TDrawingLibrary Load() {
  TDrawingLibrary lib;
  const char* entry = NEPHORA_STRINGIZE(NEPHORA_DRAWING_ENTRY);
  // Linked by the program (or loaded before): nothing to load.
  if (auto f = reinterpret_cast<TEntry>(dlsym(RTLD_DEFAULT, entry))) {
    lib.Backend = f();
    return lib;
  }
  // The copy next to this library first, so that a build or a private prefix uses its own.
  std::string error;
  void* handle = nullptr;
  if (const std::string folder = OwnFolder(); !folder.empty()) {
    handle = dlopen((folder + NEPHORA_DRAWING_FILE).c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) error = dlerror();
  }
  if (handle == nullptr) {
    handle = dlopen(NEPHORA_DRAWING_FILE, RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr && error.empty()) error = dlerror();
  }
  if (handle == nullptr) {
    lib.Error = "The drawing library " NEPHORA_DRAWING_FILE " cannot be loaded: " + error;
    return lib;
  }
  // Never closed: the classes it registers and the objects it makes live as long as the
  // process.
  auto f = reinterpret_cast<TEntry>(dlsym(handle, entry));
  if (f == nullptr) {
    lib.Error = "The drawing library " NEPHORA_DRAWING_FILE " is of another version";
    return lib;
  }
  lib.Backend = f();
  return lib;
}

const TDrawingLibrary& Library() {
  static const TDrawingLibrary lib = Load();
  return lib;
}

}  // namespace

const TDrawingBackend& DrawingBackend() {
  const TDrawingLibrary& lib = Library();
  if (lib.Backend == nullptr) throw Exception(lib.Error);
  return *lib.Backend;
}

bool LoadDrawingLibrary() noexcept {
  return Library().Backend != nullptr;
}

namespace {
// A class name the registry does not know may be one of the imaging classes, which register
// when the drawing library is loaded.
[[maybe_unused]] const bool kClassMissHandlerSet = (SetClassMissHandler(&LoadDrawingLibrary), true);
}  // namespace

void DecodePng(std::string_view Bytes, TRaster& Out) {
  DrawingBackend().Decode(TPictureCodec::Png, Bytes, Out);
}
std::string EncodePng(const TRaster& Pixels) {
  return DrawingBackend().Encode(TPictureCodec::Png, Pixels, 0);
}
void DecodeJpeg(std::string_view Bytes, TRaster& Out) {
  DrawingBackend().Decode(TPictureCodec::Jpeg, Bytes, Out);
}
std::string EncodeJpeg(const TRaster& Pixels, int Quality) {
  return DrawingBackend().Encode(TPictureCodec::Jpeg, Pixels, Quality);
}
void DecodeGif(std::string_view Bytes, TRaster& Out) {
  DrawingBackend().Decode(TPictureCodec::Gif, Bytes, Out);
}
std::string EncodeGif(const TRaster& Pixels) {
  return DrawingBackend().Encode(TPictureCodec::Gif, Pixels, 0);
}
void DecodeTiff(std::string_view Bytes, TRaster& Out) {
  DrawingBackend().Decode(TPictureCodec::Tiff, Bytes, Out);
}
std::string EncodeTiff(const TRaster& Pixels) {
  return DrawingBackend().Encode(TPictureCodec::Tiff, Pixels, 0);
}

}  // namespace nephora::internal

namespace nephora {

std::vector<std::string> InstalledFontFamilies() {
  // Empty, as when fontconfig cannot be initialised, when the drawing library is missing.
  if (!internal::LoadDrawingLibrary()) return {};
  return internal::DrawingBackend().InstalledFontFamilies();
}

}  // namespace nephora
