#pragma once
// The Google Places client: places around a point or matching a text, further pages of a
// search, the details of one place and the first completion of a typed query. The service
// is addressed with the application key alone ("key"); no request carries a token.

#include <memory>
#include <string>

#include "core/accounts/CloudGoogleWin.h"
#include "platform/objects/Classes.h"

namespace nephora {
class TJSONObject;
struct TPagePosition;
class TRpcClient;
struct TRpcReply;
class TStringList;
}  // namespace nephora

namespace nephora::gplaces {

class TWexCustomGPlaces;

/// The service's error rule: a reply is an error unless its status is 2xx and it is a JSON
/// object without an "error_message".
bool IsGPlacesError(const TRpcReply& Reply);

/// The address of a place, filled by GetDetails. Owns Parts.
class TGPlacesAddress : public TPersistent {
 public:
  TGPlacesAddress();
  ~TGPlacesAddress() override;
  std::string ClassName() const override { return "TGPlacesAddress"; }

  std::string FormattedAddress;
  /// One line per address component ("long_name"), in the order of the reply.
  TStringList* Parts() const noexcept { return FParts.get(); }

  /// Copies FormattedAddress and the parts from another TGPlacesAddress.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TStringList> FParts;
};

/// The service's reference of one photo of a place.
class TPhotoItem : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TPhotoItem"; }

  std::string Reference;

  void Assign(const TPersistent* Source) override;
};

/// The photos of a place, which owns the collection.
class TPhotoItems : public TCollectionOf<TPhotoItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TPhotoItems"; }
};

/// One place. Owns its Photos, Types and Address.
class TGPlacesItem : public TCollectionItem {
 public:
  TGPlacesItem();
  ~TGPlacesItem() override;
  std::string ClassName() const override { return "TGPlacesItem"; }

  std::string PlaceId;
  std::string Title;
  double Lat = 0;
  double Long = 0;
  std::string Icon;
  /// True only when the service says the place is open now.
  bool Open = false;
  std::string Vicinity;
  /// The rating's text; "/" when the service gives none.
  std::string Rating;
  TPhotoItems* Photos() const noexcept { return FPhotos.get(); }
  TStringList* Types() const noexcept { return FTypes.get(); }
  TGPlacesAddress* Address() const noexcept { return FAddress.get(); }
  /// Filled by GetDetails.
  std::string Phone;
  std::string Website;

  /// Copies the place's fields, its photos, types and address from another TGPlacesItem;
  /// other sources are ignored.
  void Assign(const TPersistent* Source) override;

  /// Reads the details of PlaceItem (its address, telephone number and web site) through
  /// the component that holds this place; the address parts are replaced, not added to.
  /// Returns PlaceItem. Raises EInvalidCast when no component's Items holds this place.
  TGPlacesItem* GetDetails(TGPlacesItem* PlaceItem);
  /// The component whose Items holds this place; raises EInvalidCast when none does.
  TWexCustomGPlaces* GPlaces() const;

 private:
  std::unique_ptr<TPhotoItems> FPhotos;
  std::unique_ptr<TStringList> FTypes;
  std::unique_ptr<TGPlacesAddress> FAddress;
};

/// The places of the last search; owned by the component.
class TGPlacesItems : public TCollectionOf<TGPlacesItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TGPlacesItems"; }
};

/// The Google Places client. Owns Items and every place in it. Texts the caller gives
/// (search text, type, place identifier) are plain text: the component percent-encodes
/// them. Main thread only.
class TWexCustomGPlaces : public TCloudGoogleWin {
 public:
  explicit TWexCustomGPlaces(TComponent* AOwner);
  ~TWexCustomGPlaces() override;
  std::string ClassName() const override { return "TWexCustomGPlaces"; }

  TGPlacesItems* Items() const noexcept { return FItems.get(); }
  /// Copies Value's places into Items.
  void SetItems(const TGPlacesItems* Value);
  /// The "error_message" of the last search that the service answered with an object. The
  /// core's error number stays reachable as TCloudBase::LastError().
  std::string LastError;

  /// Refills Items with the places within 500 metres of the point (longitude first) of
  /// type AType (any when empty); true when the service answered with results. False when
  /// the service refused the search, its reply was cut short, was no page of results (no
  /// "results" array) or did not read (a result that is no object, a coordinate that is no
  /// number): the failure is then in TCloudBase::LastError() and LastErrorText(), and Items,
  /// the next page and its path are those of the search before.
  bool SearchNearby(double ALong, double ALat, const std::string& AType);
  /// Refills Items with the places matching ADescription, of type AType when it is set;
  /// answers as SearchNearby.
  bool SearchByText(const std::string& ADescription, const std::string& AType);
  bool HasNextPage() const noexcept;
  /// Appends the next page of the last search to Items, on that search's own path. A page
  /// refused, cut short, no page of results or not read, or one naming a next page the
  /// search followed before,
  /// raises (EListingError, the transport error or EConvertError) and leaves Items and the
  /// next page as they were.
  void GetNextPlacesPage();
  /// The first completion of Search; empty when there is none. A reply refused, cut short
  /// or without its "predictions" array raises (EListingError, the transport error), as does
  /// a prediction that is no object (EConvertError).
  std::string Autocomplete(const std::string& Search);

 private:
  friend class TGPlacesItem;
  TRpcClient Rpc();
  /// Path, Query, the key, then Tail.
  bool Search(const std::string& Path, const std::string& Query, const std::string& Tail);
  /// Appends the places of a page of a search to Items and answers its next-page token. A
  /// page without its "results" array is not the search's (EListingError); a result that is
  /// no object, or a coordinate that is no number, raises EConvertError.
  std::string ReadPlacesPage(const TRpcReply& Page);

  std::string FAPIBase;
  std::unique_ptr<TGPlacesItems> FItems;
  /// Where the last search's paging stands: the next page's token and the tokens followed.
  std::unique_ptr<TPagePosition> FPosition;
  /// The path of the search whose next page FPosition names.
  std::string FNextPagePath;
};

}  // namespace nephora::gplaces
