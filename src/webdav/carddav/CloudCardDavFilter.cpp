/*
 * Decides which contacts pass a CardDAV contact filter. Each condition compares the lower-cased
 * texts of one contact field with its own lower-cased value, using an equal, contains, starts-with
 * or ends-with test. Any change to a condition re-applies the filter that owns its collection. The
 * filter combines its conditions: every required one must hold, and when optional ones exist at
 * least one of them must hold or have an empty value. An item passes a condition when any contact
 * in its vCard has any text that matches.
 */
#include "webdav/carddav/CloudCardDavFilter.h"

#include <string_view>

#include "formats/CloudvCard.h"
#include "platform/objects/SysUtils.h"
#include "webdav/carddav/CloudCardDavItems.h"

namespace nephora::webdav {

// ---------------------------------------------------------------------------------------------
// TCardDavFilterItem

namespace {

/// The texts a condition compares for one contact: one for a plain field, one per entry for
/// a list field (a single empty text for an empty list, as the whole list text would be).
std::vector<std::string> FieldTexts(const TvContact& Contact, TCardDavFilterItemKind Kind) {
  // Only the list kinds fill this vector; the plain kinds return a single text straight away.
  std::vector<std::string> texts;
  switch (Kind) {
    case cdfFirstName:
      return {Contact.FirstName};
    case cdfLastName:
      return {Contact.LastName};
    case cdfMiddleName:
      return {Contact.MiddleName};
    case cdfFullName:
      return {Contact.FullName};
    case cdfNickName:
      return {Contact.NickName};
    case cdfCompany:
      return {Contact.Company};
    case cdfJobTitle:
      return {Contact.JobTitle};
    case cdfBirthday:
      // A birthday is compared as the text DateTimeToStr produces.
      return {DateTimeToStr(Contact.BirthDay)};
    case cdfprofession:
      return {Contact.Profession};
    case cdfWebSiteUrl:
      return {Contact.WebsiteURL};
    case cdfEmails:
      for (const TvEmail* email : *Contact.Emails()) texts.push_back(email->EmailAddress);
      break;
    case cdfPhoneNumbers:
      for (const TvPhone* phone : *Contact.PhoneNumbers()) texts.push_back(phone->PhoneNumber);
      break;
    case cdfCategory:
      for (int i = 0; i < Contact.Categories()->Count(); ++i)
        texts.push_back(Contact.Categories()->Strings(i));
      break;
  }
  // An empty list, or a kind not handled above, is compared as one empty text. So EqualTo "" on
  // cdfEmails matches a contact with no emails.
  if (texts.empty()) texts.emplace_back();
  return texts;
}

/// Text against Value, both already lower-cased.
bool Matches(std::string_view Text, std::string_view Value, TWebDavFilterSearchKind Kind) {
  switch (Kind) {
    case EqualTo:
      return Text == Value;
    case Contains:
      // An empty value never matches Contains. An empty value matches every text with StartsWith
      // and EndsWith.
      return !Value.empty() && Text.find(Value) != std::string_view::npos;
    case StartsWith:
      return Text.starts_with(Value);
    case EndsWith:
      return Text.ends_with(Value);
  }
  // A search kind outside the four handled above never matches.
  return false;
}

}  // namespace

void TCardDavFilterItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TCardDavFilterItem*>(Source);
  // A source that is not a condition, or the condition itself, changes nothing.
  if (src == nullptr || src == this) return;
  FRequired = src->FRequired;
  FFieldKind = src->FFieldKind;
  FValue = src->FValue;
  FSearchKind = src->FSearchKind;
  // The filter is re-applied once, after all four fields have been copied.
  ApplyOwner();
}

void TCardDavFilterItem::ApplyOwner() {
  auto* items = dynamic_cast<TCardDavFilterItemCollection*>(Collection());
  // Apply runs only for a condition that sits in a filter's collection.
  if (items != nullptr && items->Filter() != nullptr) items->Filter()->Apply();
}

void TCardDavFilterItem::SetRequired(bool Value) {
  FRequired = Value;
  ApplyOwner();
}

void TCardDavFilterItem::SetFieldKind(TCardDavFilterItemKind Value) {
  FFieldKind = Value;
  ApplyOwner();
}

void TCardDavFilterItem::SetValue(const std::string& Value) {
  FValue = Value;
  ApplyOwner();
}

void TCardDavFilterItem::SetSearchKind(TWebDavFilterSearchKind Value) {
  FSearchKind = Value;
  ApplyOwner();
}

bool TCardDavFilterItem::Check(TCardDavItem* Item) const {
  if (Item == nullptr) return false;
  // The value is lowered once per check, and each text is lowered before it is compared.
  const std::string value = LowerCase(FValue);
  // The item passes if any contact in its vCard has any matching text. A null item never passes.
  for (const TvContact* contact : *Item->vCard()->vContacts()) {
    for (const std::string& text : FieldTexts(*contact, FFieldKind))
      if (Matches(LowerCase(text), value, FSearchKind)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// TWexCardDavFilter

TCardDavFilterItemCollection::TCardDavFilterItemCollection(TWexCardDavFilter* AOwner)
    : TCollectionOf<TCardDavFilterItem>(AOwner), FFilter(AOwner) {}

TWexCardDavFilter::TWexCardDavFilter(TComponent* AOwner)
    : TCustomWebDavFilter(AOwner), FItems(std::make_unique<TCardDavFilterItemCollection>(this)) {
  // The filter counts as filtered from the moment it is built.
  FFiltered = true;
}

// The linked clients were unlinked in BeforeDestruction, before the conditions go.
TWexCardDavFilter::~TWexCardDavFilter() = default;

void TWexCardDavFilter::SetItems(const TCardDavFilterItemCollection* Value) {
  // A null source leaves the conditions as they were.
  if (Value != nullptr) FItems->Assign(Value);
}

bool TWexCardDavFilter::Check(TCardDavItem* Item) const {
  // A filter of Required conditions only passes what they all pass; with optional
  // conditions one of them must hold too (or be left empty).
  bool result = true;
  // The result starts false only when an optional condition exists. Take A required "x" and B
  // optional "y": it fails when A fails, is false when A holds and B fails, and is true when both
  // hold. Required conditions alone leave it true.
  for (const TCardDavFilterItem* condition : *FItems)
    if (!condition->Required()) result = false;
  for (const TCardDavFilterItem* condition : *FItems) {
    const bool holds = condition->Check(Item);
    if (condition->Required()) {
      if (!holds) return false;
    } else if (condition->Value().empty() || holds) {
      result = true;
    }
  }
  return result;
}

bool TWexCardDavFilter::HasFilteredItems() const {
  // A value of only whitespace does not count as a filter.
  for (const TCardDavFilterItem* condition : *FItems)
    if (!Trim(condition->Value()).empty()) return true;
  return false;
}

std::string TWexCardDavFilter::CardDavFieldToString(TCardDavFilterItemKind Kind) {
  static constexpr const char* kKeywords[] = {
      "FIRSTNAME", "LASTNAME",   "MIDDLENAME", "FN",    "NICKNAME", "COMPANY",  "JOBTITLE",
      "BIRTHDAY",  "PROFESSION", "SITEURL",    "EMAIL", "NUMBER",   "CATEGORY",
  };
  const auto index = static_cast<std::size_t>(Kind);
  // The keywords follow the enum order, so kind N gives the Nth keyword. A kind past the table
  // gives an empty string.
  return index < std::size(kKeywords) ? kKeywords[index] : std::string();
}

}  // namespace nephora::webdav
