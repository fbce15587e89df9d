// XML text forms of a time zone and of a contact's e-mail, phone and address lists. The
// data sets keep these texts in memo columns and find elements by name, so names, nesting
// and value forms are part of what is stored.

#include <functional>
#include <string>
#include <string_view>

#include "formats/CloudvCal.h"
#include "formats/CloudvCard.h"
#include "platform/markup/Xml.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

// Every type other than ftHome and ftWork, ftOther included, is written as OTHER; WordToFieldType
// reads each of the three words back to its type.
const char* FieldTypeWord(TvFieldType Type) {
  switch (Type) {
    case ftHome:
      return "HOME";
    case ftWork:
      return "WORK";
    default:
      return "OTHER";
  }
}

// Reads by substring in upper case, so "home", "Home phone" and "HOME" all give ftHome; a text
// holding both words is home because HOME is tried first, and an empty or unknown text is ftOther.
TvFieldType WordToFieldType(std::string_view Text) {
  const std::string upper = UpperCase(Text);
  if (upper.find("HOME") != std::string::npos) return ftHome;
  if (upper.find("WORK") != std::string::npos) return ftWork;
  return ftOther;
}

// Flags are written "-1"/"0"; a number or True/False in any letter case reads back.
const char* FlagText(bool Value) {
  return Value ? "-1" : "0";
}
// Reads the element's text with StrToBool, the counterpart of the "-1"/"0" that FlagText writes.
bool ReadFlag(const TXmlNode& Node) {
  return StrToBool(Node.Text());
}

// Each call appends a new child, so the elements stand in the order of the calls; that order is
// what the ToXml methods fix.
void AddValue(TXmlNode& Item, const char* Name, std::string_view Value) {
  Item.AddChild(Name).SetText(Value);
}

// Calls Read for every element named ItemName under every element named ListName under the
// root, matching local names exactly. An empty text reads nothing.
void ReadItems(const std::string& Text, std::string_view ListName, std::string_view ItemName,
               const std::function<void(const TXmlNode&)>& Read) {
  if (Text.empty()) return;
  TXmlDocument doc;
  doc.LoadFromXML(Text);
  // Only direct children of the root are taken as lists, and only their direct children as items;
  // elements nested deeper, or with other names, are passed over.
  for (const TXmlNode& list : doc.DocumentElement().ChildNodes()) {
    if (list.NodeType() != ntElement || list.LocalName() != ListName) continue;
    for (const TXmlNode& item : list.ChildNodes()) {
      if (item.NodeType() == ntElement && item.LocalName() == ItemName) Read(item);
    }
  }
}

