// Pieces the CalDAV and CardDAV refreshes share.

#include "webdav/protocol/CloudDavReports_p.h"

#include <string_view>

#include "core/rpc/CloudRpc.h"
#include "platform/markup/Xml.h"
#include "platform/objects/SysUtils.h"
#include "webdav/protocol/CloudDavDiscovery_p.h"
#include "webdav/protocol/CloudWebDavBase.h"
#include "webdav/protocol/CloudWebDavItems.h"
#include "webdav/protocol/CloudWebDav_p.h"

namespace nephora::webdav::internal {
namespace {

constexpr const char* kCRLF = "\r\n";

// Gives the value of one hex digit in either case, or -1 for any other character. TPathBytes uses
// the -1 to leave a malformed escape as a literal '%'.
int HexValue(char Ch) noexcept {
  if (Ch >= '0' && Ch <= '9') return Ch - '0';
  if (Ch >= 'a' && Ch <= 'f') return Ch - 'a' + 10;
  if (Ch >= 'A' && Ch <= 'F') return Ch - 'A' + 10;
  return -1;
}

// Walks a path byte by byte as members are compared: a valid "%XX" escape gives the byte it
// stands for (any other "%" stays itself), ASCII letters come lower-cased.
class TPathBytes {
 public:
  explicit TPathBytes(std::string_view Path) noexcept : FRest(Path) {}
  bool Next(unsigned char& Byte) noexcept {
    if (FRest.empty()) return false;
    auto b = static_cast<unsigned char>(FRest.front());
    std::size_t taken = 1;
    // An escape needs two more characters. A "%" with fewer than two after it, or one followed by
    // "zz", gives '%' and advances one byte, so the next characters are read on their own.
    if (b == '%' && FRest.size() >= 3) {
      const int hi = HexValue(FRest[1]), lo = HexValue(FRest[2]);
      if (hi >= 0 && lo >= 0) {
        b = static_cast<unsigned char>(hi * 16 + lo);
        taken = 3;
      }
    }
    FRest.remove_prefix(taken);
    // Lower-casing comes after decoding, so "%41", "A" and "a" all give 'a'. Only ASCII letters
    // change; bytes from 128 up stay as they are.
    Byte = (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 32) : b;
    return true;
  }

 private:
  std::string_view FRest;
};

// Where the scheme of an absolute URL ends ("://" after a scheme name at the start); npos
// for a path.
std::size_t SchemeEnd(std::string_view Href) noexcept {
  std::size_t at = 0;
  for (; at < Href.size(); ++at) {
    const char c = Href[at];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && !(at > 0 && other)) break;
  }
  return at > 0 && Href.substr(at, 3) == "://" ? at : std::string_view::npos;
}

// An absolute URL cut into its origin and its path (from the first "/", "?" or "#" after the
// host; empty when there is none). The user part is dropped; an IPv6 host keeps its brackets.
struct TOrigin {
  std::string_view Scheme, Host, Path;
  int Port = 0;  // the one named, else 443 for https and 80 for any other scheme
};

bool SplitAbsolute(std::string_view Url, TOrigin& Out) {
  const std::size_t scheme = SchemeEnd(Url);
  if (scheme == std::string_view::npos) return false;
  Out.Scheme = Url.substr(0, scheme);
  std::string_view authority = Url.substr(scheme + 3);
  const std::size_t end = authority.find_first_of("/?#");
  Out.Path = end == std::string_view::npos ? std::string_view() : authority.substr(end);
  authority = authority.substr(0, end);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  Out.Host = authority;
  Out.Port = SameText(Out.Scheme, "https") ? 443 : 80;
  const std::size_t close = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  // A colon inside an IPv6 host's brackets separates no port. For "[::1]", close is 4 and the last
  // colon is at 3, so the host stays whole with the default port. For "[::1]:8443" the colon at 5
  // lies after the bracket, and 8443 is split off.
  if (colon == std::string_view::npos || (close != std::string_view::npos && colon < close))
    return true;
  Out.Host = authority.substr(0, colon);
  const std::string_view port = authority.substr(colon + 1);
  // A bare trailing colon, as in "h:", keeps the scheme's default port.
  if (port.empty()) return true;
  int number = 0;
  for (const char c : port) {
    // A non-digit fails the split. Checking the bound before each step keeps number within int, at
    // most 65535 * 10 + 9.
    if (c < '0' || c > '9' || number > 65535) return false;
    number = number * 10 + (c - '0');
  }
  Out.Port = number;
  return true;
}

}  // namespace

