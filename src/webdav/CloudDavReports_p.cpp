// Pieces the CalDAV and CardDAV refreshes share.

#include "webdav/CloudDavReports_p.h"

#include <string_view>

#include "platform/SysUtils.h"
#include "platform/Xml.h"
#include "webdav/CloudDavDiscovery_p.h"
#include "webdav/CloudWebDavItems.h"
#include "webdav/CloudWebDav_p.h"

namespace nephora::webdav::internal {
namespace {

constexpr const char* kCRLF = "\r\n";

// FNV-1a of the trimmed href with ASCII letters lower-cased: equal for hrefs that match.
std::uint64_t HrefHash(std::string_view Href) noexcept {
  // The standard 64-bit FNV offset basis and, below, the FNV prime; the hash must be equal for any
  // two hrefs SameHref accepts, or THrefIndex would miss them.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char ch : TrimmedView(Href)) {
    const auto b = static_cast<unsigned char>(ch);
    hash ^= (b >= 'A' && b <= 'Z') ? b + 32u : b;
    hash *= 1099511628211ull;
  }
  return hash;
}

bool SameHref(std::string_view A, std::string_view B) noexcept {
  return SameText(TrimmedView(A), TrimmedView(B));
}

}  // namespace

// Yields the first non-empty DAV: sync-token under any response's propstat/prop, or an empty
// string when the reply is not well-formed XML or holds none.
std::string SyncTokenOf(const std::string& Reply) {
  TXmlDocument doc;
  try {
    doc.LoadFromXML(Reply);
  } catch (const EXmlParseError&) {
    return {};
  }
  for (const TXmlNode& response : doc.DocumentElement().ChildNodes())
    for (const TXmlNode& propstat : response.ChildNodes()) {
      if (propstat.LocalName() != "propstat") continue;
      for (const TXmlNode& prop : propstat.ChildNodes()) {
        if (prop.LocalName() != "prop") continue;
        for (const TXmlNode& p : prop.ChildNodes())
          if (p.LocalName() == "sync-token" && p.NamespaceURI() == "DAV:") {
            std::string token = Trim(p.Text());
            if (!token.empty()) return token;
          }
      }
    }
  return {};
}

// The flag says the item's content already matches its listed ETag, so a multiget need not fetch
// it.
bool TFetchMark::DataCurrent(const TWebDavItem* Item) noexcept {
  return Item->FDataCurrent;
}

void TFetchMark::SetDataCurrent(TWebDavItem* Item, bool Value) noexcept {
  Item->FDataCurrent = Value;
}

// An item is fetched only when the server marked it updated or inserted, it has an href, its
// content is not current and its status is not 404.
bool IsMarkedForFetch(const TWebDavItem* Item) {
  const TWebdavItemState s = Item->ItemState();
  if (s != wdisUpdatedInServer && s != wdisInsertedInServer) return false;
  return !Item->Referer().empty() && !TFetchMark::DataCurrent(Item) &&
         StatusCodeOf(Trim(Item->Status())) != 404;
}

bool HoldsClientChange(const TWebDavItem* Item) {
  const TWebdavItemState s = Item->ItemState();
  return s == wdisUpdatedInClient || s == wdisInsertedInClient || s == wdisDeletedInClient;
}

// The table size is a power of two, at least 16 and at least twice the item count (20 items: 16,
// 32, then 64); client-change items are left out so lookups reach only server items.
void THrefIndex::Build() {
  FBuilt = true;
  std::size_t size = 16;
  while (size < static_cast<std::size_t>(FItems->Count()) * 2) size *= 2;
  FSlots.assign(size, TSlot());
  for (int i = 0; i < FItems->Count(); ++i) {
    const TWebDavItem* item = FItems->Items(i);
    if (HoldsClientChange(item)) continue;
    const std::uint64_t hash = HrefHash(item->Referer());
    TSlot& slot = SlotOf(item->Referer(), hash);
    if (slot.Index < 0) Insert(i, hash);  // the first of equal hrefs stays
  }
}

