/*
 * Keeps the links between connected components and WebDAV link sources, lets a filter push its
 * state to its clients, and adds two stream helpers. TBaseConnectedComponent holds a
 * duplicate-free list of linked components and asks each linked TWebDavLinkSource to unlink it
 * before destruction. A filter reuses that list: setting Filtered calls Apply, which calls
 * ApplyFilter on each linked source.
 */
#include "webdav/protocol/CloudWebDavConnected.h"

#include <algorithm>

#include "platform/objects/SysUtils.h"

namespace nephora::webdav {

TBaseConnectedComponent::TBaseConnectedComponent(TComponent* AOwner) : TComponent(AOwner) {}

TBaseConnectedComponent::~TBaseConnectedComponent() {
  // Normally done in BeforeDestruction; this covers a component freed some other way.
  UnlinkAll();
}

void TBaseConnectedComponent::BeforeDestruction() {
  UnlinkAll();
  TComponent::BeforeDestruction();
}

void TBaseConnectedComponent::UnlinkAll() {
  // A copy: each source's setter removes it from the list while the loop runs.
  const std::vector<TComponent*> items = FConnectedItems;
  for (TComponent* item : items) {
    if (auto* source = dynamic_cast<TWebDavLinkSource*>(item)) source->UnlinkTarget(this);
  }
  // Cleared after the loop, since entries that are not link sources are never unlinked by the loop
  // and would otherwise stay.
  FConnectedItems.clear();
}

// Connecting the same component twice keeps a single entry, so one DisconnectComponents removes
// it.
void TBaseConnectedComponent::ConnectComponents(TComponent* AComponent) {
  if (std::find(FConnectedItems.begin(), FConnectedItems.end(), AComponent) ==
      FConnectedItems.end())
    FConnectedItems.push_back(AComponent);
}

void TBaseConnectedComponent::DisconnectComponents(TComponent* AComponent) {
  const auto it = std::find(FConnectedItems.begin(), FConnectedItems.end(), AComponent);
  if (it != FConnectedItems.end()) FConnectedItems.erase(it);
}

void TCustomWebDavFilter::SetFiltered(bool Value) {
  FFiltered = Value;
  Apply();
}

void TCustomWebDavFilter::Apply() {
  // A copy: a client may link or unlink filters while it applies this one.
  const std::vector<TComponent*> items = ConnectedItems();
  for (TComponent* item : items) {
    if (auto* source = dynamic_cast<TWebDavLinkSource*>(item)) source->ApplyFilter();
  }
}

std::string TCustomWebDavFilter::FilterSearchKindToString(TWebDavFilterSearchKind Value) {
  switch (Value) {
    case EqualTo:
      return "equals";
    case Contains:
      return "contains";
    case StartsWith:
      return "starts-with";
    case EndsWith:
      return "ends-with";
  }
  // Reached only for a value outside the four enumerators, and gives an empty string.
  return std::string();
}

void TWDStringStream::WriteString(const std::string& Str) {
  if (!Str.empty()) WriteBuffer(Str.data(), static_cast<std::int64_t>(Str.size()));
}

std::string TWDStringStream::DataString() const {
  return SanitizeUTF8(TStringStream::DataString());
}

std::string StreamToWideString(TStream& Stream) {
  Stream.SetPosition(0);
  // Reads from position 0 whatever the current position is, and leaves the position at the end.
  std::string bytes(static_cast<std::size_t>(Stream.Size()), '\0');
  if (!bytes.empty()) Stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  // Bytes are read as little-endian pairs. For example, 0x41 0x00 gives 'A', and a 5-byte stream
  // gives 2 units with the odd last byte dropped.
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return UTF16ToUTF8(units);
}

}  // namespace nephora::webdav
