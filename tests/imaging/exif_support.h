#pragma once
// Shared by the EXIF tests: the fixtures of tests/data/exif (made by make-fixtures.sh there),
// copies of them in a temporary folder, and the independent readers: exiftool, the exiv2
// command and ImageMagick's pixel signature.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/markup/Json.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora::test {

inline std::string ExifFixture(const std::string& Name) {
  return std::string(NEPHORA_TEST_DATA) + "/exif/" + Name;
}

/// Copies of fixtures in a folder of their own.
class ExifCopies {
 public:
  /// The path of a fresh copy of the fixture Name.
  std::string Copy(const std::string& Name) {
    const std::string to = Folder.Path(Name);
    std::filesystem::copy_file(ExifFixture(Name), to,
                               std::filesystem::copy_options::overwrite_existing);
    return to;
  }
  TempFolder Folder{"nephora-exif"};
};

/// What `exiftool -n -json` reads from File: the object of its one file.
class ExifTool {
 public:
  explicit ExifTool(const std::string& File) {
    int status = 0;
    const std::string out =
        RunBounded({"exiftool", "-q", "-q", "-n", "-json", "-a", File}, status);
    EXPECT_EQ(status, 0) << out;
    FJson = ParseJSONValue(out);
    EXPECT_TRUE(FJson) << out;
  }
  /// The tag's value; nullptr when exiftool shows none.
  TJSONValue* Find(const std::string& Tag) const {
    return FJson ? FJson->FindValue("[0]." + Tag) : nullptr;
  }
  double Number(const std::string& Tag) const {
    TJSONValue* v = Find(Tag);
    EXPECT_NE(v, nullptr) << Tag;
    if (!v) return 0;
    // exiftool quotes some numbers (the shutter speed).
    if (auto* text = dynamic_cast<TJSONString*>(v)) return std::stod(text->Value());
    return v->As<TJSONNumber>().AsDouble();
  }
  std::string Text(const std::string& Tag) const {
    TJSONValue* v = Find(Tag);
    EXPECT_NE(v, nullptr) << Tag;
    return v ? v->Value() : std::string();
  }

 private:
  std::unique_ptr<TJSONValue> FJson;
};

/// The value the exiv2 command prints for Key (`exiv2 -K Key -Pv`), without the line end.
inline std::string Exiv2Value(const std::string& File, const std::string& Key) {
  int status = 0;
  std::string out = RunBounded({"exiv2", "-q", "-K", Key, "-Pv", File}, status);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

/// ImageMagick's signature of the decoded pixels (`identify -format %#`).
inline std::string PixelSignature(const std::string& File) {
  int status = 0;
  const std::string out = RunBounded({"/usr/bin/identify", "-format", "%#", File}, status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

/// The file's first bytes, to tell its format.
inline std::string Leading(const std::string& File, std::size_t Count) {
  std::string bytes(Count, '\0');
  std::FILE* f = std::fopen(File.c_str(), "rb");
  if (!f) return std::string();
  bytes.resize(std::fread(bytes.data(), 1, Count, f));
  std::fclose(f);
  return bytes;
}

}  // namespace nephora::test
