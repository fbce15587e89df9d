/*
 * Tests TCloudPersistence's entry points and the forwarders other classes carry. Covered are
 * saving and loading through streams and files, the process-wide custom property hooks and root
 * object, and TCloudObjectHelper's conversions to text and TJSONValue. EntryFixture snapshots the
 * static persistence settings before each test and puts them back after, since these tests replace
 * hooks, FIOReference and FRootObject. Saved texts are also pushed onto WrittenDocuments for later
 * checks.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PersistenceFixture.h"
#include "persistence/CloudJSONReader.h"
#include "persistence/CloudJSONWriter.h"
#include "persistence/CloudPersistence.h"
#include "persistence/CloudUtils.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/DebugOutput.h"
#include "support/TempFolder.h"

namespace nephora::sample {
namespace {

// Binary mode, so line ends compare as stored.
std::string FileText(const std::string& AName) {
  std::ifstream in(AName, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Takes the whole buffer from the start, whatever the stream's position.
std::string StreamText(TMemoryStream& AStream) {
  return std::string(AStream.Memory(), static_cast<std::size_t>(AStream.Size()));
}

// Constructed before each test and destroyed after it, restoring the TCloudPersistence statics
// even when the test fails.
struct EntryFixture : ::testing::Test {
  TPersistenceSettingsGuard Settings;
};

// Saving appends at the stream's position, after "prefix". The root starts with the $type member
// and then properties in name order, Caption first.
TEST_F(EntryFixture, StreamsAreReadWholeAndWrittenAtTheirPosition) {
  TSampleShape shape;
  shape.Caption = "saved";
  TMemoryStream stream;
  stream.WriteBuffer("prefix", 6);
  TCloudPersistence::SaveSettingsToStream(&shape, stream);
  const std::string text = StreamText(stream);
  EXPECT_EQ(text.rfind(R"(prefix{"$type":"TSampleShape","Caption":"saved",)", 0), 0u) << text;

  // Loading rewinds: a stream left at its end still loads whole.
  TMemoryStream json;
  const std::string body = text.substr(6);
  json.WriteBuffer(body.data(), static_cast<std::int64_t>(body.size()));
  // The stream is left at its end, so the load below succeeds only because loading rewinds.
  ASSERT_EQ(json.Position(), json.Size());
  TSampleShape loaded;
  TCloudPersistence::LoadSettingsFromStream(&loaded, json);
  EXPECT_EQ(loaded.Caption, "saved");
}

TEST_F(EntryFixture, FilesAreReplacedWholeOrNotAtAll) {
  test::TempFolder folder;
  const std::string name = folder.Path("shape.json");
  TSampleShape shape;
  shape.Caption = "first";
  TCloudPersistence::SaveSettingsToFile(&shape, name);
  const std::string first = FileText(name);
  EXPECT_EQ(first.rfind(R"({"$type":"TSampleShape","Caption":"first")", 0), 0u);

  // A save that fails half-way leaves the file as it was.
  TSampleSettings broken;
  broken.Library()->Add("", new TSampleShape);
  // A library entry with an empty key makes the writer raise EEmptyName part-way through; the
  // existing file must keep its first contents.
  EXPECT_THROW(TCloudPersistence::SaveSettingsToFile(&broken, name), TCloudJSONWriter::EEmptyName);
  EXPECT_EQ(FileText(name), first);

  TSampleShape loaded;
  TCloudPersistence::LoadSettingsFromFile(&loaded, name);
  EXPECT_EQ(loaded.Caption, "first");
  // A missing file raises EFOpenError, and a path in a missing folder raises an Exception.
  EXPECT_THROW(TCloudPersistence::LoadSettingsFromFile(&loaded, folder.Path("missing.json")),
               EFOpenError);
  EXPECT_THROW(TCloudPersistence::SaveSettingsToFile(&shape, folder.Path("no/such/dir.json")),
               Exception);
}

TEST_F(EntryFixture, ProcessWideHooksAndProviderReachReaderAndWriter) {
  std::vector<std::string> written, read;
  // The write hook sees every property name. For Caption it writes its own member and clears
  // ACanWrite so the default writing is skipped.
  TCloudPersistence::FOnCustomWriteProperty = [&](TObject*, const std::string& AName, TTypeKind,
                                                  TCloudJSONWriter& AWriter, bool& ACanWrite) {
    written.push_back(AName);
    if (AName == "Caption") {
      AWriter.WriteName("Caption").WriteString("hooked");
      ACanWrite = false;
    }
  };
  TCloudPersistence::FOnCustomReadProperty = [&](TObject*, const std::string& AName, TTypeKind,
                                                 TCloudJSONReader&,
                                                 bool&) { read.push_back(AName); };
  auto form = MakeComponent<TSampleForm>();
  TComponent* button = CreateComponent<TComponent>(form.get());
  button->SetName("Button1");
  // With the form as root object, Target and OnClick can be stored by name and resolved back on
  // load.
  TCloudPersistence::FRootObject = form.get();

  TSampleShape shape;
  shape.FillExample(button);
  shape.OnClick = TNotifyEvent(form.get(), &TSampleForm::ShapeClick);
  TMemoryStream stream;
  TCloudPersistence::SaveSettingsToStream(&shape, stream);
  const std::string text = StreamText(stream);
  WrittenDocuments().push_back(text);
  EXPECT_NE(text.find(R"("Caption":"hooked")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("OnClick":"ShapeClick")"), std::string::npos) << text;
  EXPECT_EQ(written.size(), 12u);  // ten of the shape, two of its point

  TSampleShape loaded;
  // Loads from the same stream without rewinding; loading rewinds on its own.
  TCloudPersistence::LoadSettingsFromStream(&loaded, stream);
  EXPECT_EQ(loaded.Caption, "hooked");
  EXPECT_EQ(loaded.Target, button);  // the root component names it
  // The loaded event matches: same form object and same method.
  EXPECT_TRUE(loaded.OnClick == shape.OnClick);
  EXPECT_EQ(read.size(), 12u);
}

TEST_F(EntryFixture, StringsRoundTripNonAsciiText) {
  TSampleShape shape;
  shape.Caption = "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC \xF0\x9F\x98\x80";
  shape.Lines()->Add("\xE6\x97\xA5\xE6\x9C\xAC");
  const std::string text = TCloudObjectPersistence::SaveObjectToString(&shape);
  WrittenDocuments().push_back(text);
  // Every byte is below 0x80, so all non-ASCII text was escaped.
  for (unsigned char c : text) EXPECT_LT(c, 0x80);  // escaped to ASCII
  TSampleShape loaded;
  TCloudObjectPersistence::LoadObjectFromString(&loaded, text);
  EXPECT_EQ(loaded.Caption, shape.Caption);
  EXPECT_EQ(loaded.Lines()->Strings(0), "\xE6\x97\xA5\xE6\x9C\xAC");
  // Raw UTF-8 in the text reads as well.
  TCloudObjectPersistence::LoadObjectFromString(
      &loaded, "{\"$type\":\"TSampleShape\",\"Caption\":\"\xC3\xA9t\xC3\xA9\"}");
  EXPECT_EQ(loaded.Caption, "\xC3\xA9t\xC3\xA9");
}

TEST_F(EntryFixture, HelperPutsSettingsBackOnEveryPath) {
  TSampleShape shape;
  shape.Caption = "c";
  // Excluded names are applied only for this call; FExcludeProperties is empty again afterwards.
  const std::string withName = TCloudObjectHelper::ToJSON(shape, {"Caption", "Ratio"});
  EXPECT_EQ(withName.find("Caption"), std::string::npos);
  EXPECT_EQ(withName.find("Ratio"), std::string::npos);
  EXPECT_TRUE(TCloudPersistence::FExcludeProperties.empty());
  EXPECT_NE(TCloudObjectHelper::ToJSON(shape).find(R"("Caption":"c")"), std::string::npos);

  // FromJSON expects no class member and makes the object its own provider, for this call.
  TObject provider;
  // FromJSON swaps its own provider in for the call and then restores this one, even when it
  // throws.
  TCloudPersistence::FIOReference = &provider;
  TCloudObjectHelper::FromJSON(shape, R"({"Caption":"plain","Kind":1})");
  EXPECT_EQ(shape.Caption, "plain");
  EXPECT_EQ(shape.Kind, skRound);
  EXPECT_EQ(TCloudPersistence::ClassTypeVariable, "$type");
  EXPECT_EQ(TCloudPersistence::FIOReference, &provider);
  // Kind 99 lies outside the registered enum and raises ECloudReaderException; truncated text
  // raises a plain Exception.
  EXPECT_THROW(TCloudObjectHelper::FromJSON(shape, R"({"Kind":99})"), ECloudReaderException);
  EXPECT_THROW(TCloudObjectHelper::FromJSON(shape, R"({"Caption":)"), Exception);
  EXPECT_EQ(TCloudPersistence::ClassTypeVariable, "$type");
  EXPECT_EQ(TCloudPersistence::FIOReference, &provider);

  // A document with the class member still loads through the stream form, as the settings say.
  TMemoryStream stream;
  // No rewind before loading; LoadFromJSONStream reads from the start.
  TCloudObjectHelper::SaveToJSONStream(shape, stream);
  TSampleShape copy;
  TCloudObjectHelper::LoadFromJSONStream(copy, stream);
  EXPECT_EQ(copy.Caption, "plain");

  std::unique_ptr<TJSONValue> value = TCloudObjectHelper::ToJSONValue(shape);
  ASSERT_NE(dynamic_cast<TJSONObject*>(value.get()), nullptr);
  // Eleven members: the class member plus the ten properties the write hook reported earlier.
  EXPECT_EQ(static_cast<TJSONObject*>(value.get())->Count(), 11);
  // Text that does not parse (a hook wrote raw text) gives nil.
  TCloudPersistence::FOnCustomWriteProperty = [](TObject*, const std::string& AName, TTypeKind,
                                                 TCloudJSONWriter& AWriter, bool& ACanWrite) {
    if (AName != "Caption") return;
    AWriter.WriteName("Caption").WriteRawString("\"");
    ACanWrite = false;
  };
  EXPECT_EQ(TCloudObjectHelper::ToJSONValue(shape), nullptr);
}

TEST_F(EntryFixture, ForwardersReachTheHelper) {
  std::vector<std::string> heard;
  // SetDebugListener returns the previous listener, which is restored at the end.
  const TDebugListener before =
      SetDebugListener([&](std::string_view AText) { heard.emplace_back(AText); });
  TCloudObjectPersistence object;
  const std::string expected = R"({"$type":"TCloudObjectPersistence"})";
  EXPECT_EQ(object.ToJSON(), expected);
  EXPECT_EQ(object.ToJSON({"Name"}), expected);
  EXPECT_EQ(object.JSON(), expected);
  object.FromJSON("{}");
  object.SetJSON("{}");
  // An array where an object is expected raises EInvalidStateException.
  EXPECT_THROW(object.FromJSON("[1]"), TCloudJSONReader::EInvalidStateException);
  object.Log();
  TCloudUtils::Log(object);
  TCloudUtils::Log("plain text");
  // object.Log and TCloudUtils::Log(object) both pass the object's JSON; a plain string is passed
  // as it is.
  EXPECT_EQ(heard, (std::vector<std::string>{expected, expected, "plain text"}));

  test::TempFolder folder;
  object.SaveToJSONFile(folder.Path("o.json"));
  EXPECT_EQ(FileText(folder.Path("o.json")), expected);
  object.LoadFromJSONFile(folder.Path("o.json"));
  TMemoryStream stream;
  object.SaveToJSONStream(stream);
  EXPECT_EQ(StreamText(stream), expected);
  object.LoadFromJSONStream(stream);

  // The other classes that carry the forwarders.
  TCloudPersistence persistence;
  EXPECT_EQ(persistence.ToJSON(), R"({"$type":"TCloudPersistence"})");
  // Every class carrying the forwarders writes only its class member.
  TCloudObjectReference reference(nullptr, nullptr, "id");
  EXPECT_EQ(reference.JSON(), R"({"$type":"TCloudObjectReference"})");
  TMemoryStream s1, s2;
  TCloudWriter writer(s1);
  EXPECT_EQ(writer.ToJSON(), R"({"$type":"TCloudWriter"})");
  TCloudReader reader(s2);
  EXPECT_EQ(reader.ToJSON(), R"({"$type":"TCloudReader"})");
  TMemoryStream s3;
  TCloudJSONStreamWriter streamWriter(s3);
  EXPECT_EQ(streamWriter.ToJSON(), R"({"$type":"TCloudJSONStreamWriter"})");
  TCloudJSONWriter jsonWriter(s3);
  EXPECT_EQ(jsonWriter.JSON(), R"({"$type":"TCloudJSONWriter"})");
  TCloudJSONStreamReader streamReader(s3);
  EXPECT_EQ(streamReader.ToJSON(), R"({"$type":"TCloudJSONStreamReader"})");
  TCloudJSONReader jsonReader(s3);
  EXPECT_EQ(jsonReader.ToJSON(), R"({"$type":"TCloudJSONReader"})");

  // Without a listener nothing is written anywhere.
  SetDebugListener(nullptr);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  // With no listener, Log writes nothing to stdout or stderr.
  object.Log();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  SetDebugListener(before);
}

}  // namespace
}  // namespace nephora::sample
