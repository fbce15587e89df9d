#pragma once
// Private to the Outlook contacts module: the photo's format from its leading bytes and the
// name of the file a photo is saved to. Declared here for the module's tests.

#include <string>
#include <string_view>

#include "pim/outlookcontacts/CloudOutlookContactsRecords.h"

namespace nephora::outlookcontacts::internal {

/// The format of a picture from its leading bytes; pfNone for fewer than 44 bytes and for
/// anything not recognised. A TIFF mark ("II", "MM") with the wrong number after it is no
/// picture, whatever follows.
TPictureFormat OutlookPictureFormat(std::string_view Bytes);
/// The extension a photo of Format is saved with (".PNG"); empty for pfNone. Enhanced
/// metafiles are saved as ".WMF" too.
std::string OutlookPictureExtension(TPictureFormat Format);
/// ContactID as a file name inside a folder: "/", "\", NUL and the other control characters
/// become "_", and so do the dots of a whole "." or "..", so that the name never leads out
/// of the folder.
std::string ContactImageBaseName(std::string_view ContactID);

}  // namespace nephora::outlookcontacts::internal
