#pragma once
// What the CalDAV and CardDAV refreshes share: the sync-collection and multiget bodies, the
// items a multiget fetches, the reading of a status line, the marker of a listing cut short,
// the statuses that refuse a sync token and the match of a multiget response to its item.
// Not part of the public API.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "webdav/protocol/CloudWebDavHttp.h"
#include "webdav/protocol/CloudWebDavItems.h"

namespace nephora {
class TSecretMasker;
class TXmlNode;
}  // namespace nephora

namespace nephora::webdav::internal {

/// Most sync-collection REPORTs one listing sends while the server cuts its replies short.
inline constexpr int kMaxListingRounds = 100;

/// The listing of a folder (a calendar or address book) by sync-collection REPORTs, in rounds
/// while the server cuts its replies short (507): each round continues from the token the
/// last one brought. Send(Continues) sends one REPORT (Continues: after a reply cut short) and
/// gives its reply; Read reads a reply and answers true when it was cut short. A request
/// carries the folder's Token when it is Incremental, or continues. A server that no longer
/// knows the token (restored from a backup, say) answers with any status: 403 or 409 as RFC
/// 6578 says, 500 from some. So when a request carrying a token fails with a status, the
/// token is dropped (Token cleared, TokenDropped set), StartOver empties the folder and the
/// listing starts over without it, once. A failure to reach the server, or a failing request
/// without a token, passes on and keeps the token.
///
/// A listing that cannot end raises EListingError: a reply cut short that names no token to
/// continue from, or one it named before ("Next page repeats an earlier one"), or more than
/// kMaxListingRounds rounds.
void ListInRounds(bool Incremental, std::string& Token, bool& TokenDropped,
                  const std::function<std::string(bool Continues)>& Send,
                  const std::function<bool(const std::string& Reply)>& Read,
                  const std::function<void()>& StartOver);

/// What a folder (a calendar or an address book) held before its refresh: its items, in
/// order, and its sync token. While it lives, the refresh's readers note each item they are
/// about to change (Noting: THrefIndex and MultigetTarget do) and hand it the items they take
/// out (TakeOut: ClearServerItems and StartDavFolderOver do) instead of freeing them. When
/// the refresh came whole (Stand), the items taken out are freed, after the flat list let go
/// of them; otherwise the folder gets back its items, the same objects with what they held,
/// in their order, and its token, and what the refresh added is freed. Putting back never
/// raises.
class TDavFolderBefore {
 public:
  TDavFolderBefore(TWebDavItemCollection& Items, TWebDavItemList* Flat, std::string& Token);
  ~TDavFolderBefore();
  TDavFolderBefore(const TDavFolderBefore&) = delete;
  TDavFolderBefore& operator=(const TDavFolderBefore&) = delete;

  /// The one of the refresh that Items is in; nullptr outside a refresh.
  static TDavFolderBefore* Of(const TWebDavItemCollection* Items) noexcept;
  /// Notes what Item holds, before the refresh changes it (once per item; nothing for an item
  /// the refresh added).
  void Noting(TWebDavItem* Item);
  /// Takes the items for which Gone answers true out of the folder: those it held before are
  /// kept until the refresh ended, the others are freed.
  void TakeOut(const std::function<bool(const TWebDavItem*)>& Gone);
  /// The refresh came whole: the folder keeps what it holds now.
  void Stand();

