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

namespace {

std::string FoldHref(const std::string& Href) {
  return LowerCase(Trim(Href));
}

}  // namespace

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

bool TFetchMark::DataCurrent(const TWebDavItem* Item) noexcept {
  return Item->FDataCurrent;
}

void TFetchMark::SetDataCurrent(TWebDavItem* Item, bool Value) noexcept {
  Item->FDataCurrent = Value;
}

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

void THrefIndex::Build() {
  FBuilt = true;
  FByHref.reserve(static_cast<std::size_t>(FItems->Count()));
  for (int i = 0; i < FItems->Count(); ++i) {
    TWebDavItem* item = FItems->Items(i);
    if (!HoldsClientChange(item)) FByHref.emplace(FoldHref(item->Referer()), item);
  }
}

TWebDavItem* THrefIndex::Find(const std::string& Href) {
  if (!FBuilt) Build();
  const auto it = FByHref.find(FoldHref(Href));
  return it == FByHref.end() ? nullptr : it->second;
}

TWebDavItem* THrefIndex::FindOrAdd(const std::string& Href) {
  if (TWebDavItem* found = Find(Href)) return found;
  TWebDavItem* item = FItems->Add();
  item->SetReferer(Href);
  FByHref.emplace(FoldHref(Href), item);
  return item;
}

TListedState BeginListed(TWebDavItem* Item) {
  TListedState before{Item->ETag(), TFetchMark::DataCurrent(Item)};
  TFetchMark::SetDataCurrent(Item, false);
  Item->SetStatus(std::string());
  return before;
}

void EndListed(TWebDavItem* Item, const TListedState& Before) {
  if (TFetchMark::DataCurrent(Item)) return;  // the response brought the content
  if (Before.Current && !Before.ETag.empty() && Item->ETag() == Before.ETag)
    TFetchMark::SetDataCurrent(Item, true);
}

void ClearServerItems(TWebDavItemList* List, TWebDavItemCollection* Items) {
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
  if (Position < Items->Count() && Items->Items(Position)->Referer() == Href &&
      !HoldsClientChange(Items->Items(Position)))
    return Items->Items(Position);
  return AddMissing ? Index.FindOrAdd(Href) : Index.Find(Href);
}

void ForgetItemsOf(TWebDavItemList* List, const TWebDavItemCollection* Items) {
  ForgetItemsIf(List, [Items](const TWebDavItem* Item) { return Item->Collection() == Items; });
}

}  // namespace nephora::webdav::internal
