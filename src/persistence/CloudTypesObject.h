#pragma once
// Objects as JSON text: TCloudObjectHelper, the base class TCloudPersistent, the product
// interfaces, and the forwarders that let a class offer ToJSON, FromJSON and the rest as its
// own members (part of module CloudTypes).
//
// C++ has no class helpers that add members to every object, so TCloudObjectHelper is a class
// of static functions that take the object as their first argument; a class that wants them
// as members derives from TCloudJSONForwarders.
//
// Threads: these calls read, and FromJSON and the excluding ToJSON switch for the duration of
// the call, the process-wide settings of TCloudPersistence. Persistence calls belong to one
// thread at a time.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objects/Classes.h"

namespace nephora {

class TStream;
class TJSONValue;

/// Names of published properties left out of the JSON.
using TCloudObjectExcludePropertyListArray = std::vector<std::string>;

/// JSON text of any object with registered published properties (platform/objects/Rtti.h), through
/// the entry points of TCloudPersistence (persistence/CloudPersistence.h).
class TCloudObjectHelper {
 public:
  TCloudObjectHelper() = delete;

  /// The object as the persistence writer writes it, with the settings in force.
  static std::string ToJSON(TObject& ASelf);
  /// The same, with AExcludedProperties in place of the exclusion list for this call only.
  static std::string ToJSON(TObject& ASelf,
                            const TCloudObjectExcludePropertyListArray& AExcludedProperties);
  /// Fills the object from Value. For this call the class member is not expected
  /// (ClassTypeVariable is empty) and the object is its own reference provider
  /// (TCloudPersistence::FIOReference); both settings are put back afterwards, also when
  /// reading fails.
  static void FromJSON(TObject& ASelf, std::string_view Value);
  /// Sends ToJSON to the debugger output (platform/system/DebugOutput.h).
  static void Log(TObject& ASelf);
  static void SaveToJSONFile(TObject& ASelf, const std::string& AFileName);
  static void LoadFromJSONFile(TObject& ASelf, const std::string& AFileName);
  /// Writes at the stream's position; the settings in force apply.
  static void SaveToJSONStream(TObject& ASelf, TStream& AStream);
  /// Reads the whole stream; the settings in force apply.
  static void LoadFromJSONStream(TObject& ASelf, TStream& AStream);
  /// ToJSON parsed as a JSON value (the caller owns it); nullptr when it does not parse.
  static std::unique_ptr<TJSONValue> ToJSONValue(TObject& ASelf);
};

/// The helper's members as members of class Self (a TObject descendant) and the property
/// JSON (read by ToJSON, written by FromJSON). Each only calls the helper on itself.
template <class Self>
class TCloudJSONForwarders {
 public:
  std::string ToJSON() { return TCloudObjectHelper::ToJSON(Me()); }
  std::string ToJSON(const TCloudObjectExcludePropertyListArray& AExcludedProperties) {
    return TCloudObjectHelper::ToJSON(Me(), AExcludedProperties);
  }
  void FromJSON(std::string_view Value) { TCloudObjectHelper::FromJSON(Me(), Value); }
  void Log() { TCloudObjectHelper::Log(Me()); }
  void SaveToJSONFile(const std::string& AFileName) {
    TCloudObjectHelper::SaveToJSONFile(Me(), AFileName);
  }
  void LoadFromJSONFile(const std::string& AFileName) {
    TCloudObjectHelper::LoadFromJSONFile(Me(), AFileName);
  }
  void SaveToJSONStream(TStream& AStream) { TCloudObjectHelper::SaveToJSONStream(Me(), AStream); }
  void LoadFromJSONStream(TStream& AStream) {
    TCloudObjectHelper::LoadFromJSONStream(Me(), AStream);
  }
  std::string JSON() { return ToJSON(); }
  void SetJSON(std::string_view Value) { FromJSON(Value); }

 protected:
  TCloudJSONForwarders() = default;
  ~TCloudJSONForwarders() = default;

 private:
  TObject& Me() { return static_cast<Self&>(*this); }
};

/// A persistent class with interface support, offered to applications as a base; nothing in
/// the library derives from it.
class TCloudPersistent : public TPersistent {
 public:
  std::string ClassName() const override { return "TCloudPersistent"; }
};

/// Declared for products built on the library, which define their operations; the library
/// neither implements nor calls it.
class ICloudProductInfo {
 public:
  static constexpr std::string_view IID = "{C53329EA-7B3A-4507-AD9E-88ACD6A85054}";
  virtual ~ICloudProductInfo() = default;
};

/// Declared for products built on the library, which define their operations; the library
/// neither implements nor calls it.
class ICloudCustomEditor {
 public:
  static constexpr std::string_view IID = "{CC0C60B7-75F3-47CE-8A7F-8005A19F12E8}";
  virtual ~ICloudCustomEditor() = default;
};

}  // namespace nephora
