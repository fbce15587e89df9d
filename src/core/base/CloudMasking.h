#pragma once
// What every error text made of a service's words passes through before it is raised or kept.

#include <cstddef>
#include <string>
#include <string_view>

namespace nephora {

/// Holds secrets (a component's key, secret and tokens; a WebDAV client's password) and masks
/// them in a text: by value in every form a reply may echo them in, then by the names that
/// carry credentials (CloudLog.h). Every error text the kit makes of a service's words, and
/// every exception that leaves a listing call (FillWhole, ReadPageWhole, PageThrough,
/// SendListingItem, CloudRpc.h), passes through the masker of the component that asked.
class TSecretMasker {
 public:
  /// Text with every secret held masked.
  std::string MaskedText(std::string_view Text) const { return MaskedHead(Text, Text.size()); }
  /// The first Keep bytes of Text (fewer: cut back to the start of a UTF-8 character) masked
  /// as MaskedText masks Text whole: what follows them is read only as far as a secret that
  /// stands across the cut needs, so the cost grows with Keep, not with Text.
  virtual std::string MaskedHead(std::string_view Text, std::size_t Keep) const = 0;

 protected:
  TSecretMasker() = default;
  TSecretMasker(const TSecretMasker&) = default;
  TSecretMasker& operator=(const TSecretMasker&) = default;
  ~TSecretMasker() = default;
};

}  // namespace nephora