// Calls Read(name, node) for every element child of Item.
template <typename F>
void ForEachValue(const TXmlNode& Item, F&& Read) {
  // Text and other non-element children are skipped. Duplicates are each passed on, so in the
  // loaders below a later element of the same name overwrites an earlier one.
  for (const TXmlNode& value : Item.ChildNodes()) {
    if (value.NodeType() == ntElement) Read(value.LocalName(), value);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Time zone

std::string TvTimeZone::ToXml() const {
  TXmlDocument doc;
  // The root is vcardcollection with a single timezone element; each value is a child element,
  // offsets as integers and onsets in the event date-time text that LoadFromXml reads back with
  // StrToEventDateTime.
  TXmlNode zone = doc.AddChild("vcardcollection").AddChild("timezone");
  AddValue(zone, "id", ID);
  AddValue(zone, "dloffsetfrom", IntToStr(Daylight()->OffsetFrom));
  AddValue(zone, "dldtstart", DateTimeToEventStr(Daylight()->DTStart));
  AddValue(zone, "dloffsetto", IntToStr(Daylight()->OffsetTo));
  AddValue(zone, "dlname", Daylight()->Name);
  AddValue(zone, "dlurl", URL);
  AddValue(zone, "soffsetfrom", IntToStr(Standard()->OffsetFrom));
  AddValue(zone, "sdtstart", DateTimeToEventStr(Standard()->DTStart));
  AddValue(zone, "soffsetto", IntToStr(Standard()->OffsetTo));
  AddValue(zone, "sname", Standard()->Name);
  return doc.XML();
}

void TvTimeZone::LoadFromXml(const std::string& Text) {
  // Unlike the collections, nothing is cleared first: a value whose element is missing keeps what
  // the zone held, and an empty text changes nothing.
  if (Text.empty()) return;
  TXmlDocument doc;
  doc.LoadFromXML(Text);
  // Every timezone element under the root is read in turn, so with several the later ones
  // overwrite the values they share; unknown element names are ignored.
  for (const TXmlNode& zone : doc.DocumentElement().ChildNodes()) {
    if (zone.NodeType() != ntElement || zone.LocalName() != "timezone") continue;
    ForEachValue(zone, [this](const std::string& name, const TXmlNode& node) {
      const std::string text = node.Text();
      if (name == "id") {
        ID = text;
      } else if (name == "dloffsetfrom") {
        Daylight()->OffsetFrom = StrToInt(text);
      } else if (name == "dldtstart") {
        Daylight()->DTStart = StrToEventDateTime(text);
      } else if (name == "dloffsetto") {
        Daylight()->OffsetTo = StrToInt(text);
      } else if (name == "dlname") {
        Daylight()->Name = text;
      } else if (name == "dlurl") {
        URL = text;
      } else if (name == "soffsetfrom") {
        Standard()->OffsetFrom = StrToInt(text);
      } else if (name == "sdtstart") {
        Standard()->DTStart = StrToEventDateTime(text);
      } else if (name == "soffsetto") {
        Standard()->OffsetTo = StrToInt(text);
      } else if (name == "sname") {
        Standard()->Name = text;
      }
    });
  }
}

// ---------------------------------------------------------------------------------------------
// E-mail addresses

std::string TvEmailCollection::ToXml() const {
  TXmlDocument doc;
  // One email element per record in collection order, each with the address, the type word and the
  // preferred flag.
  TXmlNode list = doc.AddChild("webdavcollection").AddChild("emails");
  for (int i = 0; i < Count(); ++i) {
    const TvEmail* e = Items(i);
    TXmlNode item = list.AddChild("email");
    AddValue(item, "emailaddress", e->EmailAddress);
    AddValue(item, "emailtype", FieldTypeWord(e->EmailType));
    AddValue(item, "preferred", FlagText(e->Preferred));
  }
  return doc.XML();
}

void TvEmailCollection::LoadFromXml(const std::string& Text) {
  // Cleared first, so loading replaces the list; an empty text leaves it empty.
  Clear();
  ReadItems(Text, "emails", "email", [this](const TXmlNode& item) {
    // The record is added before its values are read, so an email element without known children
    // still gives a record with default values.
    TvEmail* e = Add();
    ForEachValue(item, [e](const std::string& name, const TXmlNode& node) {
      if (name == "emailaddress") {
        e->EmailAddress = node.Text();
      } else if (name == "emailtype") {
        e->EmailType = WordToFieldType(node.Text());
      } else if (name == "preferred") {
        e->Preferred = ReadFlag(node);
      }
    });
  });
}

// ---------------------------------------------------------------------------------------------
// Phone numbers

namespace {

// Ties a phone kind to the element name that holds its flag.
struct PhoneFlag {
  const char* Name;
  TvPhoneType Type;
};

// Element names of the phone kinds in written order; "isiPhone" and "isMain" keep their case.
constexpr PhoneFlag kPhoneFlags[] = {
    {"istext", ptText},   {"isvoice", ptVoice},   {"isfax", ptFax},
    {"iscell", ptCell},   {"isiPhone", ptiPhone}, {"isMain", ptMain},
    {"isvideo", ptVideo}, {"ispager", ptPager},   {"istextphone", ptTextPhone},
};

}  // namespace

std::string TvPhoneCollection::ToXml() const {
  TXmlDocument doc;
  TXmlNode list = doc.AddChild("webdavcollection").AddChild("phones");
  for (int i = 0; i < Count(); ++i) {
    const TvPhone* p = Items(i);
    TXmlNode item = list.AddChild("phone");
    AddValue(item, "phonenumber", p->PhoneNumber);
    AddValue(item, "preferred", FlagText(p->Preferred));
    AddValue(item, "fieldtype", FieldTypeWord(p->FieldType));
    // Every kind is written for every phone, set or not, so each phone element always carries
    // twelve children.
    for (const PhoneFlag& f : kPhoneFlags)
      AddValue(item, f.Name, FlagText(p->PhoneType.Contains(f.Type)));
  }
  return doc.XML();
}

void TvPhoneCollection::LoadFromXml(const std::string& Text) {
  Clear();
  ReadItems(Text, "phones", "phone", [this](const TXmlNode& item) {
    TvPhone* p = Add();
    // The kinds start empty so that only flags read as true set them; a kind whose element is
    // missing stays unset.
    p->PhoneType = TvPhoneTypes();
    ForEachValue(item, [p](const std::string& name, const TXmlNode& node) {
      if (name == "phonenumber") {
        p->PhoneNumber = node.Text();
      } else if (name == "preferred") {
        p->Preferred = ReadFlag(node);
      } else if (name == "fieldtype") {
        p->FieldType = WordToFieldType(node.Text());
      } else {
        // Names are compared exactly, case included: an element named isiphone matches none of the
        // entries and is ignored.
        for (const PhoneFlag& f : kPhoneFlags) {
          // A kind once read as set stays set; a false flag adds nothing.
          if (name == f.Name && ReadFlag(node)) p->PhoneType.Include(f.Type);
        }
      }
    });
  });
}

// ---------------------------------------------------------------------------------------------
// Postal addresses

std::string TvAddressCollection::ToXml() const {
  TXmlDocument doc;
  TXmlNode list = doc.AddChild("webdavcollection").AddChild("addresses");
  for (int i = 0; i < Count(); ++i) {
    const TvAddress* a = Items(i);
    TXmlNode item = list.AddChild("address");
    AddValue(item, "street", a->Street);
    AddValue(item, "country", a->Country);
    AddValue(item, "number", a->Number);
    AddValue(item, "postcode", a->PostCode);
    AddValue(item, "city", a->City);
    AddValue(item, "region", a->Region);
    AddValue(item, "addresstype", FieldTypeWord(a->AddressType));
    // The label's lines are written as one text; LoadFromXml puts that text back with SetText.
    AddValue(item, "mailinglabel", a->MailingLabel()->Text());
    AddValue(item, "preferred", FlagText(a->Preferred));
    // Written last so that every other element keeps its place; without it every edit that
    // reads this text back would erase the PO box.
    AddValue(item, "pobox", a->POBox);
  }
  return doc.XML();
}

void TvAddressCollection::LoadFromXml(const std::string& Text) {
  // Cleared first, so the loaded text replaces every address; values missing from an address
  // element keep the defaults of a new record.
  Clear();
  ReadItems(Text, "addresses", "address", [this](const TXmlNode& item) {
    TvAddress* a = Add();
    ForEachValue(item, [a](const std::string& name, const TXmlNode& node) {
      if (name == "street") {
        a->Street = node.Text();
      } else if (name == "country") {
        a->Country = node.Text();
      } else if (name == "number") {
        a->Number = node.Text();
      } else if (name == "postcode") {
        a->PostCode = node.Text();
      } else if (name == "city") {
        a->City = node.Text();
      } else if (name == "region") {
        a->Region = node.Text();
      } else if (name == "addresstype") {
        a->AddressType = WordToFieldType(node.Text());
      } else if (name == "mailinglabel") {
        a->MailingLabel()->SetText(node.Text());
      } else if (name == "preferred") {
        a->Preferred = ReadFlag(node);
      } else if (name == "pobox") {
        a->POBox = node.Text();
      }
    });
  });
}

}  // namespace nephora
