#pragma once
// The client of a personal-data service: an account holds a tree of streams (named
// containers) and time-stamped events in them. An event has a type ("class/format") and a
// content; picture and file events carry an attachment. The client reads the stream tree,
// queries events by streams, tags, time range and page, adds, updates and deletes events and
// streams, uploads an attachment with a new event and downloads attachments.
//
// Requests go to the account host "<user name>.<Domain>" with the access token, bare, as
// "Authorization"; a user name that is no host label counts as none, and then nothing is
// sent. Every reply is judged by one rule, IsPryvError.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/signin/CloudBaseWin.h"
#include "datastores/CloudQueryLimits.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Generics.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TJSONObject;
class TRpcClient;
class TStrings;
struct TRpcReply;
}  // namespace nephora

namespace nephora::pryv {

/// The domain below which each account has its host (setting's default).
inline constexpr const char* kPryvDomain = "pryv.me";
/// The developer site, App.DevURL's default.
inline constexpr const char* kPryvDevURL = "https://api.pryv.com";

/// Stream IDs or tags.
using TStringArray = std::vector<std::string>;

/// The service's rule: an error unless the status is 2xx and the body a JSON object without
/// an "error" member.
bool IsPryvError(const TRpcReply& Reply);
/// Name is a host label: 1 to 63 ASCII letters, digits and "-".
bool IsPryvHostLabel(std::string_view Name);

/// An event. Owns its Tags.
class TPryvObject : public TPersistent {
 public:
  TPryvObject();
  ~TPryvObject() override;
  std::string ClassName() const override { return "TPryvObject"; }

  std::string ID;
  std::string StreamID;
  /// The event's time (UTC); 0: none.
  TDateTime DateTime = 0;
  std::string Description;
  TStrings* Tags() const noexcept { return FTags.get(); }
  /// Copies the lines of Value.
  void SetTags(const TStrings* Value);
  TDateTime Created = 0;
  TDateTime Updated = 0;

  /// Reads the members of an event that are present.
  virtual void FromJSON(const TJSONObject* jo);

 private:
  std::unique_ptr<TStrings> FTags;
};

/// A note: type "note/txt".
class TPryvText : public TPryvObject {
 public:
  std::string ClassName() const override { return "TPryvText"; }
  std::string Content;
  void FromJSON(const TJSONObject* jo) override;
};

/// A measurement of any other type (UnitValue, "mass/kg" say); Content holds the number.
class TPryvValue : public TPryvText {
 public:
  std::string ClassName() const override { return "TPryvValue"; }
  std::string UnitValue;
  /// Content read as a number with a point; 0 when it is none.
  double AsFloat() const;
  void SetAsFloat(double Value);
  std::int64_t AsInteger() const;
  void SetAsInteger(std::int64_t Value);
};

/// A position: type "position/wgs84".
class TPryvPosition : public TPryvObject {
 public:
  std::string ClassName() const override { return "TPryvPosition"; }
  double Latitude = 0;
  double Longitude = 0;
  void FromJSON(const TJSONObject* jo) override;
};

/// A picture: type "picture/attached".
class TPryvPicture : public TPryvObject {
 public:
  std::string ClassName() const override { return "TPryvPicture"; }
  std::string FileName;
  std::string ImageURL;
  void FromJSON(const TJSONObject* jo) override;
};

/// A file: type "file/attached".
class TPryvFile : public TPryvObject {
 public:
  std::string ClassName() const override { return "TPryvFile"; }
  std::string FileName;
  std::string FileURL;
  void FromJSON(const TJSONObject* jo) override;
};

class TPryvStreams;
class TWexCustomPryv;

/// A stream of the tree. Owns its SubStreams.
class TPryvStreamItem : public TCollectionItem {
 public:
  TPryvStreamItem();
  ~TPryvStreamItem() override;
  std::string ClassName() const override { return "TPryvStreamItem"; }

  std::string ID;
  std::string ParentID;
  /// The stream's name.
  std::string Summary;
  TDateTime Created = 0;
  TDateTime Updated = 0;
  TPryvStreams* SubStreams() const noexcept { return FSubStreams.get(); }

  /// Summary, or "Item " and the index when it is empty.
  std::string GetDisplayName() const;
  /// Copies ID, ParentID, Summary, Created and Updated (not the sub-streams).
  void Assign(const TPersistent* Source) override;
  /// Reads a stream and, recursively, its "children" into SubStreams (in place of those it
  /// held); a child that is no object raises EConvertError before the stream changes. The
  /// error masks credential names; with Client, the client that read the reply, also what it
  /// holds.
  void FromJSON(const TJSONObject* jo);
  void FromJSON(const TJSONObject* jo, const TSecretMasker& Client);

 private:
  std::unique_ptr<TPryvStreams> FSubStreams;
};

/// Streams of one level of the tree.
class TPryvStreams : public TCollectionOf<TPryvStreamItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TPryvStreams"; }

