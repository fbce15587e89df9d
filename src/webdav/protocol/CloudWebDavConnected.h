#pragma once
// Links between the components of the WebDAV family: the targets that clients link to
// (filters, synchronisers, storages) keep the list of the components that point at them, and
// the filter base. Also the UTF-8 text stream of request and reply bodies.
//
// Every link property of a source (a client's Synchronizer and Filter, a synchroniser's
// Storage) is written in three steps: the old target's DisconnectComponents(source), the
// field takes the new value, the new target's ConnectComponents(source). A target that is
// freed clears, through each source's own setter, the link of every component in a copy of
// its list; a source that is freed first leaves the lists of its targets. No platform
// free-notification is used for these links.

#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/Streams.h"

namespace nephora::webdav {

class TBaseConnectedComponent;

/// Implemented by the components that link to a TBaseConnectedComponent (the WebDAV clients,
/// the synchronisers); the target calls it while it is being freed.
class TWebDavLinkSource {
 public:
  /// Target is being freed: write nil, through the property's own setter, into every link
  /// property of this component that points at it.
  virtual void UnlinkTarget(TBaseConnectedComponent* Target) = 0;
  /// A linked filter changed: apply it to the items again. Nothing by default; the WebDAV
  /// clients override it.
  virtual void ApplyFilter() {}

 protected:
  ~TWebDavLinkSource() = default;
};

/// A component that others link to; it keeps the list of the components pointing at it (it
/// owns the list, not the components).
class TBaseConnectedComponent : public TComponent {
 public:
  explicit TBaseConnectedComponent(TComponent* AOwner);
  ~TBaseConnectedComponent() override;

  std::string ClassName() const override { return "TBaseConnectedComponent"; }

  /// The components linked to this one, in the order they linked.
  const std::vector<TComponent*>& ConnectedItems() const noexcept { return FConnectedItems; }

  /// Appends AComponent unless it is already in the list.
  void ConnectComponents(TComponent* AComponent);
  /// Removes AComponent from the list; nothing when it is not there.
  void DisconnectComponents(TComponent* AComponent);

 protected:
  /// Clears the link of every connected component (see the top of this file).
  void BeforeDestruction() override;

 private:
  void UnlinkAll();

  std::vector<TComponent*> FConnectedItems;
};

/// How a filter compares a text.
enum TWebDavFilterSearchKind { EqualTo, Contains, StartsWith, EndsWith };

/// Base of the WebDAV filters: setting Filtered (even to its current value) makes every
/// linked client apply the filter again.
class TCustomWebDavFilter : public TBaseConnectedComponent {
 public:
  explicit TCustomWebDavFilter(TComponent* AOwner) : TBaseConnectedComponent(AOwner) {}

  std::string ClassName() const override { return "TCustomWebDavFilter"; }

  bool Filtered() const noexcept { return FFiltered; }
  void SetFiltered(bool Value);

  /// Calls ApplyFilter of every linked client, in list order.
  virtual void Apply();

  /// "equals", "contains", "starts-with" or "ends-with".
  static std::string FilterSearchKindToString(TWebDavFilterSearchKind Value);

 protected:
  bool FFiltered = false;
};

/// The palette's plain filter: publishes Filtered.
class TWexWebDavFilter : public TCustomWebDavFilter {
 public:
  explicit TWexWebDavFilter(TComponent* AOwner) : TCustomWebDavFilter(AOwner) {}

  std::string ClassName() const override { return "TWexWebDavFilter"; }
};

/// A text stream of UTF-8 bytes (request and reply bodies).
class TWDStringStream : public TStringStream {
 public:
  TWDStringStream() = default;

  std::string ClassName() const override { return "TWDStringStream"; }

  /// Writes Str (UTF-8) at the current position.
  void WriteString(const std::string& Str);
  /// The whole content as text, whatever the position; invalid UTF-8 gives U+FFFD.
  std::string DataString() const;
};

/// Rewinds Stream and reads its whole content as UTF-16 text (two bytes, low byte first, a
/// unit); an odd last byte is ignored, an unpaired surrogate gives U+FFFD.
std::string StreamToWideString(TStream& Stream);

}  // namespace nephora::webdav
