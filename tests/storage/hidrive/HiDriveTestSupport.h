#pragma once
// What the HiDrive tests share: the component with settable tokens, reply entries and the
// reading of a request's query.

#include <string>

#include "core/convert/CloudEncoders.h"
#include "storage/hidrive/CloudCustomHiDrive.h"
#include "support/SignInTest.h"
#include "support/WithTokens.h"

namespace nephora::hidrive::testing {

using TTestHiDrive = test::WithTokens<TWexCustomHiDrive>;

/// One entry as the service writes it: name and path percent-encoded.
inline std::string HiDriveEntry(const std::string& Type, const std::string& Name,
                                const std::string& Id) {
  return R"({"id": ")" + Id + R"(", "name": ")" + URLEncode(Name) + R"(", "path": "/)" +
         URLEncode(Name) + R"(", "type": ")" + Type + R"(", "size": 0})";
}

/// The decoded value of a query parameter of a request target ("" when absent).
inline std::string QueryParam(const std::string& Target, const std::string& Name) {
  return URLDecode(test::QueryValue(Target, Name));
}

/// A folder item in Items with an identifier and a path.
inline THiDriveItem* AddFolderItem(TCloudItems* Items, const std::string& Id,
                                   const std::string& Path) {
  auto* folder = static_cast<THiDriveItem*>(Items->Add());
  folder->ID = Id;
  folder->Path = Path;
  folder->FileName = Path.substr(Path.rfind('/') + 1);
  folder->ItemType = ciFolder;
  return folder;
}

}  // namespace nephora::hidrive::testing