 private:
  struct TItemBefore {
    TWebdavItemState State;
    std::string Status, ETag, DisplayText, ContentType, StringData;
    std::int64_t Size;
    TDateTime Created, Modified;
    bool DataCurrent, Loaded;
  };
  void PutBack() noexcept;
  TWebDavItemCollection& FItems;
  TWebDavItemList* FFlat;
  std::string& FToken;
  std::string FTokenBefore;
  std::vector<TCollectionItem*> FOrder;
  std::unordered_set<const TCollectionItem*> FHeld;
  std::unordered_map<TWebDavItem*, TItemBefore> FChanged;
  std::vector<std::unique_ptr<TCollectionItem>> FTakenOut;
  bool FStands = false;
};

/// Runs Refresh, the listing and fetch of one folder, whole or not at all: when it raises,
/// the folder's Items and Token are as they were before it (TDavFolderBefore) and the
/// exception goes on, its message masked by Client's password (ErrorTextOf), as a listing
/// call's is: a reader's error may quote the reply. Flat is the client's flat list, which
/// points into Items (nullptr: none).
void RefreshFolderWhole(const TSecretMasker& Client, TWebDavItemCollection& Items,
                        TWebDavItemList* Flat, std::string& Token,
                        const std::function<void()>& Refresh);

/// The Depth 1 PROPFIND body that lists a collection without sync-collection support.
inline constexpr const char* kListingPropfindBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<D:getetag /><D:getcontenttype /></D:prop></D:propfind>";

/// Reads and sets an item's mark that its content is the server's as of its entity tag (it
/// came with that tag, or was written under it).
struct TFetchMark {
  static bool DataCurrent(const TWebDavItem* Item) noexcept;
  static void SetDataCurrent(TWebDavItem* Item, bool Value) noexcept;
};

/// The Depth 0 PROPFIND body that reads a collection's sync token (RFC 6578, 4).
inline constexpr const char* kSyncTokenPropfindBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<D:sync-token /></D:prop></D:propfind>";

/// The first non-empty sync-token property of a PROPFIND reply (whatever its prefix);
/// empty when it names none or is no XML.
std::string SyncTokenOf(const std::string& Reply);

/// True for an item a multiget fetches: one with an address that a listing marked as
/// changed or new on the server (updated or inserted), whose content is not the server's as
/// of its entity tag, and that the server did not report removed (status 404). A removed
/// member (wdisDeletedInServer) is never asked for.
bool IsMarkedForFetch(const TWebDavItem* Item);
/// True when an item of Items is marked for fetch: a multiget needs at least one href.
bool AnyMarkedForFetch(const TWebDavItemCollection* Items);

/// True for an item holding a change of the application not yet on the server (updated,
/// inserted or deleted in the client; also one kept after a write conflict). A refresh
/// never overwrites or frees such an item: the server's version of its resource comes in
/// as another item beside it.
bool HoldsClientChange(const TWebDavItem* Item);

/// Where the members of a collection live: the origin (scheme, host, port) of the address a
/// listing or multiget went to. A server may answer with absolute hrefs where the client holds
/// paths (RFC 4918, 8.3), and may escape other characters than the client did: an href names
/// a member by its path, trimmed, with this origin taken off, compared percent-decoded and
/// with ASCII letters folded. An absolute href on another origin names no member. Without a
/// known origin (an address that is no URL) an absolute href is compared whole.
class THrefOrigin {
 public:
  THrefOrigin() = default;
  /// The origin of Url; none known when Url is no absolute URL.
  explicit THrefOrigin(const std::string& Url);
  /// The part of Href that names a member (no copy); false for an href on another origin.
  bool MemberPath(std::string_view Href, std::string_view& Path) const;
  /// True unless Href is absolute on another origin.
  bool Names(std::string_view Href) const {
    std::string_view path;
    return MemberPath(Href, path);
  }

 private:
  std::string FScheme, FHost;
  int FPort = 0;
  bool FKnown = false;
};

/// The origin of the address of a folder (a calendar or address book) on the server root Url,
/// as the client joins them for a request.
THrefOrigin FolderOrigin(const std::string& Url, const std::string& FolderHref);

/// Hash and equality of member paths (see THrefOrigin): percent-decoded, ASCII letters folded.
std::uint64_t MemberPathHash(std::string_view Path) noexcept;
bool SameMemberPath(std::string_view A, std::string_view B) noexcept;
/// An href's path as a key of a set: any origin taken off, trimmed, percent-decoded and
/// lower-cased.
std::string HrefPathKey(std::string_view Href);

/// The items of a collection by the member path of their href (see THrefOrigin), for the
/// length of one reply: each href is hashed once, when the index is first used, so that a
/// reply of n members costs O(n) lookups instead of O(n) scans. Only items holding no client
/// change are found (of equal hrefs the one next to the last item found, else the first in
/// collection order); items added through FindOrAdd are found too. The items next to the last
/// one found are tried before the table, which is built only when they do not match. The
/// collection must not lose items while the index is in use. The table holds a hash and a
/// position per item (open addressing), no copies of the hrefs: a node-based map, with an
/// allocation per item, read replies in scattered order slower at 200,000 members.
class THrefIndex {
 public:
  THrefIndex(TWebDavItemCollection* Items, THrefOrigin Origin) noexcept
      : FItems(Items), FOrigin(std::move(Origin)) {}
  /// The item with that href; nullptr when none (always for an href on another origin).
  TWebDavItem* Find(const std::string& Href);
  /// Find, or a new item with that href added to the collection; nullptr, and nothing added,
  /// for an href on another origin, which names no member.
  TWebDavItem* FindOrAdd(const std::string& Href);
  const THrefOrigin& Origin() const noexcept { return FOrigin; }

