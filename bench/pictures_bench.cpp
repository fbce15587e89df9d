// Small files that declare an 8000x8000 image and hold (almost) no image data: the picture
// layer must refuse each at about the cost of its own size. Each benchmark times the refusal
// and, in a child process, measures the peak memory of one load: "peak_MB" is the child's
// peak resident size, "added_MB" what the load added to the resident size the child started
// with (the goal: a peak below 20 MB, nothing added).
//
// Pictures near Cairo's limits drawn into small targets: one that Cairo can paint from as it
// is costs what a small picture does ("copies" per paint 0); only one it cannot reach is
// shrunk first. 25,000 pixels lies under the sizes once shrunk needlessly, 26,208 and 28,000
// within them, 30,000 into 8 pixels truly needs the shrinking.
//
// Run: pictures_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "platform/drawing/CanvasCairo_p.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Streams.h"

namespace nephora {
namespace {

constexpr std::uint32_t kSide = 8000;

void PutLE(std::string& B, std::uint32_t V, int Bytes) {
  for (int i = 0; i < Bytes; ++i) B += static_cast<char>(V >> (8 * i) & 0xFF);
}
void PutBE(std::string& B, std::uint32_t V, int Bytes) {
  for (int i = Bytes - 1; i >= 0; --i) B += static_cast<char>(V >> (8 * i) & 0xFF);
}

// 14 bytes: the header with an 8000x8000 logical screen, no colour map, then the trailer.
std::string Gif() {
  std::string g = "GIF89a";
  PutLE(g, kSide, 2);
  PutLE(g, kSide, 2);
  g += std::string("\x00\x00\x00\x3B", 4);
  return g;
}

void PngChunk(std::string& Png, const char* Type, const std::string& Data) {
  PutBE(Png, static_cast<std::uint32_t>(Data.size()), 4);
  const std::string body = Type + Data;
  Png += body;
  PutBE(Png,
        static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))),
        4);
}

// An 8000x8000 RGB header, one row of image data, the end.
std::string Png() {
  std::string png("\x89PNG\r\n\x1A\n", 8), ihdr;
  PutBE(ihdr, kSide, 4);
  PutBE(ihdr, kSide, 4);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  PngChunk(png, "IHDR", ihdr);
  std::string row(1 + 3 * kSide, '\0'), packed(compressBound(static_cast<uLong>(row.size())), '\0');
  uLongf size = static_cast<uLongf>(packed.size());
  compress(reinterpret_cast<Bytef*>(packed.data()), &size,
           reinterpret_cast<const Bytef*>(row.data()), static_cast<uLong>(row.size()));
  packed.resize(size);
  PngChunk(png, "IDAT", packed);
  PngChunk(png, "IEND", "");
  return png;
}

// An 8x8 JPEG of our own encoder whose frame header is changed to 8000x8000, cut off a few
// bytes into its scan.
std::string Jpeg() {
  TBitmap source(8, 8);
  TJPEGImage jpeg;
  jpeg.Assign(&source);
  TMemoryStream out;
  jpeg.SaveToStream(out);
  std::string j(out.Memory(), static_cast<std::size_t>(out.Size()));
  const std::size_t sof = j.find("\xFF\xC0");
  const std::size_t sos = j.find("\xFF\xDA");
  if (sof == std::string::npos || sos == std::string::npos) return j;
  for (std::size_t at : {sof + 5, sof + 7}) {
    j[at] = static_cast<char>(kSide >> 8);
    j[at + 1] = static_cast<char>(kSide & 0xFF);
  }
  return j.substr(0, sos + 16);
}

