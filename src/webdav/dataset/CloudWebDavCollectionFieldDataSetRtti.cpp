// Published properties of the collection-field data set.

#include "platform/data/DBRtti.h"
#include "platform/objects/Rtti.h"
#include "webdav/dataset/CloudWebDavCollectionFieldDataSet.h"
#include "webdav/dataset/CloudWebDavDataSet.h"

namespace nephora::webdav {
namespace {

// Names are listed in the same order as the enumerators, wdcfPhone first and wdcfTimeZone last, so
// each position lines up with the value it names. A new kind needs its name at the matching place.
[[maybe_unused]] const TTypeInfo* const CollectionFieldType =
    RegisterEnum<TWDDataSetCollectionField>(
        "TWDDataSetCollectionField",
        {"wdcfPhone", "wdcfAddress", "wdcfEmailAddress", "wdcfTimeZone"});

// The base class is registered with no properties of its own. WebDavDataSet and CollectionField
// are published only on TWexWebDavCollectionFieldDataSet, which is registered as deriving from it.
[[maybe_unused]] const TClass* const CustomCollectionFieldDataSetClass =
    RegisterClass<TCustomWebDavCollectionFieldDataSet, TCustomClientDataSet>(
        "TCustomWebDavCollectionFieldDataSet");

// CollectionField declares no default, so it is always stored.
[[maybe_unused]] const TClass* const WexCollectionFieldDataSetClass =
    PublishClientDataSetProperties(
        RegisterClass<TWexWebDavCollectionFieldDataSet, TCustomWebDavCollectionFieldDataSet>(
            "TWexWebDavCollectionFieldDataSet")
            .Property("WebDavDataSet", &TCustomWebDavCollectionFieldDataSet::WebDavDataSet,
                      &TCustomWebDavCollectionFieldDataSet::SetWebDavDataSet)
            .Property("CollectionField", &TCustomWebDavCollectionFieldDataSet::CollectionField,
                      &TCustomWebDavCollectionFieldDataSet::SetCollectionField));

}  // namespace
}  // namespace nephora::webdav
