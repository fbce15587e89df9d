#pragma once
// Multipart bodies as a server reads them: the boundary a request chose, expected bodies
// written with the fixed boundary of the framing texts, and an independent parser (Python's
// email package) that reads a recorded request's parts back.

#include <string>
#include <string_view>
#include <vector>

#include "support/FakeService.h"

namespace nephora::test {

/// The boundary the request's Content-Type names, without quotes; empty when none.
std::string MultipartBoundary(const RecordedRequest& Request);
/// Whether Boundary is one chosen for a single request: Base followed by 24 hex digits.
bool IsRequestBoundary(std::string_view Boundary, std::string_view Base = "AaB03x");
/// Text with every Base replaced by Boundary: a body written out with the fixed boundary,
/// as it travels with the request's own.
std::string WithBoundary(std::string Text, std::string_view Boundary,
                         std::string_view Base = "AaB03x");

/// One part as the parser read it.
struct ParsedPart {
  std::string Name;      // the form field's name; "-" when none
  std::string FileName;  // "-" when none
  std::string Payload;   // the bytes
  bool operator==(const ParsedPart&) const = default;
};
/// The parts of the request's multipart body, read by Python's email package
/// (tests/data/multipart/parts.py); a failed parse fails the current test and answers none.
std::vector<ParsedPart> ParseMultipart(const RecordedRequest& Request);

}  // namespace nephora::test
