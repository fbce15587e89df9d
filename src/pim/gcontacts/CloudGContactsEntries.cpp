// The Atom entries of the Google Contacts client: the contact reader, the contact and group
// writers and the module routines they use.

#include <array>
#include <string>
#include <string_view>

#include "pim/gcontacts/CloudCustomGContacts.h"
#include "pim/gcontacts/CloudGContactsEntries_p.h"
#include "platform/markup/Xml.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateUtils.h"

namespace nephora::gcontacts {

namespace {

constexpr const char* kGDataRel = "http://schemas.google.com/g/2005#";
constexpr const char* kEntryBase = "http://www.google.com/m8/feeds/contacts/default/base/";
constexpr const char* kGroupBase = "http://www.google.com/m8/feeds/groups/";

// The fragments of the GData relation and protocol URIs and the contacts' own rel values,
// indexed by their record values; empty for the custom kinds, which are labels.
constexpr std::array<const char*, 3> kFieldRels = {"work", "home", ""};
constexpr std::array<const char*, 9> kPhoneRels = {
    "mobile", "work", "home", "main", "", "home_fax", "work_fax", "work_mobile", "pager"};
constexpr std::array<const char*, 9> kIMProtocols = {"GOOGLE_TALK", "AIM", "YAHOO",  "SKYPE", "GQ",
                                                     "MSN",         "ICQ", "JABBER", ""};
constexpr std::array<const char*, 5> kWebsiteRels = {"profile", "blog", "home-page", "work", ""};
constexpr std::array<const char*, 9> kRelationRels = {
    "spouse", "child", "mother", "father", "parent", "brother", "sister", "partner", ""};

// The record value whose table entry, behind Prefix, equals Text; Fallback when none does.
template <class E, std::size_t N>
E GDataKind(const std::array<const char*, N>& Table, std::string_view Prefix, std::string_view Text,
            E Fallback) {
  for (std::size_t i = 0; i < N; ++i) {
    const std::string_view entry = Table[i];
    if (!entry.empty() && Text.size() == Prefix.size() + entry.size() &&
        Text.substr(0, Prefix.size()) == Prefix && Text.substr(Prefix.size()) == entry)
      return static_cast<E>(i);
  }
  return Fallback;
}

// The kind of a list item: its "rel" by Table (Fallback outside it), and Custom with the
// text of its "label" when it has one.
template <class E, std::size_t N>
void ReadGDataKind(const TXmlNode& Node, const std::array<const char*, N>& Table,
                   std::string_view Prefix, E Fallback, E Custom, E& Kind, std::string& Label) {
  Kind = GDataKind(Table, Prefix, Node.GetAttribute("rel"), Fallback);
  if (Node.HasAttribute("label")) {
    Kind = Custom;
    Label = Node.GetAttribute("label");
  }
}

// Appends XMLEscape's entity for C; false when XMLEscape keeps C as it is.
bool AppendXMLEntity(std::string& Out, char C) {
  switch (C) {
    case '&':
      Out += "&amp;";
      return true;
    case '<':
      Out += "&lt;";
      return true;
    case '>':
      Out += "&gt;";
      return true;
    case '%':
      Out += "&#37;";
      return true;
    default:
      return false;
  }
}

// Text for an entry: XMLEscape's table; a CR as a reference, so that CR LF reads back
// whole; in an attribute value (between apostrophes or quotes) both quotes as entities and
// TAB and LF as references, which a reader's attribute normalisation keeps. Characters XML
// 1.0 cannot hold are dropped and invalid UTF-8 becomes U+FFFD, so any record gives a
// well-formed entry.
std::string GDataEscape(std::string_view Text, bool Attribute) {
  const std::string clean = SanitizeUTF8(Text);
  std::string out;
  out.reserve(clean.size());
  std::size_t pos = 0;
  while (pos < clean.size()) {
    const std::size_t start = pos;
    const char32_t c = DecodeUTF8Char(clean, pos);
    if (!XmlAllowsChar(c)) continue;
    if (pos - start == 1) {
      const char byte = clean[start];
      if (AppendXMLEntity(out, byte)) continue;
      if (byte == '\r') {
        out += "&#13;";
        continue;
      }
      if (Attribute) {
        if (byte == '\'') {
          out += "&apos;";
          continue;
        }
        if (byte == '"') {
          out += "&quot;";
          continue;
        }
        if (byte == '\n') {
          out += "&#10;";
          continue;
        }
        if (byte == '\t') {
          out += "&#9;";
          continue;
        }
      }
    }
    out.append(clean, start, pos - start);
  }
  return out;
}

std::string GDataText(std::string_view Text) {
  return GDataEscape(Text, false);
}

std::string GDataAttr(std::string_view Text) {
  return GDataEscape(Text, true);
}

// A decimal number of exactly Length digits at At; -1 when the text holds none there.
int GDataNumber(std::string_view Text, std::size_t At, std::size_t Length) {
  if (Text.size() < At + Length) return -1;
  int value = 0;
  for (const char c : Text.substr(At, Length)) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The children of Node named Name (as written), in document order.
template <class F>
void ForEachGDataChild(const TXmlNode& Node, std::string_view Name, F Each) {
  for (const TXmlNode& child : Node.ChildNodes())
    if (child.NodeType() == ntElement && child.NodeName() == Name) Each(child);
}

// Sets Field to the text of Node's child Name when there is one.
void ReadGDataChild(const TXmlNode& Node, std::string_view Name, std::string& Field) {
  const TXmlNode child = Node.ChildNode(Name);
  if (!child.IsNull()) Field = child.Text();
}

// "primary='true'" for the first item of a list whose Primary is set, "" for the others.
template <class List, class Item>
std::string PrimaryMark(const List& Items, const Item* Which) {
  for (const Item* i : Items)
    if (i->Primary) return i == Which ? "primary='true'" : "";
  return "";
}

// The rel attribute of a GData relation, or the label of a custom kind.
std::string GDataRelAttr(const char* Fragment, const std::string& Label) {
  if (*Fragment == '\0') return "label='" + GDataAttr(Label) + "'";
  return std::string("rel='") + kGDataRel + Fragment + "'";
}

// The contacts' own rel values (websites, relations), or the label of a custom kind.
std::string ContactRelAttr(const char* Value, const std::string& Label) {
  if (*Value == '\0') return "label='" + GDataAttr(Label) + "'";
  return std::string("rel='") + Value + "'";
}

std::string TwoDigits(int Value) {
  return (Value < 10 ? "0" : "") + IntToStr(Value);
}

std::string EntryHead(std::string_view ContactsNamespace) {
  return std::string("<?xml version='1.0' encoding='UTF-8'?><entry xmlns='") +
         internal::kAtomNamespace + "' xmlns:gContact='" + std::string(ContactsNamespace) +
         "' xmlns:batch='" + internal::kBatchNamespace + "' xmlns:gd='" +
         internal::kGDataNamespace + "'>";
}

}  // namespace

std::string XMLEscape(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (const char c : Text)
    if (!AppendXMLEntity(out, c)) out += c;
  return out;
}

TDate GDataDateToDate(std::string_view Text) {
  const int year = GDataNumber(Text, 0, 4);
  const int month = GDataNumber(Text, 5, 2);
  const int day = GDataNumber(Text, 8, 2);
  TDateTime value = 0;
  // A text that names no day (31 April) reads as no date, as one out of bounds does.
  if (year <= 0 || month < 1 || month > 12 || day < 1 || day > 31 ||
      !TryEncodeDate(year, month, day, value))
    return 0;
  return value;
}

std::string IDFromURL(std::string_view Text) {
  const std::size_t slash = Text.rfind('/');
  return std::string(slash == std::string_view::npos ? Text : Text.substr(slash + 1));
}

// --- Reader -----------------------------------------------------------------------------------

void TWexCustomGContacts::ParseContact(TGContact* Contact, const TXmlNode& Entry) {
  const std::string rel = kGDataRel;
  if (const TXmlNode id = Entry.ChildNode("id"); !id.IsNull()) Contact->ID = IDFromURL(id.Text());
  if (const std::string updated = Entry.ChildNode("updated").Text(); !updated.empty())
    Contact->FUpdated = GDataDateToDate(updated);
  ReadGDataChild(Entry, "title", Contact->Title);
  if (const TXmlNode name = Entry.ChildNode("gd:name"); !name.IsNull()) {
    ReadGDataChild(name, "gd:fullName", Contact->FullName);
    ReadGDataChild(name, "gd:givenName", Contact->FirstName);
    ReadGDataChild(name, "gd:additionalName", Contact->MiddleName);
    ReadGDataChild(name, "gd:familyName", Contact->LastName);
    ReadGDataChild(name, "gd:namePrefix", Contact->NamePrefix);
    ReadGDataChild(name, "gd:nameSuffix", Contact->NameSuffix);
  }
  ReadGDataChild(Entry, "content", Contact->Notes);
  if (const TXmlNode org = Entry.ChildNode("gd:organization"); !org.IsNull()) {
    ReadGDataChild(org, "gd:orgName", Contact->Company);
    ReadGDataChild(org, "gd:orgTitle", Contact->JobTitle);
  }
  if (const TXmlNode birthday = Entry.ChildNode("gContact:birthday");
      !birthday.IsNull() && birthday.HasAttribute("when")) {
    // A birthday without a year ("--05-17") is held in the year 1800.
    const std::string when = birthday.GetAttribute("when");
    Contact->BirthDay = GDataDateToDate(when.size() == 10 ? when : "1800" + when.substr(1));
  }
  ReadGDataChild(Entry, "gContact:nickname", Contact->Nickname);
  ForEachGDataChild(Entry, "gContact:website", [&](const TXmlNode& node) {
    TGWebsite* site = Contact->Websites()->Add();
    site->URL = node.GetAttribute("href");
    ReadGDataKind(node, kWebsiteRels, "", wtProfile, wtCustom, site->WebsiteType, site->CustomType);
  });
  ForEachGDataChild(Entry, "gd:email", [&](const TXmlNode& node) {
    TGEmail* email = Contact->Emails()->Add();
    email->Address = node.GetAttribute("address");
    ReadGDataKind(node, kFieldRels, rel, ftWork, ftCustom, email->EmailType, email->CustomType);
    email->Primary = node.GetAttribute("primary") == "true";
  });
  ForEachGDataChild(Entry, "gd:phoneNumber", [&](const TXmlNode& node) {
    TGPhoneNumber* phone = Contact->PhoneNumbers()->Add();
    phone->Number = node.Text();
    ReadGDataKind(node, kPhoneRels, rel, ptMobile, ptCustom, phone->PhoneType, phone->CustomType);
    phone->Primary = node.GetAttribute("primary") == "true";
  });
  ForEachGDataChild(Entry, "gd:structuredPostalAddress", [&](const TXmlNode& node) {
    TGPostalAddress* address = Contact->PostalAddresses()->Add();
    ReadGDataKind(node, kFieldRels, rel, ftWork, ftCustom, address->AddressType,
                  address->CustomType);
    ReadGDataChild(node, "gd:formattedAddress", address->Address);
    ReadGDataChild(node, "gd:street", address->Street);
    ReadGDataChild(node, "gd:city", address->City);
    ReadGDataChild(node, "gd:postcode", address->PostCode);
    ReadGDataChild(node, "gd:country", address->Country);
    ReadGDataChild(node, "gd:region", address->Region);
    ReadGDataChild(node, "gd:neighborhood", address->Neighborhood);
    ReadGDataChild(node, "gd:pobox", address->POBox);
    address->Primary = node.GetAttribute("primary") == "true";
  });
  ForEachGDataChild(Entry, "gContact:userDefinedField", [&](const TXmlNode& node) {
    TGCustomData* field = Contact->CustomItems()->Add();
    field->Key = node.GetAttribute("key");
    field->Value = node.GetAttribute("value");
  });
  ForEachGDataChild(Entry, "gContact:relation", [&](const TXmlNode& node) {
    TGRelation* relation = Contact->Relations()->Add();
    relation->Value = node.Text();
    ReadGDataKind(node, kRelationRels, "", grSpouse, grCustom, relation->Relation,
                  relation->CustomRelation);
  });
  ForEachGDataChild(Entry, "gContact:groupMembershipInfo", [&](const TXmlNode& node) {
    Contact->Groups()->Add()->ID = IDFromURL(node.GetAttribute("href"));
  });
  ForEachGDataChild(Entry, "gd:im", [&](const TXmlNode& node) {
    TGInstantMessenger* im = Contact->InstantMessengers()->Add();
    if (node.HasAttribute("protocol")) {
      const std::string protocol = node.GetAttribute("protocol");
      im->InstantMessengerType = GDataKind(kIMProtocols, rel, protocol, itCustom);
      if (im->InstantMessengerType == itCustom) im->CustomType = protocol;
    }
    im->ID = node.GetAttribute("address");
  });
  // The service marks an existing photo with an entity tag on its link.
  ForEachGDataChild(Entry, "link", [&](const TXmlNode& node) {
    if (node.GetAttribute("rel") == internal::kPhotoRel && node.HasAttribute("gd:etag"))
      Contact->FImageURL = node.GetAttribute("href");
  });
}

// --- Writers ----------------------------------------------------------------------------------

std::string TWexCustomGContacts::GetContactData(const TGContact* Contact) {
  const TGContact& c = *Contact;
  std::string out = EntryHead(internal::kContactsNamespace);
  out += "<id>" + std::string(kEntryBase) + GDataText(c.ID) + "</id>";
  if (!c.Notes.empty()) out += "<content>" + GDataText(c.Notes) + "</content>";
  if (!c.FullName.empty() || !c.NamePrefix.empty() || !c.FirstName.empty() ||
      !c.MiddleName.empty() || !c.LastName.empty() || !c.NameSuffix.empty()) {
    out += "<gd:name>\r\n";
    const auto part = [&out](const char* Tag, const std::string& Value) {
      if (!Value.empty())
        out += std::string("<") + Tag + ">" + GDataText(Value) + "</" + Tag + ">\r\n";
    };
    part("gd:namePrefix", c.NamePrefix);
    part("gd:givenName", c.FirstName);
    part("gd:additionalName", c.MiddleName);
    part("gd:familyName", c.LastName);
    part("gd:nameSuffix", c.NameSuffix);
    out += "</gd:name>\r\n";
  }
  if (!c.Nickname.empty())
    out += "<gContact:nickname>" + GDataText(c.Nickname) + "</gContact:nickname>\r\n";
  if (c.BirthDay != 0) {
    int year = 0, month = 0, day = 0;
    DecodeDate(c.BirthDay, year, month, day);
    // The year 1800 marks a birthday without a year, which the service writes "--MM-DD".
    std::string when = year == 1800 ? "-" : IntToStr(year);
    while (year != 1800 && when.size() < 4) when.insert(when.begin(), '0');
    out += "<gContact:birthday when='" + when + "-" + TwoDigits(month) + "-" + TwoDigits(day) +
           "'/>\r\n";
  }
  if (!c.Company.empty() || !c.JobTitle.empty()) {
    out += std::string("<gd:organization rel='") + kGDataRel + "other'>";
    if (!c.Company.empty()) out += "<gd:orgName>" + GDataText(c.Company) + "</gd:orgName>";
    if (!c.JobTitle.empty()) out += "<gd:orgTitle>" + GDataText(c.JobTitle) + "</gd:orgTitle>";
    out += "</gd:organization>";
  }
  for (const TGEmail* e : *c.Emails())
    out += "<gd:email " + GDataRelAttr(kFieldRels[e->EmailType], e->CustomType) + " address='" +
           GDataAttr(e->Address) + "' " + PrimaryMark(*c.Emails(), e) + "/>\r\n";
  for (const TGInstantMessenger* im : *c.InstantMessengers()) {
    const char* protocol = kIMProtocols[im->InstantMessengerType];
    out += "<gd:im address='" + GDataAttr(im->ID) + "' protocol='" +
           (*protocol == '\0' ? GDataAttr(im->CustomType) : std::string(kGDataRel) + protocol) +
           "' rel='" + kGDataRel + "other'/>\r\n";
  }
  for (const TGPhoneNumber* p : *c.PhoneNumbers())
    out += "<gd:phoneNumber " + GDataRelAttr(kPhoneRels[p->PhoneType], p->CustomType) + " " +
           PrimaryMark(*c.PhoneNumbers(), p) + ">" + GDataText(p->Number) + "</gd:phoneNumber>\r\n";
  for (const TGPostalAddress* a : *c.PostalAddresses()) {
    out += "<gd:structuredPostalAddress " +
           GDataRelAttr(kFieldRels[a->AddressType], a->CustomType) + " " +
           PrimaryMark(*c.PostalAddresses(), a) + ">\r\n";
    const auto part = [&out](const char* Tag, const std::string& Value) {
      if (!Value.empty())
        out += std::string("<") + Tag + ">" + GDataText(Value) + "</" + Tag + ">\r\n";
    };
    part("gd:street", a->Street);
    part("gd:neighborhood", a->Neighborhood);
    part("gd:pobox", a->POBox);
    part("gd:postcode", a->PostCode);
    part("gd:city", a->City);
    part("gd:region", a->Region);
    part("gd:country", a->Country);
    out += "</gd:structuredPostalAddress>\r\n";
  }
  for (const TGRelation* r : *c.Relations())
    out += "<gContact:relation " + ContactRelAttr(kRelationRels[r->Relation], r->CustomRelation) +
           ">" + GDataText(r->Value) + "</gContact:relation>\r\n";
  for (const TGCustomData* f : *c.CustomItems())
    out += "<gContact:userDefinedField key='" + GDataAttr(f->Key) + "' value='" +
           GDataAttr(f->Value) + "'/>\r\n";
  for (const TGWebsite* w : *c.Websites())
    out += "<gContact:website href='" + GDataAttr(w->URL) + "' " +
           ContactRelAttr(kWebsiteRels[w->WebsiteType], w->CustomType) + "/>\r\n";
  if (!c.OwnerName.empty())
    for (const TGContactGroup* g : *c.Groups())
      out += "<gContact:groupMembershipInfo href='" + std::string(kGroupBase) +
             GDataAttr(c.OwnerName) + "/base/" + GDataAttr(g->ID) + "'/>\r\n";
  out += "</entry>";
  return out;
}

std::string TWexCustomGContacts::GetGroupData(const TGGroup* Group) {
  return EntryHead(std::string(internal::kContactsNamespace) + "#group") + "<category scheme=\"" +
         kGDataRel + "kind\" term=\"" + internal::kContactsNamespace + "#group\"/>\r\n" +
         "<title type=\"text\">" + GDataText(Group->Summary) + "</title>\r\n</entry>";
}

}  // namespace nephora::gcontacts
