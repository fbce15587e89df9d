#pragma once
// Picture sizes read from file headers, without decoding the image. Each reader leaves
// Width and Height as they were when the file does not match, except where it says it sets
// 0 x 0 first. Sizes are 32-bit.

#include <cstdint>
#include <string>

namespace nephora {

/// Walks the segments to the first baseline, extended or progressive frame (C0, C1, C2); a
/// segment length below 2 or the end of the file ends the search without a size. Raises
/// EFOpenError for a file that cannot be opened.
void GetJPGSize(const std::string& FileName, std::uint32_t& Width, std::uint32_t& Height);
/// The header chunk's width and height. Raises EFOpenError for a file that cannot be opened.
void GetPNGSize(const std::string& FileName, std::uint32_t& Width, std::uint32_t& Height);
/// Sets 0 x 0, then walks the extension blocks to the first image descriptor. A file that
/// cannot be opened gives 0 x 0.
void GetGIFSize(const std::string& FileName, std::uint32_t& Width, std::uint32_t& Height);
/// The info header's width and the magnitude of its height (negative: top-down). A file that
/// cannot be opened is left alone.
void GetBMPSize(const std::string& FileName, std::uint32_t& Width, std::uint32_t& Height);
/// Sets 0 x 0, then reads tags 256 and 257 of the first directory in the byte order the
/// header names ("II" or "MM"). Raises EFOpenError for a file that cannot be opened.
void GetTifSize(const std::string& FileName, std::uint32_t& Width, std::uint32_t& Height);
/// Sets 0 x 0; the largest entry whose width and height bytes are both at most 128 (an entry
/// of 256 pixels, stored as 0, is passed over). A file that cannot be opened gives 0 x 0.
void GetICOSize(const std::string& FileName, std::uint32_t& Width, std::uint32_t& Height);

}  // namespace nephora
