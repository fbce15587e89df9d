#pragma once
// Helpers of the JSON reader and writer tests: run a writer into bytes, open a reader over
// bytes, and walk a whole document into an event log.

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "persistence/CloudJSONReader.h"
#include "persistence/CloudJSONWriter.h"
#include "platform/objects/Streams.h"

namespace nephora::testing {

/// The bytes a writer leaves in its stream once it is destroyed.
inline std::string WriteJSON(const std::function<void(TCloudJSONWriter&)>& body, int indent = 0) {
  TMemoryStream stream;
  {
    TCloudJSONWriter writer(stream);
    writer.SetIndentLength(indent);
    body(writer);
  }
  return std::string(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

/// A reader over a copy of the bytes.
inline std::unique_ptr<TCloudJSONReader> MakeReader(const std::string& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream.SetPosition(0);
  return std::make_unique<TCloudJSONReader>(stream);
}

/// Reads every token up to the end of the document and logs it: "{" "}" "[" "]", "n:name",
/// "s:text", "i:integer" (numbers that ReadInt64 takes), "d:double" (others, through
/// ReadDouble), "true" "false" "null", each followed by a blank. Throws std::logic_error
/// when a peek does not move the reader on, so no input can make it loop.
inline std::string WalkJSON(TCloudJSONReader& r, std::size_t maxTokens) {
  std::string log;
  for (std::size_t steps = 0;; ++steps) {
    if (steps > maxTokens) throw std::logic_error("reader makes no progress");
    switch (r.Peek()) {
      case jstoBeginObject:
        r.ReadBeginObject();
        log += "{ ";
        break;
      case jstoEndObject:
        r.ReadEndObject();
        log += "} ";
        break;
      case jstoBeginArray:
        r.ReadBeginArray();
        log += "[ ";
        break;
      case jstoEndArray:
        r.ReadEndArray();
        log += "] ";
        break;
      case jstoName:
        log += "n:" + r.ReadName() + " ";
        break;
      case jstoText:
        log += "s:" + r.ReadString() + " ";
        break;
      case jstoBoolean:
        log += r.ReadBoolean() ? "true " : "false ";
        break;
      case jstoNull:
        r.ReadNull();
        log += "null ";
        break;
      case jstoNumber:
        try {
          log += "i:" + std::to_string(r.ReadInt64()) + " ";
        } catch (const TCloudJSONReader::EInvalidStateException&) {
          log += "d:" + std::to_string(r.ReadDouble()) + " ";
        }
        break;
      case jstoEOF:
        return log;
    }
  }
}

inline std::string WalkJSON(const std::string& bytes) {
  auto r = MakeReader(bytes);
  return WalkJSON(*r, bytes.size() + 2);
}

}  // namespace nephora::testing