// A little-endian TIFF of one uncompressed 8-bit grey strip of 16 bytes.
std::string Tiff() {
  std::string t("II\x2A\x00\x08\x00\x00\x00", 8);
  const std::uint32_t entries[][3] = {{256, 4, kSide}, {257, 4, kSide}, {258, 3, 8}, {262, 3, 1},
                                      {273, 4, 200},   {278, 4, kSide}, {279, 4, 16}};
  PutLE(t, 7, 2);
  for (const auto& e : entries) {
    PutLE(t, e[0], 2);
    PutLE(t, e[1], 2);
    PutLE(t, 1, 4);
    PutLE(t, e[2], 4);
  }
  PutLE(t, 0, 4);
  t.resize(216, '\x7F');
  return t;
}

// An 8-bit RLE bitmap with a two-colour palette whose data ends after one end of line.
std::string RleBmp() {
  std::string b = "BM";
  PutLE(b, 14 + 40 + 8 + 2, 4);
  PutLE(b, 0, 4);
  PutLE(b, 14 + 40 + 8, 4);
  PutLE(b, 40, 4);
  PutLE(b, kSide, 4);
  PutLE(b, kSide, 4);
  PutLE(b, 1, 2);
  PutLE(b, 8, 2);
  PutLE(b, 1, 4);  // BI_RLE8
  PutLE(b, 2, 4);
  PutLE(b, 2835, 4);
  PutLE(b, 2835, 4);
  PutLE(b, 2, 4);
  PutLE(b, 0, 4);
  b += std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);
  b += std::string("\x00\x00", 2);
  return b;
}

bool Refused(const std::string& Bytes) {
  TPicture picture;
  TStringStream in(Bytes);
  try {
    picture.LoadFromStream(in);
  } catch (const EInvalidGraphic&) {
    return true;
  }
  return false;
}

// The peak resident size of a child process, in MB, that loads Bytes (or, for an empty text,
// does nothing); false in Ok when the child did not refuse them.
double ChildPeakMB(const std::string& Bytes, bool& Ok) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(Bytes.empty() || Refused(Bytes) ? 0 : 1);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

void RefuseHuge(benchmark::State& state, std::string (*Make)()) {
  const std::string bytes = Make();
  for (auto _ : state)
    if (!Refused(bytes)) state.SkipWithError("loaded");
  bool ok = true;
  const double start = ChildPeakMB("", ok);
  const double peak = ChildPeakMB(bytes, ok);
  if (!ok) state.SkipWithError("not refused in the child");
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["peak_MB"] = peak;
  state.counters["added_MB"] = peak > start ? peak - start : 0;
}

BENCHMARK_CAPTURE(RefuseHuge, gif_14_bytes, Gif)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RefuseHuge, png, Png)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RefuseHuge, jpeg, Jpeg)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RefuseHuge, tiff, Tiff)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RefuseHuge, bmp_rle8, RleBmp)->Unit(benchmark::kMicrosecond);

// A Long x Across picture drawn into an Into x Into canvas (StretchDraw; thumbnails and the
// flat interface's image drawing paint the same way).
void DrawNearLimit(benchmark::State& state) {
  const int along = static_cast<int>(state.range(0)), across = static_cast<int>(state.range(1));
  const int into = static_cast<int>(state.range(2));
  TBitmap picture(along, across);
  picture.Canvas().Brush.Color = clRed;
  picture.Canvas().FillRect({0, 0, along / 2, across});
  TBitmap target(into, into);
  const std::uint64_t before = internal::PictureCopiesMade().Copies;
  for (auto _ : state) {
    target.Canvas().StretchDraw({0, 0, into, into}, picture);
    benchmark::DoNotOptimize(target.Canvas().Pixels(0, 0));
  }
  state.counters["copies"] =
      benchmark::Counter(static_cast<double>(internal::PictureCopiesMade().Copies - before),
                         benchmark::Counter::kAvgIterations);
}

void NearLimitSizes(benchmark::internal::Benchmark* B) {
  for (const int along : {25000, 26208, 28000, 30000}) B->Args({along, 1281, 8});
  B->Args({26208, 2, 8});
}

BENCHMARK(DrawNearLimit)->Apply(NearLimitSizes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nephora

BENCHMARK_MAIN();
