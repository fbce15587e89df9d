/*
 * Reads multipart requests as a server would: the boundary is taken from Content-Type, checked to
 * be Base plus 24 hex digits, and swapped into expected texts written with Base. ParseMultipart
 * writes the Content-Type header, a blank line and the body to a temporary file, runs a Python
 * script on it, and turns each tab-separated output line (name, file name, hex payload) into a
 * ParsedPart.
 */
#include "support/Multipart.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora::test {

namespace {

// Decodes each pair of hex digits; an odd last digit is dropped, so "41426" gives "AB".
std::string FromHex(std::string_view Hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < Hex.size(); i += 2)
    out += static_cast<char>(std::stoi(std::string(Hex.substr(i, 2)), nullptr, 16));
  return out;
}

}  // namespace

std::string MultipartBoundary(const RecordedRequest& Request) {
  const std::string type = Request.Header("Content-Type");
  const std::size_t at = type.find("boundary=");
  if (at == std::string::npos) return std::string();
  // 9 is the length of "boundary="; for 'multipart/form-data; boundary="AaB03x1f"; x=1' the cut at
  // ';' and the quote stripping leave AaB03x1f.
  std::string boundary = type.substr(at + 9);
  boundary = boundary.substr(0, boundary.find(';'));
  if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
    boundary = boundary.substr(1, boundary.size() - 2);
  return boundary;
}

bool IsRequestBoundary(std::string_view Boundary, std::string_view Base) {
  // With the default Base the boundary must be exactly 30 characters.
  if (!Boundary.starts_with(Base) || Boundary.size() != Base.size() + 24) return false;
  for (const char c : Boundary.substr(Base.size()))
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string WithBoundary(std::string Text, std::string_view Boundary, std::string_view Base) {
  // The next search starts past the inserted Boundary, so a request boundary, which itself begins
  // with Base, is not replaced again.
  for (std::size_t at = Text.find(Base); at != std::string::npos;
       at = Text.find(Base, at + Boundary.size()))
    Text.replace(at, Base.size(), Boundary);
  return Text;
}

std::vector<ParsedPart> ParseMultipart(const RecordedRequest& Request) {
  const TempFolder folder("multipart");
  std::ofstream(folder.Path("body"), std::ios::binary)
      << "Content-Type: " << Request.Header("Content-Type") << "\r\n\r\n"
      << Request.Body;
  int status = 0;
  const std::string out = RunPythonScript("multipart/parts.py", folder.Path("body"), status);
  EXPECT_EQ(status, 0) << out;
  std::vector<ParsedPart> parts;
  // A failed run has already failed the test through the EXPECT_EQ above.
  if (status != 0) return parts;
  std::size_t from = 0;
  for (std::size_t end = out.find('\n'); end != std::string::npos;
       from = end + 1, end = out.find('\n', from)) {
    const std::string line = out.substr(from, end - from);
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = line.find('\t', tab1 + 1);
    // Lines with fewer than two tabs are skipped, and text after the last newline is never read.
    if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
    parts.push_back({line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1),
                     FromHex(std::string_view(line).substr(tab2 + 1))});
  }
  return parts;
}

}  // namespace nephora::test
