/*
 * Turns any object with registered properties into JSON text and back by calling
 * TCloudPersistence. A few of these calls switch that class's process-wide settings for their own
 * duration through the scope guard TRestore, which puts them back on return or on an exception.
 * The remaining entry points pass the object straight through to the file and stream routines. The
 * logging routines of TCloudUtils end in the same ToJSON.
 */
#include "persistence/CloudTypesObject.h"

#include <string>
#include <utility>

#include "persistence/CloudPersistence.h"
#include "persistence/CloudUtils.h"
#include "platform/markup/Json.h"
#include "platform/objects/Streams.h"
#include "platform/system/DebugOutput.h"

namespace nephora {
namespace {

/// Puts a process-wide setting back when it goes out of scope, on every path.
template <class T>
class TRestore {
 public:
  // Copies the setting's current value when it is built, so the guard must be created before the
  // setting is changed.
  explicit TRestore(T& ASetting) : FSetting(ASetting), FSaved(ASetting) {}
  // Runs on normal return and during exception unwinding alike, so a failing save or load cannot
  // leave the changed value behind.
  ~TRestore() { FSetting = std::move(FSaved); }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

 private:
  T& FSetting;
  T FSaved;
};

}  // namespace

std::string TCloudObjectHelper::ToJSON(TObject& ASelf) {
  TStringStream stream;
  TCloudPersistence::SaveSettingsToStream(&ASelf, stream);
  return std::string(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

std::string TCloudObjectHelper::ToJSON(
    TObject& ASelf, const TCloudObjectExcludePropertyListArray& AExcludedProperties) {
  // Declared before the assignment below, so the guard saves the caller's list and the inner
  // ToJSON sees only AExcludedProperties.
  TRestore<TCloudExcludePropertyListArray> restore(TCloudPersistence::FExcludeProperties);
  TCloudPersistence::FExcludeProperties = AExcludedProperties;
  return ToJSON(ASelf);
}

void TCloudObjectHelper::FromJSON(TObject& ASelf, std::string_view Value) {
  // Both guards are built before either setting changes, and they are destroyed in reverse order
  // after LoadSettingsFromStream returns or throws.
  TRestore<std::string> restoreClassMember(TCloudPersistence::ClassTypeVariable);
  TRestore<TObject*> restoreProvider(TCloudPersistence::FIOReference);
  TCloudPersistence::ClassTypeVariable.clear();
  TCloudPersistence::FIOReference = &ASelf;
  // The view becomes an owned std::string before the stream is built from it.
  TStringStream stream{std::string(Value)};
  TCloudPersistence::LoadSettingsFromStream(&ASelf, stream);
}

void TCloudObjectHelper::Log(TObject& ASelf) {
  TCloudUtils::Log(ToJSON(ASelf));
}

void TCloudObjectHelper::SaveToJSONFile(TObject& ASelf, const std::string& AFileName) {
  TCloudPersistence::SaveSettingsToFile(&ASelf, AFileName);
}

void TCloudObjectHelper::LoadFromJSONFile(TObject& ASelf, const std::string& AFileName) {
  TCloudPersistence::LoadSettingsFromFile(&ASelf, AFileName);
}

void TCloudObjectHelper::SaveToJSONStream(TObject& ASelf, TStream& AStream) {
  TCloudPersistence::SaveSettingsToStream(&ASelf, AStream);
}

void TCloudObjectHelper::LoadFromJSONStream(TObject& ASelf, TStream& AStream) {
  TCloudPersistence::LoadSettingsFromStream(&ASelf, AStream);
}

std::unique_ptr<TJSONValue> TCloudObjectHelper::ToJSONValue(TObject& ASelf) {
  return TCloudUtils::ParseJSON(ToJSON(ASelf));
}

void TCloudUtils::Log(std::string_view AMessage) {
  OutputDebugString(AMessage);
}

void TCloudUtils::Log(TObject& AObject) {
  Log(TCloudObjectHelper::ToJSON(AObject));
}

}  // namespace nephora
