// Published properties of the CardDAV filter.

#include "platform/objects/Rtti.h"
#include "webdav/carddav/CloudCardDavFilter.h"

namespace nephora::webdav {
namespace {

// The names follow the declaration order of TCardDavFilterItemKind one for one, including the
// lower-case "cdfprofession", so a kind added to the enum needs its name at the same position
// here.
[[maybe_unused]] const TTypeInfo* const CardDavFilterItemKindType =
    RegisterEnum<TCardDavFilterItemKind>(
        "TCardDavFilterItemKind",
        {"cdfFirstName", "cdfLastName", "cdfMiddleName", "cdfFullName", "cdfNickName", "cdfCompany",
         "cdfJobTitle", "cdfBirthday", "cdfprofession", "cdfWebSiteUrl", "cdfEmails",
         "cdfPhoneNumbers", "cdfCategory"});

// Each setter registered here stores the value and re-applies the owning filter, so a condition
// loaded or edited through these properties rebuilds the Items of every linked client at once;
// Value has no Default.
[[maybe_unused]] const TClass* const CardDavFilterItemClass =
    RegisterClass<TCardDavFilterItem, TCollectionItem>("TCardDavFilterItem")
        .Property("Required", &TCardDavFilterItem::Required, &TCardDavFilterItem::SetRequired)
        .Default(false)
        .Property("FieldKind", &TCardDavFilterItem::FieldKind, &TCardDavFilterItem::SetFieldKind)
        .Default(cdfFirstName)
        .Property("Value", &TCardDavFilterItem::Value, &TCardDavFilterItem::SetValue)
        .Property("SearchKind", &TCardDavFilterItem::SearchKind, &TCardDavFilterItem::SetSearchKind)
        .Default(EqualTo);

// The collection publishes no property of its own; its entries are TCardDavFilterItem conditions.
[[maybe_unused]] const TClass* const CardDavFilterItemCollectionClass =
    RegisterClass<TCardDavFilterItemCollection, TCollection>("TCardDavFilterItemCollection");

// Filtered uses the base filter's accessors and defaults to true; Items goes through SetItems,
// which copies the given conditions rather than taking the collection over.
[[maybe_unused]] const TClass* const WexCardDavFilterClass =
    RegisterClass<TWexCardDavFilter, TCustomWebDavFilter>("TWexCardDavFilter")
        .Property("Filtered", &TCustomWebDavFilter::Filtered, &TCustomWebDavFilter::SetFiltered)
        .Default(true)
        .Property("Items", &TWexCardDavFilter::Items, &TWexCardDavFilter::SetItems);

}  // namespace
}  // namespace nephora::webdav
