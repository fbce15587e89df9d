#pragma once
// The namespaces and relations of the GData contacts format, shared by the entry reader and
// writers and the client.

namespace nephora::gcontacts::internal {

inline constexpr const char* kAtomNamespace = "http://www.w3.org/2005/Atom";
inline constexpr const char* kContactsNamespace = "http://schemas.google.com/contact/2008";
inline constexpr const char* kBatchNamespace = "http://schemas.google.com/gdata/batch";
inline constexpr const char* kGDataNamespace = "http://schemas.google.com/g/2005";
/// The rel of a contact's photo link.
inline constexpr const char* kPhotoRel = "http://schemas.google.com/contacts/2008/rel#photo";

}  // namespace nephora::gcontacts::internal
