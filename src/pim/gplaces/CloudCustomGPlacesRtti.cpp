// Class registrations and published properties of the Google Places records and client.

#include "pim/gplaces/CloudCustomGPlaces.h"
#include "platform/objects/Rtti.h"

namespace nephora::gplaces {
namespace {

// Each constant exists only so that its registration runs during static initialization. The
// address publishes FormattedAddress alone; Parts is not registered as a property.
[[maybe_unused]] const TClass* const GPlacesAddressClass =
    RegisterClass<TGPlacesAddress, TPersistent>("CloudCustomGPlaces.TGPlacesAddress")
        .Property("FormattedAddress", &TGPlacesAddress::FormattedAddress);
// Only the photo's service reference is published.
[[maybe_unused]] const TClass* const PhotoItemClass =
    RegisterClass<TPhotoItem, TCollectionItem>("CloudCustomGPlaces.TPhotoItem")
        .Property("Reference", &TPhotoItem::Reference);
// Both collection classes are registered with no properties of their own.
[[maybe_unused]] const TClass* const PhotoItemsClass =
    RegisterClass<TPhotoItems, TCollection>("CloudCustomGPlaces.TPhotoItems");
// Every public field of a place is published, while Photos, Types and Address are not. Open's
// default of false matches its initializer.
[[maybe_unused]] const TClass* const GPlacesItemClass =
    RegisterClass<TGPlacesItem, TCollectionItem>("CloudCustomGPlaces.TGPlacesItem")
        .Property("PlaceId", &TGPlacesItem::PlaceId)
        .Property("Title", &TGPlacesItem::Title)
        .Property("Lat", &TGPlacesItem::Lat)
        .Property("Long", &TGPlacesItem::Long)
        .Property("Icon", &TGPlacesItem::Icon)
        .Property("Open", &TGPlacesItem::Open)
        .Default(false)
        .Property("Vicinity", &TGPlacesItem::Vicinity)
        .Property("Rating", &TGPlacesItem::Rating)
        .Property("Phone", &TGPlacesItem::Phone)
        .Property("Website", &TGPlacesItem::Website);
[[maybe_unused]] const TClass* const GPlacesItemsClass =
    RegisterClass<TGPlacesItems, TCollection>("CloudCustomGPlaces.TGPlacesItems");

// Items is published with SetItems as its setter, so assigning the property copies places into the
// component's own collection.
[[maybe_unused]] const TClass* const WexCustomGPlacesClass =
    RegisterClass<TWexCustomGPlaces, TCloudGoogleWin>("CloudCustomGPlaces.TWexCustomGPlaces")
        .Property("Items", &TWexCustomGPlaces::Items, &TWexCustomGPlaces::SetItems);

}  // namespace
}  // namespace nephora::gplaces