// Linear probing: returns the slot holding a matching href, or the first empty slot where it would
// go. The mask needs a power-of-two size, and the loop ends because Insert keeps the table at most
// half full.
THrefIndex::TSlot& THrefIndex::SlotOf(const std::string& Href, std::uint64_t Hash) {
  const std::size_t mask = FSlots.size() - 1;
  for (std::size_t at = Hash & mask;; at = (at + 1) & mask) {
    TSlot& slot = FSlots[at];
    if (slot.Index < 0 ||
        (slot.Hash == Hash && SameHref(FItems->Items(slot.Index)->Referer(), Href)))
      return slot;
  }
}

void THrefIndex::Insert(int Index, std::uint64_t Hash) {
  // Grows before the table would pass half full: with 8 of 16 used, (8+1)*2 = 18 > 16, so it
  // doubles to 32. The slot is looked up afterwards, since Grow reallocates FSlots and would leave
  // an earlier slot reference dangling.
  if ((FUsed + 1) * 2 > FSlots.size()) Grow();
  TSlot& slot = SlotOf(FItems->Items(Index)->Referer(), Hash);
  slot.Hash = Hash;
  slot.Index = Index;
  ++FUsed;
}

void THrefIndex::Grow() {
  // Entries are placed by their stored hash without comparing hrefs, as the old table holds each
  // href once.
  std::vector<TSlot> old = std::move(FSlots);
  FSlots.assign(old.size() * 2, TSlot());
  const std::size_t mask = FSlots.size() - 1;
  for (const TSlot& slot : old) {
    if (slot.Index < 0) continue;
    std::size_t at = slot.Hash & mask;
    while (FSlots[at].Index >= 0) at = (at + 1) & mask;
    FSlots[at] = slot;
  }
}

TWebDavItem* THrefIndex::Neighbour(const std::string& Href) {
  // Before the first find: the first item, or the last (a reply in reverse order).
  const int count = FItems->Count();
  // With FLast at -1 and 5 items the guesses are 0 and 4; after a find at 2 they are 3 and 1.
  const int guesses[2] = {FLast + 1, FLast >= 0 ? FLast - 1 : count - 1};
  for (const int at : guesses) {
    if (at < 0 || at >= count) continue;
    TWebDavItem* item = FItems->Items(at);
    if (!HoldsClientChange(item) && SameHref(item->Referer(), Href)) {
      FLast = at;
      return item;
    }
  }
  return nullptr;
}

TWebDavItem* THrefIndex::Find(const std::string& Href) {
  // Servers answer in a steady order, mostly the order of the items or its reverse: the
  // neighbours of the last item found are tried first, which spares the index and keeps
  // to memory near the last item.
  if (TWebDavItem* item = Neighbour(Href)) return item;
  // The index is built only once a neighbour guess misses, so replies in item order never pay for
  // it.
  if (!FBuilt) Build();
  const TSlot& slot = SlotOf(Href, HrefHash(Href));
  if (slot.Index < 0) return nullptr;
  FLast = slot.Index;
  return FItems->Items(slot.Index);
}

TWebDavItem* THrefIndex::FindOrAdd(const std::string& Href) {
  if (TWebDavItem* found = Find(Href)) return found;
  // The new item goes at the end; it enters the index now only when the index exists, otherwise a
  // later Build picks it up.
  TWebDavItem* item = FItems->Add();
  item->SetReferer(Href);
  FLast = FItems->Count() - 1;
  if (FBuilt) Insert(FLast, HrefHash(Href));
  return item;
}

TListedState BeginListed(TWebDavItem* Item) {
  // Saves the ETag and fetch flag, then clears flag and status, so a listing that brings no
  // content leaves the item to be fetched unless EndListed sees the ETag unchanged.
  TListedState before{Item->ETag(), TFetchMark::DataCurrent(Item)};
  TFetchMark::SetDataCurrent(Item, false);
  Item->SetStatus(std::string());
  return before;
}