 private:
  struct TSlot {
    std::uint64_t Hash = 0;
    int Index = -1;  // position in the collection; -1 for an empty slot
  };
  void Build();
  void Grow();
  /// The member path of the item at Index; false when its href is on another origin.
  bool PathAt(int Index, std::string_view& Path) const;
  /// The slot of the item with that member path, or the empty slot where it would go.
  TSlot& SlotOf(std::string_view Path, std::uint64_t Hash);
  void Insert(int Index, std::uint64_t Hash);
  /// The item next to the last one found (after it, then before it), when it has that path.
  TWebDavItem* Neighbour(std::string_view Path);
  TWebDavItemCollection* FItems;
  THrefOrigin FOrigin;
  int FLast = -1;  // the position of the last item found or added; -1 before the first
  bool FBuilt = false;
  std::size_t FUsed = 0;
  std::vector<TSlot> FSlots;  // a power of two long, at most half used
};

/// What a listing response finds of the item it names before its properties are read.
struct TListedState {
  std::string ETag;
  bool Current = false;
};
/// Before a listing response's properties are read into Item: notes its entity tag and
/// whether its content was current, and clears its status (a member named again exists).
TListedState BeginListed(TWebDavItem* Item);
/// After them: the content is current when the response brought it, or when the response
/// names the same (non-empty) entity tag the content already had; otherwise the next
/// multiget fetches it.
void EndListed(TWebDavItem* Item, const TListedState& Before);

/// Frees the items of Items that hold no client change, after List let go of them. In a
/// refresh, they are handed to its TDavFolderBefore instead.
void ClearServerItems(TWebDavItemList* List, TWebDavItemCollection* Items);

/// The status code of a status line ("HTTP/1.1 507 Insufficient Storage"); 0 when none.
int StatusCodeOf(const std::string& Line);

/// True when Response is the collection's own response (its href names CollectionHref) with
/// status 507: the marker of a reply cut short (RFC 6578, 3.6), not a member.
bool IsTruncationMarker(const TXmlNode& Response, const std::string& CollectionHref);

/// The sync-collection body (RFC 6578), three lines each ended by CR LF: the opening, the
/// token (escaped; an empty element for none), the sync level and the prop element holding
/// Props.
std::string SyncCollectionBody(const std::string& Token, const std::string& Props);

/// A multiget body: Head and CR LF, one href line (escaped) per marked item with an address,
/// in order, and the closing tag of Element and CR LF.
std::string MultigetBody(const std::string& Head, const std::string& Element,
                         const TWebDavItemCollection* Items);

/// The item a multiget response at position Index with that href fills: the item at the same
/// position when its address is the href exactly (replies usually keep the request's order),
/// else the one Index (over Items) finds; when none does, a new item with that address when
/// AddMissing, else nullptr. Items holding a client change are never filled, nor is anything
/// for an href on another origin.
TWebDavItem* MultigetTarget(TWebDavItemCollection* Items, THrefIndex& Index, int Position,
                            const std::string& Href, bool AddMissing);

/// Takes the items of the collection Items out of the non-owning List, before they are freed.
void ForgetItemsOf(TWebDavItemList* List, const TWebDavItemCollection* Items);

/// Takes the items for which Gone answers true out of the non-owning List, in one pass.
template <class Pred>
void ForgetItemsIf(TWebDavItemList* List, Pred Gone) {
  std::vector<TWebDavItem*> kept;
  kept.reserve(static_cast<std::size_t>(List->Count()));
  for (TWebDavItem* item : *List)
    if (!Gone(static_cast<const TWebDavItem*>(item))) kept.push_back(item);
  if (static_cast<int>(kept.size()) == List->Count()) return;
  List->TListOf<TWebDavItem>::Clear();
  for (TWebDavItem* item : kept) List->TListOf<TWebDavItem>::Add(item);
}

}  // namespace nephora::webdav::internal
