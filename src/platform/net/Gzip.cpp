/*
 * Inflates one gzip member from a string view into a string through zlib, 64 KiB of output at a
 * time, checking each piece against the caller's limit before it is appended. After a successful
 * init, the z_stream is owned by a unique_ptr whose deleter runs inflateEnd and then deletes it,
 * so each later return releases it.
 */
#include "platform/net/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace nephora {

namespace {

struct TInflateEnd {
  void operator()(z_stream* s) const {
    inflateEnd(s);
    delete s;
  }
};

}  // namespace

bool GzipInflate(std::string_view Packed, std::string& Out, std::size_t Limit) {
  Out.clear();
  auto* raw = new z_stream{};
  // 16 + MAX_WBITS: a gzip wrapper only (no zlib or raw deflate), its CRC and length checked.
  if (inflateInit2(raw, 16 + MAX_WBITS) != Z_OK) {
    // inflateInit2 failed, so inflateEnd is not run; only the allocation is released.
    delete raw;
    return false;
  }
  std::unique_ptr<z_stream, TInflateEnd> stream(raw);
  stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Packed.data()));
  std::size_t inLeft = Packed.size();
  constexpr std::size_t kPiece = 64 * 1024;
  char piece[kPiece];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (stream->avail_in == 0) {
      if (inLeft == 0) break;  // the member is cut short
      // avail_in is a uInt, so a longer view is handed to zlib in slices; inLeft counts the bytes
      // not yet handed over.
      stream->avail_in = static_cast<uInt>(std::min<std::size_t>(inLeft, UINT_MAX));
      inLeft -= stream->avail_in;
    }
    stream->next_out = reinterpret_cast<Bytef*>(piece);
    stream->avail_out = kPiece;
    rc = inflate(stream.get(), Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const std::size_t got = kPiece - stream->avail_out;
    // Compared as Limit minus the current size, which cannot overflow, so Out never grows past
    // Limit.
    if (got > Limit - Out.size()) {
      Out.clear();
      return false;
    }
    Out.append(piece, got);
    if (rc == Z_OK && got == 0 && stream->avail_in == 0 && inLeft == 0) break;
  }
  if (rc != Z_STREAM_END || stream->avail_in != 0 || inLeft != 0) {
    Out.clear();
    return false;
  }
  return true;
}

}  // namespace nephora