  /// The stream whose ID equals ID, depth first in collection order; nullptr when none.
  TPryvStreamItem* FindStreamById(std::string_view ID) const;
};

/// The events of a query; the list owns them.
using TPryvEvents = generics::TObjectList<TPryvObject>;

/// The client. Owns Streams and Events. Main thread only; every call is synchronous. Calls
/// send nothing unless the access token and a user name that is a host label are set. An
/// event query holds at most MaxQueryRows events and MaxQueryBytes of reply (TQueryLimits).
class TWexCustomPryv : public TCloudBaseWin, public TQueryLimits {
 public:
  explicit TWexCustomPryv(TComponent* AOwner);
  ~TWexCustomPryv() override;
  std::string ClassName() const override { return "TWexCustomPryv"; }

  /// The domain of the account hosts (setting).
  std::string Domain = kPryvDomain;

  TPryvStreams* Streams() const noexcept { return FStreams.get(); }
  TPryvEvents* Events() const noexcept { return FEvents.get(); }
  /// The account's user name.
  const std::string& UserName() const noexcept { return FUserName; }
  /// "https://<user name>.<Domain>"; empty without a user name that is a host label.
  std::string AccountURL() const;

  /// True when the public profile answers a JSON object without an "error" member.
  bool TestTokens() override;
  /// Replaces Streams with the account's tree. A reply refused (EListingError), cut short
  /// (the transport error) or not a stream list ("streams", an array), or a stream that is no
  /// object (EConvertError), raises and leaves Streams as they were.
  void GetStreams();
  void GetEvents(int MaxResults, int Page, bool SortAscending);
  void GetEvents(TDateTime FromTime, TDateTime ToTime, int MaxResults, int Page,
                 bool SortAscending);
  void GetEvents(const TStringArray& AStreams, const TStringArray& ATags, int MaxResults,
                 int Page, bool SortAscending);
  /// 20 events of AStreams, newest first.
  void GetEvents(const TStringArray& AStreams);
  /// Replaces Events with the events that pass the filters: times are local, sent as whole
  /// seconds since 1970 in UTC (0: no bound); MaxResults above 0 limits the page, Page above
  /// 0 skips MaxResults times Page events. A page refused (EListingError), cut short (the
  /// transport error), not an event list ("events", an array), with an event that is no
  /// object (EConvertError) or past MaxQueryRows raises and leaves Events as they were.
  void GetEventsInt(const TStringArray& AStreams, const TStringArray& ATags, TDateTime FromTime,
                    TDateTime ToTime, int MaxResults, int Page, bool SortAscending);

  /// Creates the event; the reply's "event" is read into Event.
  bool AddEvent(TPryvObject* Event);
  /// Creates the event with the file FileName attached (multipart); pictures go as
  /// "image/jpeg", files as the MIME type of their extension.
  bool AddEvent(TPryvPicture* Event, const std::string& FileName);
  bool AddEvent(TPryvFile* Event, const std::string& FileName);
  bool UpdateEvent(TPryvObject* Event);
  bool DeleteEvent(TPryvObject* Event);
  bool AddStream(TPryvStreamItem* Stream);
  bool UpdateStream(TPryvStreamItem* Stream);
  /// Sends the DELETE twice: the service trashes a stream first and deletes it then.
  bool DeleteStream(TPryvStreamItem* Stream);
  /// Downloads the attachment of a picture or file event into TargetFile, which only a whole
  /// 2xx reply replaces; false otherwise.
  bool Download(TPryvObject* Event, const std::string& TargetFile);
  /// Streams()->FindStreamById(ID).
  TPryvStreamItem* FindStreamById(std::string_view ID) const;

  /// The body of an event (CR alone between lines); with Attachment, the description keeps
  /// its line breaks (escaped) and no content goes.
  static std::string EventBody(const TPryvObject* Event, bool Attachment = false);
  /// The body of a stream.
  static std::string StreamBody(const TPryvStreamItem* Stream);

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;
  std::string GetExtraData() const override;
  void SetExtraData(const std::string& Value) override;

  /// The token and a user name that is a host label are set.
  bool Ready() const;
  TRpcClient Rpc();

  std::string FUserName;

 private:
  TRpcReply SendJson(std::string_view Verb, const std::string& Url, std::string Body);
  bool ReadInto(const TRpcReply& Reply, const char* Member, TPryvObject* Event);
  bool ReadStream(const TRpcReply& Reply, TPryvStreamItem* Stream);
  bool AddAttached(TPryvObject* Event, const std::string& FileName,
                   const std::string& ContentType);

  std::unique_ptr<TPryvStreams> FStreams;
  std::unique_ptr<TPryvEvents> FEvents;
};

}  // namespace nephora::pryv
