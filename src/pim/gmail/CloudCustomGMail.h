#pragma once
// The Gmail client over the Gmail REST API version 1: labels, message listings page by page,
// whole messages, sending a MIME message with attachments and labelling it. The records are
// in CloudGMailRecords.h.

#include <memory>
#include <string>
#include <vector>

#include "core/accounts/CloudGoogleWin.h"
#include "pim/gmail/CloudGMailRecords.h"

namespace nephora {
class TJSONObject;
class TRpcClient;
struct TRpcReply;
struct TRpcRequest;
struct TPagePosition;
}  // namespace nephora

namespace nephora::gmail {

/// The service's error rule: a reply is an error unless its status is 2xx and it is a JSON
/// object without an "error" member (an empty reply is thus an error).
bool IsGMailError(const TRpcReply& Reply);

using TStrArray = std::vector<std::string>;

/// Text cut at every Delimiter; empty pieces stay, so n delimiters give n + 1 pieces (an empty
/// text gives one empty piece).
TStrArray SplitToArray(std::string_view Text, char Delimiter = ',');

/// The Google API console, the developer page of the component's App.
inline constexpr const char* kGMailDevURL = "https://console.developers.google.com";

/// The Gmail client. Signs in through the Google account base (loopback listener) and sends
/// the access token as a bearer token. Owns Mails, Labels and Files and the records in them;
/// each call that fills a list says what it clears. Runs on the caller's thread.
class TWexCustomGMail : public TCloudGoogleWin {
 public:
  explicit TWexCustomGMail(TComponent* AOwner);
  ~TWexCustomGMail() override;
  std::string ClassName() const override { return "TWexCustomGMail"; }

  /// The messages of the last GetMails page and every message GetMessage read since.
  TGmailMessageList* Mails() const noexcept { return FMails.get(); }
  /// Copies Value's items in place of those held.
  void SetMails(const TGmailMessageList* Value);
  /// The labels of the last GetLabels.
  TGmailLabelList* Labels() const noexcept { return FLabels.get(); }
  /// The page token of the last page listed; empty at first and after the last page.
  std::string PageToken;
  /// The local files attached to every message sent, until the application changes the list.
  TGmailFileList* Files() const noexcept { return FFiles.get(); }

  /// True when the service lists the user's labels with the access token held.
  bool TestTokens() override;

  /// Refills Labels with the user's labels. A reply refused, cut short or without its
  /// "labels" array raises (EListingError, the transport error), and a label that is no
  /// object EConvertError; Labels then holds what it held.
  virtual void GetLabels();
  /// Refills Mails with one page of the messages under the label Labels (an identifier), at
  /// most AMaxResults, each message in full (one request for the list, one per message).
  /// With GetNextPage and a PageToken held, the page PageToken names. PageToken then takes
  /// the page's next-page token (empty after the last page). True when the page listed
  /// messages (an empty "messages" too) or names a further page; false for an empty last
  /// page, which leaves "messages" out (Mails is then empty). False as well when the page or
  /// one of its messages was refused, cut short or is not what was asked for (a page without
  /// "resultSizeEstimate", which every page carries, "messages" that is no array of
  /// objects, a message without its "id"), or when the page names a token this listing
  /// followed before ("Next page repeats an earlier one"): the failure is then in LastError
  /// and LastErrorText, and Mails and PageToken are as they were before the call. No message
  /// is passed over: one the service no longer has (404) fails the page too.
  bool GetMails(const std::string& Labels, int AMaxResults, bool GetNextPage);
  /// Sends AMessage (BuildRawUpload) with the Files attached, then puts its Labels on it
  /// (UpdateMessageLabels). True when both succeeded; AMessage.ID is the sent message's
  /// identifier once the send succeeded, also when the labelling fails. Raises the file
  /// error when an attachment cannot be read (nothing is sent then).
  virtual bool SendMessage(TGmailMessage* AMessage);
  /// SendMessage.
  virtual bool SendMail(TGmailMessage* AMessage);
  /// Puts on the message the labels whose names ALabels lists, separated by "," (one blank
  /// after a comma is allowed; names match exactly; unknown names are passed over). Reads
  /// Labels first when it is empty (false, the failure in LastError and LastErrorText, when
  /// they cannot be listed). True without a request for an empty ALabels, else when the
  /// service confirms.
  virtual bool UpdateMessageLabels(const std::string& AMessageId, const std::string& ALabels);

 protected:
  void AfterConstruction() override;
  /// The inherited steps (OnReceivedAccessToken, the tokens saved, OnConnected), then, unless
  /// a handler freed the component, GetUserInfo: Profile.Email is the sender of the mail.
  void DoReceivedAccessToken() override;

  /// The MIME message (RFC 5322 and 2045) of AMessage with the Files attached: the headers
  /// (subject, sender, recipients), a text part in base64 and one base64 part per file,
  /// framed by a boundary made for this message. Reads each file whole; raises EFOpenError
  /// when one cannot be read.
  virtual std::string BuildRawUpload(const TGmailMessage* AMessage);
  /// Reads the message Id in full into a new record of Mails and answers it; nullptr (and
  /// nothing added) when the service refuses, answers no message (no "id"), or Id is empty
  /// (nothing is sent then).
  virtual TGmailMessage* GetMessage(const std::string& Id);
  /// Reads the message AMessage.ID as above and puts the new record (or nullptr) into
  /// AMessage; nothing happens for a nullptr.
  virtual void GetMessage(TGmailMessage*& AMessage);

 private:
  /// The request layer with the bearer token; Json adds the reads' Content-Type.
  TRpcClient Rpc(bool Json);
  /// "?key=" and the application key.
  std::string KeyQuery() const;
  /// The request of the message Id in full.
  TRpcRequest MessageRequest(const std::string& Id) const;
  /// Adds a record of the message Reply holds to Mails and answers it; nullptr, and nothing
  /// added, when Reply holds no message (no "id").
  TGmailMessage* ReadMessage(const TRpcReply& Reply);

  std::unique_ptr<TGmailMessageList> FMails;
  std::unique_ptr<TGmailLabelList> FLabels;
  std::unique_ptr<TGmailFileList> FFiles;
  /// Where the listing GetMails reads stands: the next page's token and the tokens followed.
  std::unique_ptr<TPagePosition> FPosition;
};

}  // namespace nephora::gmail
