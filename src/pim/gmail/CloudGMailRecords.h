#pragma once
// The records of the Gmail client: a mail message (read from the service or put together for
// sending), the user's labels, and the local files attached to the messages sent, with the
// collections that hold them.

#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Classes.h"

namespace nephora {
class TStrings;
class TStringList;
}  // namespace nephora

namespace nephora::gmail {

/// Whether a message's text is plain or HTML; mtOther is sent as plain text.
enum TGmailMessageType { mtPlainText, mtHTML, mtOther };

/// One header line of a message read from the service.
struct TGmailHeader {
  std::string Name;
  std::string Value;
};

/// One label of the user's mailbox.
class TGmailLabel : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGmailLabel"; }

  /// The service's identifier ("id").
  std::string ID;
  /// The display name ("name").
  std::string Name;
  /// The type as the service gives it ("type").
  std::string LabelType;

  /// From another TGmailLabel copies ID, Name and LabelType; other sources are ignored.
  void Assign(const TPersistent* Source) override;
};

/// A local file to attach to the messages sent.
class TGmailFile : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGmailFile"; }

  /// The file's path.
  std::string FileName;

  /// From another TGmailFile copies FileName; other sources are ignored.
  void Assign(const TPersistent* Source) override;
};

/// A mail message: one read by the component, or one the application fills to send. Owns its
/// four address and label lists (the setters copy into them) and its headers.
class TGmailMessage : public TCollectionItem {
 public:
  TGmailMessage();
  ~TGmailMessage() override;
  std::string ClassName() const override { return "TGmailMessage"; }

  /// The service's identifier; also set by sending.
  std::string ID;
  /// Blind-copy addresses, one per entry (sending only).
  TStrings* BCCRecipients() const noexcept;
  void SetBCCRecipients(const TStrings* Value);
  /// The plain text of a read message; the text to send, plain or HTML as MessageType says.
  std::string Body;
  /// The HTML text of a read message (never sent).
  std::string HTMLBody;
  /// The "date" header of a read message.
  std::string Date;
  /// Copy addresses, one per entry (sending only).
  TStrings* CCRecipients() const noexcept;
  void SetCCRecipients(const TStrings* Value);
  /// Free for the application.
  std::string FileName;
  /// The "from" header of a read message.
  std::string From;
  /// Every header of a read message, in the service's order.
  std::vector<TGmailHeader> Headers;
  /// Label names put on the message after it has been sent.
  TStrings* Labels() const noexcept;
  void SetLabels(const TStrings* Value);
  TGmailMessageType MessageType = mtPlainText;
  /// The service's short extract of a read message.
  std::string Snippet;
  std::string Subject;
  /// Recipient addresses, one per entry ("Name <address>" or the address alone); for a read
  /// message the addresses of its "to" header.
  TStrings* ToRecipients() const noexcept;
  void SetToRecipients(const TStrings* Value);

  /// From another TGmailMessage copies ID, the three address lists, Body, HTMLBody,
  /// FileName, MessageType, Snippet, Subject, and Headers in place of those held; not Date,
  /// From or Labels. Other sources are ignored.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TStringList> FToRecipients;
  std::unique_ptr<TStringList> FCCRecipients;
  std::unique_ptr<TStringList> FBCCRecipients;
  std::unique_ptr<TStringList> FLabels;
};

/// The component's messages. The owner is the Gmail component that made the list.
class TGmailMessageList : public TCollectionOf<TGmailMessage> {
 public:
  explicit TGmailMessageList(TComponent* AOwner = nullptr) : TCollectionOf(AOwner) {}
  std::string ClassName() const override { return "TGmailMessageList"; }
  /// Copies Value into the message at Index, which stays the same object.
  void SetItems(int Index, const TGmailMessage* Value) { SetItem(Index, Value); }
};

/// The component's labels.
class TGmailLabelList : public TCollectionOf<TGmailLabel> {
 public:
  explicit TGmailLabelList(TComponent* AOwner = nullptr) : TCollectionOf(AOwner) {}
  std::string ClassName() const override { return "TGmailLabelList"; }
  void SetItems(int Index, const TGmailLabel* Value) { SetItem(Index, Value); }
  /// The first label of this list whose Name equals Name exactly (letter case counts);
  /// nullptr when none.
  TGmailLabel* GetItem(const std::string& Name) const;
};

/// The files attached to every message the component sends.
class TGmailFileList : public TCollectionOf<TGmailFile> {
 public:
  explicit TGmailFileList(TComponent* AOwner = nullptr) : TCollectionOf(AOwner) {}
  std::string ClassName() const override { return "TGmailFileList"; }
  void SetItems(int Index, const TGmailFile* Value) { SetItem(Index, Value); }
};

}  // namespace nephora::gmail