THrefOrigin::THrefOrigin(const std::string& Url) {
  TOrigin origin;
  // When the URL is a bare path or the split fails, the origin stays unknown, and MemberPath then
  // takes every href as it stands.
  if (!SplitAbsolute(Url, origin)) return;
  FScheme = std::string(origin.Scheme);
  FHost = std::string(origin.Host);
  FPort = origin.Port;
  FKnown = true;
}

bool THrefOrigin::MemberPath(std::string_view Href, std::string_view& Path) const {
  Href = TrimmedView(Href);
  Path = Href;
  // With no known origin, or with a relative href, the trimmed href is the path and always counts
  // as a member.
  if (!FKnown || SchemeEnd(Href) == std::string_view::npos) return true;
  TOrigin origin;
  if (!SplitAbsolute(Href, origin)) return false;
  Path = origin.Path;
  return SameText(origin.Scheme, FScheme) && SameText(origin.Host, FHost) && origin.Port == FPort;
}

THrefOrigin FolderOrigin(const std::string& Url, const std::string& FolderHref) {
  // The origin comes from the URL that TWebDavBase::MergeUrlPath builds out of Url and FolderHref,
  // not from Url alone.
  return THrefOrigin(TWebDavBase::MergeUrlPath(Url, FolderHref));
}

std::uint64_t MemberPathHash(std::string_view Path) noexcept {
  // Hashes the bytes TPathBytes yields. Paths that SameMemberPath calls equal, such as "/Cal%20A"
  // and "/cal a", therefore hash alike, and THrefIndex's probing depends on that.
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  TPathBytes bytes(Path);
  for (unsigned char b = 0; bytes.Next(b);) {
    hash ^= b;
    hash *= 1099511628211ull;
  }
  return hash;
}

bool SameMemberPath(std::string_view A, std::string_view B) noexcept {
  if (A.size() == B.size() && SameText(A, B)) return true;  // the usual case, no escapes
  TPathBytes a(A), b(B);
  unsigned char x = 0, y = 0;
  // Compares decoded, lower-cased bytes until both paths run out; if one ends first, the paths
  // differ.
  for (;;) {
    const bool moreA = a.Next(x), moreB = b.Next(y);
    if (moreA != moreB) return false;
    if (!moreA) return true;
    if (x != y) return false;
  }
}

std::string HrefPathKey(std::string_view Href) {
  std::string_view path = TrimmedView(Href);
  if (const std::size_t scheme = SchemeEnd(path); scheme != std::string_view::npos) {
    const std::size_t slash = path.find('/', scheme + 3);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
  }
  std::string key;
  key.reserve(path.size());
  TPathBytes bytes(path);
  for (unsigned char b = 0; bytes.Next(b);) key += static_cast<char>(b);
  return key;
}

