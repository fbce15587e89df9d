#pragma once
// Upload commands of the core's file and stream uploads (TCloudBase::HttpsPut, CloudBase.h)
// and the pause before a file upload ends.

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nephora {

/// What an upload sends: the verb, the headers the core adds and the framing of the body.
/// The write requests take it only to choose "PATCH" (hcPatch) or "POST".
enum THTTPCommand {
  hcPost,
  hcPut,
  hcPostMultiPart,
  hcPostMultiPartRelated,
  hcPutMultiPart,
  hcPutNoHeader,
  hcPutData,
  hcPatch
};

/// Text as a quoted parameter value of a multipart part header (a name or file name in
/// Content-Disposition): in double quotes, with a backslash before each double quote and
/// backslash, control characters (CR and LF among them) dropped and invalid UTF-8 as
/// U+FFFD, so that the text can neither end the quoted string nor start a header line.
std::string MultipartQuoted(std::string_view Text);

/// Waits before a file upload ends its request (200 ms). Process-wide; a test may replace it
/// once at start-up so that it does not wait, nullptr skips the pause.
using TUploadPauseProc = void (*)(std::chrono::milliseconds);
extern TUploadPauseProc UploadPauseHook;

/// The parts of a multipart body before its file and the file's part header. The core frames
/// them with a boundary of its own for each request, one that cannot be guessed (the base,
/// "AaB03x" unless set, followed by 24 random hex digits), so that no text of a part can end
/// it or start another: the preamble (none unless set; a related body puts CR LF before it),
/// then "--<boundary>" CR LF opens the body, each part is its header lines,
/// an empty line and its body, followed by CR LF "--<boundary>" CR LF, then the file's part
/// header and the file's bytes; CR LF "--<boundary>--" CR LF closes it.
class TMultipartForm {
 public:
  /// A part: HeaderLines (each ended by CR LF), the empty line, Body.
  TMultipartForm& Part(std::string_view HeaderLines, std::string_view Body);
  /// A form field: "Content-Disposition: form-data; name=" and MultipartQuoted(Name), CR LF,
  /// the empty line, Value.
  TMultipartForm& Field(std::string_view Name, std::string_view Value);
  /// The part header of the file (header lines and the empty line, as FormDataPartHeader
  /// gives them).
  TMultipartForm& FileHeader(std::string_view Header);
  /// The text the request's boundary starts with.
  TMultipartForm& BoundaryBase(std::string_view Base);
  /// Text before the first boundary line, which readers of the body skip (a related body
  /// opens with CR LF, and the text follows it).
  TMultipartForm& Preamble(std::string_view Text);
  /// The boundary parameter of the Content-Type in double quotes.
  TMultipartForm& QuotedBoundary();
  /// No CR LF after the closing boundary.
  TMultipartForm& NoFinalLineBreak();

  /// The text between the opening boundary line and the file, for Boundary.
  std::string CustomData(std::string_view Boundary) const;
  const std::string& Base() const noexcept { return FBase; }
  const std::string& PreambleText() const noexcept { return FPreamble; }
  bool Quoted() const noexcept { return FQuoted; }
  bool FinalLineBreak() const noexcept { return FFinalLineBreak; }

 private:
  std::vector<std::pair<std::string, std::string>> FParts;  // header lines, body
  std::string FFileHeader;
  std::string FBase = "AaB03x";
  std::string FPreamble;
  bool FQuoted = false;
  bool FFinalLineBreak = true;
};

/// The part header of a file in a multipart/form-data body, for the customdata of an upload:
/// "Content-Disposition: form-data; name="Name"; filename="FileName"", "Content-Type:
/// ContentType" (a constant of the caller's), each ended by CR LF, and the empty line; the
/// names as MultipartQuoted gives them.
std::string FormDataPartHeader(std::string_view Name, std::string_view FileName,
                               std::string_view ContentType);

}  // namespace nephora
