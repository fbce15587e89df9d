// The JSON pull reader: every input is read to its end or to one of the reader's own
// exceptions; the input's length chooses how values are read, so that the typed reads and
// SkipValue are all driven while every seed stays a whole document.

#include "FuzzTarget.h"
#include "persistence/CloudJSONReader.h"
#include "platform/objects/Streams.h"

namespace {

using namespace nephora;

void ReadAll(TCloudJSONReader& r, unsigned mode) {
  for (unsigned step = 0;; ++step) {
    const unsigned choice = (mode >> (step % 8)) & 3;
    const TCloudJSONToken token = r.Peek();
    (void)r.HasNext();
    switch (token) {
      case jstoBeginObject:
        if (choice == 3)
          r.SkipValue();
        else
          r.ReadBeginObject();
        break;
      case jstoEndObject:
        r.ReadEndObject();
        break;
      case jstoBeginArray:
        if (choice == 3)
          r.SkipValue();
        else
          r.ReadBeginArray();
        break;
      case jstoEndArray:
        r.ReadEndArray();
        break;
      case jstoName:
        if (choice == 1) {
          const std::string peeked = r.PeekName();
          FUZZ_CHECK(peeked == r.ReadName());
        } else {
          (void)r.ReadName();
        }
        break;
      case jstoText:
      case jstoNumber:
        if (choice == 0) {
          (void)r.ReadString();
        } else if (choice == 3) {
          r.SkipValue();
        } else {
          try {
            if (choice == 1)
              (void)r.ReadInteger();
            else
              (void)r.ReadInt64();
          } catch (const TCloudJSONReader::EInvalidStateException&) {
            // The value stays available to ReadString.
            (void)r.ReadString();
          }
        }
        if (token == jstoNumber && choice == 2) (void)r.Eof();
        break;
      case jstoBoolean:
        (void)r.ReadBoolean();
        break;
      case jstoNull:
        FUZZ_CHECK(r.IsNull());
        r.ReadNull();
        break;
      case jstoEOF:
        FUZZ_CHECK(r.Eof());
        return;
    }
  }
}

}  // namespace

NEPHORA_FUZZ_TARGET(json_reader, "JSONTestSuite", "fuzz/seeds/json") {
  const unsigned mode = static_cast<unsigned>((Data.size() * 2654435761u) >> 8);
  TStringStream source{std::string(Data)};
  try {
    TCloudJSONReader reader(source);
    ReadAll(reader, mode);
  } catch (const Exception&) {
    // Syntax errors and reads of the wrong kind are the reader's documented answers.
  }
}