void EndListed(TWebDavItem* Item, const TListedState& Before) {
  if (TFetchMark::DataCurrent(Item)) return;  // the response brought the content
  // The old flag comes back only when it was set, the old ETag was not empty and the listing
  // returned that same ETag.
  if (Before.Current && !Before.ETag.empty() && Item->ETag() == Before.ETag)
    TFetchMark::SetDataCurrent(Item, true);
}

void ClearServerItems(TWebDavItemList* List, TWebDavItemCollection* Items) {
  // The flat list lets go first so it never points at freed items; the loop runs backwards so
  // Delete does not shift indexes not yet visited.
  if (List != nullptr) {
    ForgetItemsIf(List, [Items](const TWebDavItem* Item) {
      return Item->Collection() == Items && !HoldsClientChange(Item);
    });
  }
  for (int i = Items->Count() - 1; i >= 0; --i)
    if (!HoldsClientChange(Items->Items(i))) Items->Delete(i);
}

int StatusCodeOf(const std::string& Line) {
  const std::size_t blank = Line.find(' ');
  if (blank == std::string::npos) return 0;
  // Reads up to four characters after the first blank: "HTTP/1.1 507 Insufficient Storage" gives
  // "507 ", trimmed to 507; no blank or no number gives 0.
  return static_cast<int>(StrToInt64Def(Trim(Line.substr(blank + 1, 4)), 0));
}

bool IsTruncationMarker(const TXmlNode& Response, const std::string& CollectionHref) {
  std::string href;
  int status = 0;
  for (const TXmlNode& c : Response.ChildNodes()) {
    if (c.LocalName() == "href") href = c.Text();
    if (c.LocalName() == "status") status = StatusCodeOf(Trim(c.Text()));
  }
  return status == 507 && SameHrefPath(Trim(href), CollectionHref);
}

std::string SyncCollectionBody(const std::string& Token, const std::string& Props) {
  std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:sync-collection xmlns:D=\"DAV:\">";
  body += kCRLF;
  body += Token.empty() ? std::string("<D:sync-token />")
                        : "<D:sync-token>" + XmlEscapeText(Token) + "</D:sync-token>";
  body += kCRLF;
  // RFC 6578 requires the sync level; servers that hold to it refuse a REPORT without one.
  body += "<D:sync-level>1</D:sync-level><D:prop>" + Props + "</D:prop></D:sync-collection>";
  body += kCRLF;
  return body;
}

std::string MultigetBody(const std::string& Head, const std::string& Element,
                         const TWebDavItemCollection* Items) {
  std::string body = Head + kCRLF;
  for (int i = 0; i < Items->Count(); ++i) {
    const TWebDavItem* item = Items->Items(i);
    // Items not marked for fetch are left out, so the body may hold no href at all.
    if (!IsMarkedForFetch(item)) continue;
    body += "<D:href xmlns:D=\"DAV:\">" + XmlEscapeText(item->Referer()) + "</D:href>";
    body += kCRLF;
  }
  body += "</" + Element + ">";
  body += kCRLF;
  return body;
}

TWebDavItem* MultigetTarget(TWebDavItemCollection* Items, THrefIndex& Index, int Position,
                            const std::string& Href, bool AddMissing) {
  // The fast path compares the href exactly; only on a miss does the index lookup, which ignores
  // case and surrounding blanks, run.
  if (Position < Items->Count() && Items->Items(Position)->Referer() == Href &&
      !HoldsClientChange(Items->Items(Position)))
    return Items->Items(Position);
  return AddMissing ? Index.FindOrAdd(Href) : Index.Find(Href);
}

void ForgetItemsOf(TWebDavItemList* List, const TWebDavItemCollection* Items) {
  ForgetItemsIf(List, [Items](const TWebDavItem* Item) { return Item->Collection() == Items; });
}

}  // namespace nephora::webdav::internal
