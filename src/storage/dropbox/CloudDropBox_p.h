#pragma once
// Helpers of CloudDropBox.cpp that its tests reach. Not part of the public API: no public
// header includes this one.

#include <string>

#include "storage/dropbox/CloudCustomDropBox.h"

namespace nephora::dropbox::internal {

/// "&locale=" and the language's code; empty for dlDefault (dlIndonesian has no code).
std::string LanguageSuffix(TDropBoxLanguage Language);

}  // namespace nephora::dropbox::internal
