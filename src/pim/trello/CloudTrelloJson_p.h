#pragma once
// Private readers of the Trello module: the conversions of the service's JSON values into
// the records' fields, shared by the reading and the changing operations.

#include <string>
#include <string_view>
#include <vector>

#include "core/base/CloudJSON.h"
#include "pim/trello/CloudTrelloRecords.h"

namespace nephora {
class TJSONArray;
class TJSONObject;
}  // namespace nephora

namespace nephora::trello::internal {

// The readers that raise name what the reply held: M, the component that read it, masks its
// secrets in those messages.

/// The value text of Name; empty when absent or the JSON null.
std::string TrelloText(const TJSONObject& O, std::string_view Name);
/// True exactly when Name holds the literal true.
bool TrelloTrue(const TJSONObject& O, std::string_view Name);
/// The integer Name holds; 0 when absent, null or not an integer.
int TrelloInt(const TJSONObject& O, std::string_view Name);
/// The number Name holds, read with "." whatever the format settings; 0 when none.
float TrelloPos(const TJSONObject& O, std::string_view Name);
/// Value becomes the local date-time of Name's ISO 8601 text when that is not empty.
void TrelloDate(const TSecretMasker& M, const TJSONObject& O, std::string_view Name,
                TDateTime& Value);
/// The object Name holds; nullptr when it is absent or null. Raises EConvertError naming the
/// member and what it holds when that is of another JSON kind.
const TJSONObject* TrelloObject(const TSecretMasker& M, const TJSONObject& O,
                                std::string_view Name);
/// The array Name holds; nullptr when it is absent or null. Raises EConvertError as
/// TrelloObject does.
const TJSONArray* TrelloArray(const TSecretMasker& M, const TJSONObject& O, std::string_view Name);
/// The objects of the array Name holds (none when it is absent or null). Raises
/// EConvertError as TrelloObject does, and before any is read for an element that is no
/// object (a null too).
std::vector<const TJSONObject*> TrelloObjects(const TSecretMasker& M, const TJSONObject& O,
                                              std::string_view Name);

/// Whether Node is there and has an identifier: one without would put a collection's
/// address where the node's belongs, so the operations send nothing for it.
template <class Node>
bool TrelloNamed(const Node* N) {
  return N != nullptr && !N->ID.empty();
}

TTrelloBoardLabelNames ReadTrelloLabelNames(const TJSONObject& O);
/// With FullName and UserName from the "member" object when WithMember and there is one.
TTrelloBoardMembership ReadTrelloMembership(const TSecretMasker& M, const TJSONObject& O,
                                            bool WithMember);
TTrelloCardAttachment ReadTrelloAttachment(const TSecretMasker& M, const TJSONObject& O);
TTrelloCardMember ReadTrelloCardMember(const TJSONObject& O);
TTrelloCardLabel ReadTrelloCardLabel(const TJSONObject& O);
/// ID, IDMemberCreator, ActionType, Date and Text (the "text" of "data").
void ReadTrelloAction(const TSecretMasker& M, const TJSONObject& O, TTrelloCardAction& Action);

}  // namespace nephora::trello::internal