std::string SyncTokenOf(const std::string& Reply) {
  TXmlDocument doc;
  try {
    // A reply that is not well-formed XML gives no token rather than an error.
    doc.LoadFromXML(Reply);
  } catch (const EXmlParseError&) {
    return {};
  }
  // Looks only at response / propstat / prop children of the root element. It matches sync-token
  // by local name and the DAV: namespace, and the first one that is non-empty after trimming wins.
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

void ListInRounds(bool Incremental, std::string& Token, bool& TokenDropped,
                  const std::function<std::string(bool Continues)>& Send,
                  const std::function<bool(const std::string& Reply)>& Read,
                  const std::function<void()>& StartOver) {
  TPageTrail trail;  // the tokens the rounds continued from
  bool continues = false;
  for (int round = 0; round < kMaxListingRounds; ++round) {
    // The request carries Token on every round of an incremental listing, and otherwise only on
    // continuation rounds; it never carries an empty token.
    const bool carriesToken = (Incremental || continues) && !Token.empty();
    std::string reply;
    try {
      reply = Send(continues);
    } catch (const EWebDavHttpError&) {
      // The token is dropped at most once, since TokenDropped belongs to the caller. An error on a
      // request without a token, or after a drop, goes on to the caller.
      if (!carriesToken || TokenDropped) throw;
      TokenDropped = true;
      Token.clear();
      continues = false;
      // The listing starts over in full, with no token and an empty trail, and StartOver is called
      // first. The retry uses up one of the kMaxListingRounds rounds.
      trail.Restart();
      StartOver();
      continue;
    }
    // Read returning false ends the listing. True means the reply was cut short, and the next
    // round continues from Token, which must not be empty by then.
    if (!Read(reply)) return;
    if (Token.empty())
      throw EListingError("Listing reply cut short names no sync token to continue from",
                          kInvalidServerResponse);
    // AcceptNextPage receives a copy, so Token itself stays as it is.
    std::string next = Token;
    AcceptNextPage(trail, next);
    continues = true;
  }
  // Reached only when every round asked for a continuation.
  throw EListingError(
      "Listing stopped: it would read more than " + std::to_string(kMaxListingRounds) + " rounds",
      kInvalidServerResponse);
}

bool TFetchMark::DataCurrent(const TWebDavItem* Item) noexcept {
  return Item->FDataCurrent;
}

void TFetchMark::SetDataCurrent(TWebDavItem* Item, bool Value) noexcept {
  Item->FDataCurrent = Value;
}

bool IsMarkedForFetch(const TWebDavItem* Item) {
  const TWebdavItemState s = Item->ItemState();
  // Only items the server added or changed are candidates; any other state is never fetched.
  if (s != wdisUpdatedInServer && s != wdisInsertedInServer) return false;
  // The item also needs an href, content not already current, and a status other than 404.
  // "HTTP/1.1 404 Not Found" gives 404 through StatusCodeOf.
  return !Item->Referer().empty() && !TFetchMark::DataCurrent(Item) &&
         StatusCodeOf(Trim(Item->Status())) != 404;
}

bool AnyMarkedForFetch(const TWebDavItemCollection* Items) {
  for (int i = 0; i < Items->Count(); ++i)
    if (IsMarkedForFetch(Items->Items(i))) return true;
  return false;
}

bool HoldsClientChange(const TWebDavItem* Item) {
  const TWebdavItemState s = Item->ItemState();
  return s == wdisUpdatedInClient || s == wdisInsertedInClient || s == wdisDeletedInClient;
}

bool THrefIndex::PathAt(int Index, std::string_view& Path) const {
  // Returns false when the item's href is absolute on another origin or has a bad port; such items
  // stay out of the index.
  return FOrigin.MemberPath(FItems->Items(Index)->Referer(), Path);
}

void THrefIndex::Build() {
  FBuilt = true;
  std::size_t size = 16;
  while (size < static_cast<std::size_t>(FItems->Count()) * 2) size *= 2;
  FSlots.assign(size, TSlot());
  for (int i = 0; i < FItems->Count(); ++i) {
    std::string_view path;
    // Items holding client changes, or with foreign hrefs, are never indexed, so a lookup through
    // the index never returns them.
    if (HoldsClientChange(FItems->Items(i)) || !PathAt(i, path)) continue;
    const std::uint64_t hash = MemberPathHash(path);
    TSlot& slot = SlotOf(path, hash);
    // A filled slot here already holds an earlier item with an equal path.
    if (slot.Index < 0) Insert(i, hash);  // the first of equal hrefs stays
  }
}

THrefIndex::TSlot& THrefIndex::SlotOf(std::string_view Path, std::uint64_t Hash) {
  const std::size_t mask = FSlots.size() - 1;
  // Probes linearly from the hash's low bits. It stops at an empty slot or at one holding an equal
  // path. The loop ends because Insert keeps at least half the slots empty.
  for (std::size_t at = Hash & mask;; at = (at + 1) & mask) {
    TSlot& slot = FSlots[at];
    if (slot.Index < 0) return slot;
    std::string_view held;
    // The stored hash is compared first, so the held item's path is worked out only on a hash
    // match.
    if (slot.Hash == Hash && PathAt(slot.Index, held) && SameMemberPath(held, Path)) return slot;
  }
}

void THrefIndex::Insert(int Index, std::uint64_t Hash) {
  // The table grows before an insert that would make it more than half full. With 16 slots and 8
  // in use, (8 + 1) * 2 = 18 > 16, so it doubles to 32.
  if ((FUsed + 1) * 2 > FSlots.size()) Grow();
  std::string_view path;
  PathAt(Index, path);
  TSlot& slot = SlotOf(path, Hash);
  slot.Hash = Hash;
  slot.Index = Index;
  ++FUsed;
}

void THrefIndex::Grow() {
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

TWebDavItem* THrefIndex::Neighbour(std::string_view Path) {
  // Before the first find: the first item, or the last (a reply in reverse order).
  const int count = FItems->Count();
  // After a find at index 5, the guesses are 6 and then 4. With FLast at -1 they are 0 and then
  // count - 1.
  const int guesses[2] = {FLast + 1, FLast >= 0 ? FLast - 1 : count - 1};
  for (const int at : guesses) {
    if (at < 0 || at >= count) continue;
    TWebDavItem* item = FItems->Items(at);
    std::string_view held;
    // A guessed item must pass the same tests as an indexed one: no client change, the same origin
    // and an equal path.
    if (!HoldsClientChange(item) && PathAt(at, held) && SameMemberPath(held, Path)) {
      FLast = at;
      return item;
    }
  }
  return nullptr;
}

TWebDavItem* THrefIndex::Find(const std::string& Href) {
  std::string_view path;
  // An href on another origin finds nothing.
  if (!FOrigin.MemberPath(Href, path)) return nullptr;
  // Servers answer in a steady order, mostly the order of the items or its reverse: the
  // neighbours of the last item found are tried first, which spares the index and keeps
  // to memory near the last item.
  TWebDavItem* item = Neighbour(path);
  if (item == nullptr) {
    // The index is built only at the first miss of both guesses, so a reply in item order never
    // builds it.
    if (!FBuilt) Build();
    const TSlot& slot = SlotOf(path, MemberPathHash(path));
    if (slot.Index < 0) return nullptr;
    // FLast moves to the indexed hit, so the next guesses start beside it.
    FLast = slot.Index;
    item = FItems->Items(slot.Index);
  }
  // The caller changes what it finds.
  if (TDavFolderBefore* before = TDavFolderBefore::Of(FItems)) before->Noting(item);
  return item;
}

TWebDavItem* THrefIndex::FindOrAdd(const std::string& Href) {
  if (TWebDavItem* found = Find(Href)) return found;
  std::string_view path;
  // A foreign href is neither found nor added.
  if (!FOrigin.MemberPath(Href, path)) return nullptr;
  // An item added here was not held when the guard was constructed, so TDavFolderBefore does not
  // note it, and a put-back frees it.
  TWebDavItem* item = FItems->Add();
  item->SetReferer(Href);
  // The new item becomes FLast, so the next href is first tried at the position after it.
  FLast = FItems->Count() - 1;
  // An index not built yet picks the new item up when Build scans all items.
  if (FBuilt) Insert(FLast, MemberPathHash(path));
  return item;
}

TListedState BeginListed(TWebDavItem* Item) {
  TListedState before{Item->ETag(), TFetchMark::DataCurrent(Item)};
  // The mark and the status are cleared, so that what the listing writes decides them afresh.
  TFetchMark::SetDataCurrent(Item, false);
  Item->SetStatus(std::string());
  return before;
}

void EndListed(TWebDavItem* Item, const TListedState& Before) {
  if (TFetchMark::DataCurrent(Item)) return;  // the response brought the content
  // The content stays current only if it was current before and the listing brought back the same
  // non-empty ETag. A prior ETag of "a" followed by "a" keeps the mark. "b", or "a" without a
  // prior mark, leaves the content not current.
  if (Before.Current && !Before.ETag.empty() && Item->ETag() == Before.ETag)
    TFetchMark::SetDataCurrent(Item, true);
}

void ClearServerItems(TWebDavItemList* List, TWebDavItemCollection* Items) {
  // During a guarded refresh, items are taken out and kept for a put-back instead of being freed.
  // The flat list drops them only when Stand commits.
  if (TDavFolderBefore* before = TDavFolderBefore::Of(Items)) {
    before->TakeOut([](const TWebDavItem* Item) { return !HoldsClientChange(Item); });
    return;
  }
  if (List != nullptr) {
    // Entries are dropped from List before the items are deleted, so that List names no item that
    // is then freed.
    ForgetItemsIf(List, [Items](const TWebDavItem* Item) {
      return Item->Collection() == Items && !HoldsClientChange(Item);
    });
  }
  // Goes backwards so that each deletion leaves the indexes still to visit unchanged.
  for (int i = Items->Count() - 1; i >= 0; --i)
    if (!HoldsClientChange(Items->Items(i))) Items->Delete(i);
}

int StatusCodeOf(const std::string& Line) {
  const std::size_t blank = Line.find(' ');
  if (blank == std::string::npos) return 0;
  // Reads up to four characters after the first blank, so "HTTP/1.1 207 Multi-Status" gives 207.
  // No blank, or no number there, gives 0.
  return static_cast<int>(StrToInt64Def(Trim(Line.substr(blank + 1, 4)), 0));
}

bool IsTruncationMarker(const TXmlNode& Response, const std::string& CollectionHref) {
  std::string href;
  int status = 0;
  for (const TXmlNode& c : Response.ChildNodes()) {
    if (c.LocalName() == "href") href = c.Text();
    if (c.LocalName() == "status") status = StatusCodeOf(Trim(c.Text()));
  }
  // Only a 507 whose href names the collection itself counts, with case and a trailing '/'
  // ignored; a 507 for a member does not.
  return status == 507 && SameHrefPath(Trim(href), CollectionHref);
}

std::string SyncCollectionBody(const std::string& Token, const std::string& Props) {
  std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:sync-collection xmlns:D=\"DAV:\">";
  body += kCRLF;
  // An empty sync-token element asks for the whole collection, and a token is escaped as XML text.
  // Props goes in unescaped and must be well-formed XML.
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
  // Head must open the element that Element later closes. Only items marked for fetch get an href,
  // so with none marked the body holds no href.
  std::string body = Head + kCRLF;
  for (int i = 0; i < Items->Count(); ++i) {
    const TWebDavItem* item = Items->Items(i);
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
  // This fast path serves replies that list hrefs in the items' order. The item at Position
  // matches when its href is the identical text, it holds no client change, and the index's origin
  // accepts the href through Names.
  if (Position < Items->Count() && Items->Items(Position)->Referer() == Href &&
      !HoldsClientChange(Items->Items(Position)) && Index.Origin().Names(Href)) {
    // Find would note the item for a put-back, so this path has to note it itself.
    if (TDavFolderBefore* before = TDavFolderBefore::Of(Items))
      before->Noting(Items->Items(Position));
    return Items->Items(Position);
  }
  // With AddMissing, an href the folder does not hold yet gets a new item; without it, such an
  // href gives nullptr.
  return AddMissing ? Index.FindOrAdd(Href) : Index.Find(Href);
}

TDavFolderBefore::TDavFolderBefore(TWebDavItemCollection& Items, TWebDavItemList* Flat,
                                   std::string& Token)
    : FItems(Items), FFlat(Flat), FToken(Token), FTokenBefore(Token) {
  FOrder.assign(Items.begin(), Items.end());
  FHeld.reserve(FOrder.size());
  FHeld.insert(FOrder.begin(), FOrder.end());
  // The guard keeps the order and the set of items held at the start. Registering it in FBefore
  // makes Find, MultigetTarget and ClearServerItems report to it.
  FItems.FBefore = this;
}

TDavFolderBefore::~TDavFolderBefore() {
  // Without Stand, for instance after an exception, the folder and the token go back to how they
  // were at construction.
  if (!FStands) PutBack();
  FItems.FBefore = nullptr;
}

TDavFolderBefore* TDavFolderBefore::Of(const TWebDavItemCollection* Items) noexcept {
  return Items != nullptr ? Items->FBefore : nullptr;
}

void TDavFolderBefore::Noting(TWebDavItem* Item) {
  // Records only items that were there before, and only at their first change, so each record
  // holds the state before the refresh touched the item.
  if (FHeld.count(Item) == 0 || FChanged.count(Item) > 0) return;
  FChanged.emplace(
      Item, TItemBefore{Item->FItemState, Item->FStatus, Item->FContentTag, Item->FDisplayText,
                        Item->FContentType, Item->FStringData, Item->FSize, Item->FCreationDate,
                        Item->FModifiedDate, Item->FDataCurrent, Item->FLoaded});
}

void TDavFolderBefore::TakeOut(const std::function<bool(const TWebDavItem*)>& Gone) {
  // All items leave the collection, and only those Gone rejects come back, in their order.
  std::vector<std::unique_ptr<TCollectionItem>> items = FItems.TakeItems();
  std::vector<std::unique_ptr<TCollectionItem>> staying;
  staying.reserve(items.size());
  for (std::unique_ptr<TCollectionItem>& item : items) {
    if (!Gone(static_cast<const TWebDavItem*>(item.get())))
      staying.push_back(std::move(item));
    else if (FHeld.count(item.get()) > 0)
      FTakenOut.push_back(std::move(item));
    // An item the refresh added is freed with items.
  }
  FItems.RestoreItems(std::move(staying));
}

void TDavFolderBefore::Stand() {
  if (FFlat != nullptr && !FTakenOut.empty()) {
    std::unordered_set<const TWebDavItem*> gone;
    for (const std::unique_ptr<TCollectionItem>& item : FTakenOut)
      gone.insert(static_cast<const TWebDavItem*>(item.get()));
    // On commit, the flat list forgets the taken-out items before clearing FTakenOut frees them.
    ForgetItemsIf(FFlat, [&gone](const TWebDavItem* Item) { return gone.count(Item) > 0; });
  }
  FStands = true;
  FTakenOut.clear();
  // With FStands set and the records dropped, the destructor puts nothing back.
  FChanged.clear();
}

void TDavFolderBefore::PutBack() noexcept {
  // Restoring the token means a later listing starts from the token held before the failed
  // refresh.
  FToken = FTokenBefore;
  for (auto& [item, before] : FChanged) {
    try {
      // Content is restored, through RestoreContent, only where it changed.
      if (item->FStringData != before.StringData) item->RestoreContent(before.StringData);
    } catch (...) {
      // Text it read before reads again; should it not, the rest still goes back.
    }
    item->FItemState = before.State;
    item->FStatus = std::move(before.Status);
    item->FContentTag = std::move(before.ETag);
    item->FDisplayText = std::move(before.DisplayText);
    item->FContentType = std::move(before.ContentType);
    item->FSize = before.Size;
    item->FCreationDate = before.Created;
    item->FModifiedDate = before.Modified;
    item->FDataCurrent = before.DataCurrent;
    item->FLoaded = before.Loaded;
  }
  try {
    std::vector<std::unique_ptr<TCollectionItem>> now = FItems.TakeItems();
    std::unordered_map<const TCollectionItem*, std::unique_ptr<TCollectionItem>> pool;
    pool.reserve(now.size() + FTakenOut.size());
    for (std::unique_ptr<TCollectionItem>& item : now) pool.emplace(item.get(), std::move(item));
    for (std::unique_ptr<TCollectionItem>& item : FTakenOut)
      pool.emplace(item.get(), std::move(item));
    std::vector<std::unique_ptr<TCollectionItem>> back;
    back.reserve(FOrder.size());
    // The pool holds every item now in the collection and every taken-out one. The collection is
    // rebuilt in the order held at construction.
    for (TCollectionItem* item : FOrder) {
      const auto at = pool.find(item);
      if (at != pool.end()) back.push_back(std::move(at->second));
    }
    FItems.RestoreItems(std::move(back));  // what the refresh added goes with the pool
  } catch (...) {
    // A change hook that refuses, or no memory: the refresh's own error is the one to report.
  }
}

void RefreshFolderWhole(const TSecretMasker& Client, TWebDavItemCollection& Items,
                        TWebDavItemList* Flat, std::string& Token,
                        const std::function<void()>& Refresh) {
  // If Refresh throws, the guard's destructor puts the folder and Token back; Stand commits only
  // after Refresh returns.
  TDavFolderBefore before(Items, Flat, Token);
  // A reader's error (a length or date that is no number) may quote the reply.
  MaskingErrors(Client, Refresh);
  before.Stand();
}

void ForgetItemsOf(TWebDavItemList* List, const TWebDavItemCollection* Items) {
  // Drops from List every entry belonging to Items, whatever its state, unlike ClearServerItems.
  ForgetItemsIf(List, [Items](const TWebDavItem* Item) { return Item->Collection() == Items; });
}

}  // namespace nephora::webdav::internal
