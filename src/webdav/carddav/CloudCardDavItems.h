#pragma once
// Contacts of the CardDAV client: one item per contact resource of an address book, the
// collection an address book keeps them in, and the flat list through which an application
// inserts, changes, deletes and posts them.

#include <memory>
#include <string>

#include "webdav/protocol/CloudWebDavItems.h"

namespace nephora {
class TWexvCard;
}

namespace nephora::webdav {

class TCardDavCard;
class TCardDavOptions;
class TCustomCardDav;

/// The content type of a contact resource.
inline constexpr const char* kCardDavContentType = "text/vcard; charset=utf-8";

/// One contact resource. It owns its card component (made on first use), which holds the
/// parsed vCard; a resource may hold several contacts, and whatever reads a single contact
/// reads the first one.
class TCardDavItem : public TWebDavItem {
 public:
  TCardDavItem();
  ~TCardDavItem() override;

  std::string ClassName() const override { return "TCardDavItem"; }

  /// The address book whose collection holds the item; nullptr outside one.
  TCardDavCard* Card() const;
  /// The card component, made empty when missing.
  TWexvCard* vCard() { return GetvCard(); }
  TWexvCard* GetvCard();
  /// The item takes Value over (nullptr frees the one it had).
  void SetvCard(std::unique_ptr<TWexvCard> Value);
  TCardDavOptions* Options();

  /// A contact read from the server keeps its vCard version, a new one becomes 3.0; one
  /// without an ID gets a new one. Then the content stream is replaced by the card's text.
  void SaveToStream() override;
  /// Reloads the card component from the item's text.
  void LoadFromStream() override;
  /// An empty text changes nothing; otherwise stores it and reads the card component from it.
  void SetStringData(const std::string& Value) override;
  /// The first contact's full name, else "first last", else the nickname, else "Unknown
  /// Contact"; without a contact, the display name the server sent.
  std::string GetDisplayText() override;

  /// PUT of the card component's text; the item state is not changed.
  void Update();
  void Upload();
  using TWebDavItem::Update;
  using TWebDavItem::Upload;

 protected:
  std::unique_ptr<TWebDavOptions> CreateOptions() override;
  void RestoreContent(const std::string& Text) override;

 private:
  std::unique_ptr<TWexvCard> FvCard;
};

/// The contacts of one address book (Card); owns them. The component that runs their
/// requests is the one that owns the address book.
class TCardDavItemCollection : public TWebDavItemCollection {
 public:
  TCardDavItemCollection(TWebDavItem* AParentItem, TCardDavCard* ACard, TCustomCardDav* AOwner);

  std::string ClassName() const override { return "TCardDavItemCollection"; }

  TCardDavCard* Card = nullptr;

  TCardDavItem* Add() { return static_cast<TCardDavItem*>(TWebDavItemCollection::Add()); }
  TCardDavItem* Insert(int Index) {
    return static_cast<TCardDavItem*>(TWebDavItemCollection::Insert(Index));
  }
  TCardDavItem* Items(int Index) const {
    return static_cast<TCardDavItem*>(TWebDavItemCollection::Items(Index));
  }

 protected:
  std::unique_ptr<TWebDavItem> GetItemClass() const override;
};

/// The component's flat list of the contacts of every address book (its Items); it owns none
/// of them.
class TCardDavItemList : public TWebDavItemList {
 public:
  explicit TCardDavItemList(TCustomCardDav* AOwner);

  std::string ClassName() const override { return "TCardDavItemList"; }

  TCardDavItem* Items(int Index) const {
    return static_cast<TCardDavItem*>(TWebDavItemList::Items(Index));
  }
  TCardDavItem* Insert(const std::string& Folder) {
    return static_cast<TCardDavItem*>(InternalInsert(Folder));
  }
  TCardDavItem* Update(int Index) { return static_cast<TCardDavItem*>(InternalUpdate(Index)); }

  /// A new item in the address book named Folder (the first one for an empty name); raises
  /// "Folder %s Not Exists" when there is none.
  TWebDavItem* GetNew(const std::string& Folder) override;
  /// A new contact resource with a fresh name in that address book, marked inserted in the
  /// client; the component must be active.
  TWebDavItem* InternalInsert(const std::string& Folder) override;
  /// The item at Index (-1: at the cursor), its state unchanged: the caller marks it.
  TWebDavItem* InternalUpdate(int Index) override;
  /// Sends the pending changes of every address book and rebuilds the list.
  void Post() override;

 private:
  TCustomCardDav* CardDav() const;
};

namespace internal {
/// A new lower-cased resource name or contact ID: the GUID's first three fields in decimal
/// and a random number below 50,000,000, joined by "-".
std::string NewCardDavID();
}  // namespace internal

}  // namespace nephora::webdav
