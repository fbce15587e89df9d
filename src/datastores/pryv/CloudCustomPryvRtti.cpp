// Class registrations and published properties of the personal-data client's events,
// streams and client.

#include "datastores/pryv/CloudCustomPryv.h"
#include "platform/objects/Rtti.h"

namespace nephora::pryv {
namespace {

// Each constant is initialized during static initialization, in declaration order within this
// unit, so every base here is registered before the classes derived from it; the constants
// themselves are never read. Each TDateTime member is followed by TypeName("TDateTime"). Tags goes
// through SetTags, which copies the lines.
[[maybe_unused]] const TClass* const PryvObjectClass =
    RegisterClass<TPryvObject, TPersistent>("CloudCustomPryv.TPryvObject")
        .Property("ID", &TPryvObject::ID)
        .Property("StreamID", &TPryvObject::StreamID)
        .Property("DateTime", &TPryvObject::DateTime)
        .TypeName("TDateTime")
        .Property("Description", &TPryvObject::Description)
        .Property("Tags", &TPryvObject::Tags, &TPryvObject::SetTags)
        .Property("Created", &TPryvObject::Created)
        .TypeName("TDateTime")
        .Property("Updated", &TPryvObject::Updated)
        .TypeName("TDateTime");
[[maybe_unused]] const TClass* const PryvTextClass =
    RegisterClass<TPryvText, TPryvObject>("CloudCustomPryv.TPryvText")
        .Property("Content", &TPryvText::Content);
// Only UnitValue is added here; Content is registered with TPryvText, named as the base.
[[maybe_unused]] const TClass* const PryvValueClass =
    RegisterClass<TPryvValue, TPryvText>("CloudCustomPryv.TPryvValue")
        .Property("UnitValue", &TPryvValue::UnitValue);
[[maybe_unused]] const TClass* const PryvPositionClass =
    RegisterClass<TPryvPosition, TPryvObject>("CloudCustomPryv.TPryvPosition")
        .Property("Latitude", &TPryvPosition::Latitude)
        .Property("Longitude", &TPryvPosition::Longitude);
[[maybe_unused]] const TClass* const PryvPictureClass =
    RegisterClass<TPryvPicture, TPryvObject>("CloudCustomPryv.TPryvPicture")
        .Property("FileName", &TPryvPicture::FileName)
        .Property("ImageURL", &TPryvPicture::ImageURL);
[[maybe_unused]] const TClass* const PryvFileClass =
    RegisterClass<TPryvFile, TPryvObject>("CloudCustomPryv.TPryvFile")
        .Property("FileName", &TPryvFile::FileName)
        .Property("FileURL", &TPryvFile::FileURL);

// SubStreams is not registered, so only the stream's own fields are published, matching what
// Assign copies.
[[maybe_unused]] const TClass* const PryvStreamItemClass =
    RegisterClass<TPryvStreamItem, TCollectionItem>("CloudCustomPryv.TPryvStreamItem")
        .Property("ID", &TPryvStreamItem::ID)
        .Property("ParentID", &TPryvStreamItem::ParentID)
        .Property("Summary", &TPryvStreamItem::Summary)
        .Property("Created", &TPryvStreamItem::Created)
        .TypeName("TDateTime")
        .Property("Updated", &TPryvStreamItem::Updated)
        .TypeName("TDateTime");
// Registered against TCollection, with no properties of its own.
[[maybe_unused]] const TClass* const PryvStreamsClass =
    RegisterClass<TPryvStreams, TCollection>("CloudCustomPryv.TPryvStreams");

// The client is registered with no published properties.
[[maybe_unused]] const TClass* const WexCustomPryvClass =
    RegisterClass<TWexCustomPryv, TCloudBaseWin>("CloudCustomPryv.TWexCustomPryv");

}  // namespace
}  // namespace nephora::pryv
