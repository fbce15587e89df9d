// Pieces the CalDAV and CardDAV refreshes share.

#include "webdav/CloudDavReports_p.h"

#include "platform/SysUtils.h"
#include "platform/Xml.h"
#include "webdav/CloudDavDiscovery_p.h"
#include "webdav/CloudWebDavItems.h"

namespace nephora::webdav::internal {
namespace {
constexpr const char* kCRLF = "\r\n";
}

bool IsMarkedForFetch(const TWebDavItem* Item) {
  const TWebdavItemState s = Item->ItemState();
  return s == wdisUpdatedInServer || s == wdisInsertedInServer || s == wdisDeletedInServer;
}

bool HoldsClientChange(const TWebDavItem* Item) {
  const TWebdavItemState s = Item->ItemState();
  return s == wdisUpdatedInClient || s == wdisInsertedInClient || s == wdisDeletedInClient;
}

TWebDavItem* FindServerItem(const TWebDavItemCollection* Items, const std::string& Href) {
  const std::string key = LowerCase(Trim(Href));
  for (int i = 0; i < Items->Count(); ++i) {
    TWebDavItem* item = Items->Items(i);
    if (!HoldsClientChange(item) && LowerCase(Trim(item->Referer())) == key) return item;
  }
  return nullptr;
}

TWebDavItem* ServerItemByReferer(TWebDavItemCollection* Items, const std::string& Href) {
  if (TWebDavItem* found = FindServerItem(Items, Href)) return found;
  TWebDavItem* item = Items->Add();
  item->SetReferer(Href);
  return item;
}

void ClearServerItems(TWebDavItemList* List, TWebDavItemCollection* Items) {
  for (int i = Items->Count() - 1; i >= 0; --i) {
    TWebDavItem* item = Items->Items(i);
    if (HoldsClientChange(item)) continue;
    if (List != nullptr) List->Remove(item);
    Items->Delete(i);
  }
}

int StatusCodeOf(const std::string& Line) {
  const std::size_t blank = Line.find(' ');
  if (blank == std::string::npos) return 0;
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
    if (item->Referer().empty() || !IsMarkedForFetch(item)) continue;
    body += "<D:href xmlns:D=\"DAV:\">" + XmlEscapeText(item->Referer()) + "</D:href>";
    body += kCRLF;
  }
  body += "</" + Element + ">";
  body += kCRLF;
  return body;
}

TWebDavItem* MultigetTarget(TWebDavItemCollection* Items, int Index, const std::string& Href,
                            bool AddMissing) {
  if (Index < Items->Count() && Items->Items(Index)->Referer() == Href &&
      !HoldsClientChange(Items->Items(Index)))
    return Items->Items(Index);
  return AddMissing ? ServerItemByReferer(Items, Href) : FindServerItem(Items, Href);
}

void ForgetItemsOf(TWebDavItemList* List, const TWebDavItemCollection* Items) {
  for (int i = List->Count() - 1; i >= 0; --i)
    if (List->TListOf<TWebDavItem>::Items(i)->Collection() == Items)
      List->TListOf<TWebDavItem>::Delete(i);
}

}  // namespace nephora::webdav::internal
