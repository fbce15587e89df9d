#pragma once
// Text pieces shared by the form-file writer and reader (platform/markup/FormFiles.h).

#include <string>
#include <string_view>

namespace nephora::internal {

/// The first word of a form file, and the version this library writes and reads.
inline constexpr std::string_view kFormFileMagic = "nephora-form";
inline constexpr int kFormFileVersion = 1;

/// Deepest nesting of blocks a form may have: the writer refuses to go deeper (an object
/// graph with a cycle), and the reader refuses deeper input rather than recurse.
inline constexpr int kMaxFormDepth = 100;

/// Bytes per line of a "bytes" block.
inline constexpr std::size_t kFormBytesPerLine = 32;

/// Text as a form-file string literal: quoted, with the escapes of the format.
std::string QuoteFormString(std::string_view Text);

/// A property, component or method name: a letter or "_", then letters, digits and "_".
bool IsFormIdent(std::string_view Text) noexcept;

/// The shortest text that reads back to Value (to the float when Single is true).
std::string FormFloatText(double Value, bool Single);

}  // namespace nephora::internal
