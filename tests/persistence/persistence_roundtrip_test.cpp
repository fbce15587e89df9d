// Values at the edges of their types saved and loaded back through object persistence.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "PersistenceFixture.h"
#include "persistence/CloudJSONReader.h"
#include "persistence/CloudPersistence.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/Streams.h"

namespace nephora::sample {
namespace {

/// A double, a single and a character, each published.
class TEdgeValues : public TPersistent {
 public:
  std::string ClassName() const override { return "TEdgeValues"; }

  double Wide = 0;
  float Narrow = 0;
  char Letter = 'a';
  std::string Name;
};

[[maybe_unused]] const TClass* const EdgeValuesClass =
    RegisterClass<TEdgeValues, TPersistent>("TEdgeValues")
        .Property("Wide", &TEdgeValues::Wide)
        .Property("Narrow", &TEdgeValues::Narrow)
        .Property("Letter", &TEdgeValues::Letter)
        .Property("Name", &TEdgeValues::Name);

// Returns exactly Size() bytes of the stream's memory as the saved JSON text.
std::string Saved(TEdgeValues& AValues) {
  TMemoryStream stream;
  TCloudPersistence::SaveSettingsToStream(&AValues, stream);
  return std::string(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

void Load(TEdgeValues& AValues, const std::string& AText) {
  TMemoryStream stream;
  stream.WriteBuffer(AText.data(), static_cast<std::int64_t>(AText.size()));
  TCloudPersistence::LoadSettingsFromStream(&AValues, stream);
}

struct RoundTripFixture : ::testing::Test {
  TPersistenceSettingsGuard Settings;
};

// Each value reads back as itself, or (where 15 digits cannot hold it) as the nearest value
// toward zero that they hold; never as a text that the reader refuses.
TEST_F(RoundTripFixture, ExtremeNumbersAndCharactersReadBack) {
  // The smallest positive denormals check that values far below the normal range are not flushed
  // to zero.
  constexpr double kDenormal = std::numeric_limits<double>::denorm_min();
  constexpr float kSingleDenormal = std::numeric_limits<float>::denorm_min();
  struct Case {
    const char* name;
    double wide;
    float narrow;
    char letter;
    double wideBack;  // what the double reads back as
  } const cases[] = {
      {"largest double", DBL_MAX, 0, 'a', 1.79769313486231e308},
      {"most negative double", -DBL_MAX, 0, 'a', -1.79769313486231e308},
      {"largest single", 0, FLT_MAX, 'a', 0},
      {"most negative single", 0, -FLT_MAX, 'a', 0},
      {"smallest denormals", kDenormal, kSingleDenormal, 'a', kDenormal},
      {"smallest normals", DBL_MIN, FLT_MIN, 'a', 2.2250738585072e-308},
      {"ordinary", 0.1, 0.1f, 'z', 0.1},
      {"byte 0xE9", 0, 0, '\xE9', 0},
      {"byte 0x80", 0, 0, '\x80', 0},
      {"byte 0xFF", 0, 0, '\xFF', 0},
      {"NUL", 0, 0, '\0', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEdgeValues original;
    original.Wide = c.wide;
    original.Narrow = c.narrow;
    original.Letter = c.letter;
    // A member after the numbers checks that an edge value does not disturb what follows it.
    original.Name = "after the numbers";
    const std::string text = Saved(original);
    TEdgeValues loaded;
    ASSERT_NO_THROW(Load(loaded, text)) << text;
    EXPECT_EQ(loaded.Wide, c.wideBack) << text;
    EXPECT_EQ(loaded.Narrow, c.narrow) << text;
    EXPECT_EQ(loaded.Letter, c.letter) << text;
    EXPECT_EQ(loaded.Name, "after the numbers") << text;
  }
}

TEST_F(RoundTripFixture, CharacterReadsItsOwnFormAndRefusesOthers) {
  TEdgeValues values;
  Load(values, R"({"$type":"TEdgeValues","Letter":"\u00e9"})");
  EXPECT_EQ(values.Letter, '\xE9');
  // Code points above a byte, two characters and the empty string are all refused.
  for (const char* document : {R"({"$type":"TEdgeValues","Letter":"\u0100"})",
                               R"({"$type":"TEdgeValues","Letter":"\ufffd"})",
                               R"({"$type":"TEdgeValues","Letter":"ab"})",
                               R"({"$type":"TEdgeValues","Letter":""})"}) {
    SCOPED_TRACE(document);
    EXPECT_THROW(Load(values, document), Exception);
  }
}

// A single written by an older writer (15 digits rounded up past FLT_MAX) still loads.
TEST_F(RoundTripFixture, SingleJustAboveItsLargestValueLoadsAsIt) {
  TEdgeValues values;
  // This text is just above FLT_MAX and is accepted as FLT_MAX, while 3.5E38 is out of range and
  // raises.
  Load(values, R"({"$type":"TEdgeValues","Narrow":3.40282346638529E38})");
  EXPECT_EQ(values.Narrow, FLT_MAX);
  EXPECT_THROW(Load(values, R"({"$type":"TEdgeValues","Narrow":3.5E38})"), Exception);
}

TEST_F(RoundTripFixture, TextAfterTheDocumentIsRefused) {
  struct Case {
    const char* document;
    bool accepted;
  } const cases[] = {
      {R"({"$type":"TEdgeValues","Name":"a"})", true},
      {"{\"$type\":\"TEdgeValues\",\"Name\":\"a\"} \r\n\t ", true},
      {R"({"$type":"TEdgeValues","Name":"a"} x)", false},
      {R"({"$type":"TEdgeValues","Name":"a"}{"$type":"TEdgeValues"})", false},
      {R"({"$type":"TEdgeValues","Name":"a"}])", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    TEdgeValues values;
    if (c.accepted) {
      EXPECT_NO_THROW(Load(values, c.document));
      EXPECT_EQ(values.Name, "a");
    } else {
      EXPECT_THROW(Load(values, c.document), TCloudJSONReader::EMultipleRootNotAllowed);
    }
  }
  // The readers that make the objects they read check it too.
  TMemoryStream stream;
  const std::string text = R"({"$type":"TEdgeValues","Name":"a"} x)";
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  stream.SetPosition(0);
  TCloudReader reader(stream);
  // Read with a class, which creates the object, applies the same trailing-text check.
  EXPECT_THROW(reader.Read(ClassOf<TEdgeValues>()), TCloudJSONReader::EMultipleRootNotAllowed);
}

}  // namespace
}  // namespace nephora::sample
