// The text, URL and base64 encoders and decoders of the service core: none throws, decoders
// take any text, and what an encoder writes decodes to what it was given.

#include "FuzzTarget.h"
#include "core/convert/CloudEncoders.h"
#include "platform/objects/SysUtils.h"

NEPHORA_FUZZ_TARGET(encoders, "fuzz/seeds/encoders", "oauth1") {
  using namespace nephora;
  const std::string text = SanitizeUTF8(Data);

  (void)URLDecode(Data);
  (void)Base64Decode(Data);
  (void)Decode64(Data);
  (void)HTMLStrip(Data);
  (void)HTMLEncode(Data);
  (void)URLEncodeTilde(Data);
  (void)HTTPEncode(Data);
  (void)ToUTF8Escaped(Data);
  (void)StrToIntT(Data);
  (void)StrToInt64T(Data);
  (void)ExtractServer(Data);
  (void)RemoveServer(Data);
  (void)ExtractPortNumber(Data);
  (void)FormatRFC2822(Data);

  FUZZ_CHECK(Decode64(Encode64(Data)) == Data);
  FUZZ_CHECK(Base64Decode(Base64Encode(Data)) == text);
  // URLDecode ends at a decoded NUL, as its callers expect of a C string.
  FUZZ_CHECK(URLDecode(URLEncode(text)) == text.substr(0, text.find('\0')));
  FUZZ_CHECK(URLDecode(URLEncodeSlash(text)) == text.substr(0, text.find('\0')));
}
