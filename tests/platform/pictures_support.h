#pragma once
// Shared by the picture and canvas tests: fixture bytes, colour probes with a tolerance, and
// ImageMagick's view of a file.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/drawing/Graphics.h"
#include "platform/system/Files.h"

namespace nephora::test {

inline std::string PictureFixturePath(const std::string& Name) {
  return std::string(NEPHORA_TEST_DATA) + "/pictures/" + Name;
}

inline std::string PictureFixture(const std::string& Name) {
  return ReadFileBytes(PictureFixturePath(Name));
}

/// Whether each channel of Actual is within Tolerance of Expected.
inline ::testing::AssertionResult ColorNear(TColor Actual, TColor Expected, int Tolerance = 0) {
  const int d[] = {GetRValue(Actual) - GetRValue(Expected), GetGValue(Actual) - GetGValue(Expected),
                   GetBValue(Actual) - GetBValue(Expected)};
  for (int v : d)
    if (std::abs(v) > Tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "colour %06X, expected %06X", static_cast<unsigned>(Actual),
                    static_cast<unsigned>(Expected));
      return ::testing::AssertionFailure() << text;
    }
  return ::testing::AssertionSuccess();
}

/// ImageMagick's "FORMAT WIDTH HEIGHT" for a file (bounded to 30 seconds).
inline std::string IdentifyPicture(const std::string& FileName) {
  const std::string command = "timeout 30 identify -format '%m %w %h' '" + FileName + "' 2>&1";
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), p)) out += buffer.data();
    ::pclose(p);
  }
  return out;
}

/// ImageMagick's decoding of a file: R, G, B per pixel, rows top to bottom, each sample of
/// Depth bits (16: two bytes, low byte first). Bounded to 30 seconds; warnings are dropped.
inline std::string MagickPixels(const std::string& FileName, int Depth = 8) {
  const std::string command = "timeout 30 convert '" + FileName + "' -depth " +
                              std::to_string(Depth) + " -endian LSB rgb:- 2>/dev/null";
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
    ::pclose(p);
  }
  return out;
}

}  // namespace nephora::test
