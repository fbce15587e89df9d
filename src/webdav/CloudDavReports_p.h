#pragma once
// What the CalDAV and CardDAV refreshes share: the sync-collection and multiget bodies, the
// items a multiget fetches, the reading of a status line, the marker of a listing cut short,
// the statuses that refuse a sync token and the match of a multiget response to its item.
// Not part of the public API.

#include <string>

namespace nephora {
class TXmlNode;
}

namespace nephora::webdav {
class TWebDavItem;
class TWebDavItemCollection;
class TWebDavItemList;
}  // namespace nephora::webdav

namespace nephora::webdav::internal {

/// Most sync-collection REPORTs one listing sends while the server cuts its replies short.
inline constexpr int kMaxListingRounds = 100;

/// The Depth 1 PROPFIND body that lists a collection without sync-collection support.
inline constexpr const char* kListingPropfindBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<D:getetag /><D:getcontenttype /></D:prop></D:propfind>";

/// True for the server states whose items a multiget fetches (updated, inserted, deleted).
bool IsMarkedForFetch(const TWebDavItem* Item);

/// True for an item holding a change of the application not yet on the server (updated,
/// inserted or deleted in the client; also one kept after a write conflict). A refresh
/// never overwrites or frees such an item: the server's version of its resource comes in
/// as another item beside it.
bool HoldsClientChange(const TWebDavItem* Item);

/// The item of Items with that href (trimmed, lower-cased) that holds no client change;
/// nullptr when none does.
TWebDavItem* FindServerItem(const TWebDavItemCollection* Items, const std::string& Href);
/// FindServerItem, or a new item with that href added to Items.
TWebDavItem* ServerItemByReferer(TWebDavItemCollection* Items, const std::string& Href);
/// Frees the items of Items that hold no client change, after List let go of them.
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
/// else the one whose address matches it trimmed and lower-cased; when none does, a new item
/// with that address when AddMissing, else nullptr. Items holding a client change are never
/// filled.
TWebDavItem* MultigetTarget(TWebDavItemCollection* Items, int Index, const std::string& Href,
                            bool AddMissing);

/// Takes the items of the collection Items out of the non-owning List, before they are freed.
void ForgetItemsOf(TWebDavItemList* List, const TWebDavItemCollection* Items);

}  // namespace nephora::webdav::internal
