// The collection-field data set over a WebDAV data set: rows per kind from the master's
// current record, the rebuild rules, the write-back as XML and the failure cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "formats/CloudvCal.h"
#include "formats/CloudvCalRecords.h"
#include "formats/CloudvCard.h"
#include "formats/CloudvCardRecords.h"
#include "platform/markup/Xml.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Files.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/dataset/CloudWebDavCollectionFieldDataSet.h"
#include "webdav/dataset/CloudWebDavDataSet.h"
#include "webdav/storage/CloudWebDavStorage.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"

namespace nephora::webdav {
namespace {

std::string CollectionFieldFixture(const std::string& Name) {
  return ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/webdav-collection-field/" + Name);
}

// Shows the protected state the tests check.
class ProbedFieldDataSet : public TWexWebDavCollectionFieldDataSet {
 public:
  using TWexWebDavCollectionFieldDataSet::TWexWebDavCollectionFieldDataSet;
  bool Changed() const { return FChanged; }
  const std::string& LastXml() const { return FXml; }
  bool Loading() const { return FLoading; }
};

// Counts the data events that reach the data set's controls, and the states seen.
class FieldDataSetEventLink : public TDataLink {
 public:
  int Events = 0;
  std::vector<TDataSetState> States;

 protected:
  void DataEvent(TDataEvent Event, const TDataEventInfo& Info) override {
    ++Events;
    if (DataSet() != nullptr) States.push_back(DataSet()->State());
    TDataLink::DataEvent(Event, Info);
  }
};

// Every row of the data set as "name=value" of its visible fields that hold text, in field
// order; the cursor ends on the first row.
std::vector<std::string> VisibleRows(TDataSet& DataSet) {
  std::vector<std::string> rows;
  for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
    std::string row;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
      const TField* field = DataSet.Fields()->Fields(i);
      if (!field->Visible() || field->AsString().empty()) continue;
      if (!row.empty()) row += '|';
      row += field->FieldName() + '=' + field->AsString();
    }
    rows.push_back(row);
  }
  DataSet.First();
  return rows;
}

struct CollectionRowEdit;

// A storage with one account: an address book with Erin (two phones, two e-mail addresses,
// two postal addresses) and Frank, and a calendar with an event in New York time and a
// calendar object without an event. The master data set shows it.
class CollectionFieldTest : public ::testing::Test {
 protected:
  CollectionFieldTest() {
    TWebDavSyncStorageTarget* target = FStorage->StorageTargets()->Add();
    target->SupportedComponents = TWDComponentTypes{wdctCalDav, wdctCardDav};
    auto card = MakeComponent<TWexCardDav>();
    card->SetUsername("erin");
    card->SetPrincipalPath("/principals/erin/");
    TCardDavCard* book = card->Cards()->Add();
    book->Referer = "/card/erin/book/";
    book->SetAddressBook(true);
    FStorage->SaveCardDav(card.get());
    auto cal = MakeComponent<TWexCalDav>();
    cal->SetUsername("erin");
    cal->SetPrincipalPath("/principals/erin/");
    TCalDavCalendar* calendar = cal->Calendars()->Add();
    calendar->Referer = calendar->DisplayText = "/cal/erin/main/";
    FStorage->SaveCalDav(cal.get());
    for (const char* name : {"erin.vcf", "frank.vcf", "standup.ics", "noevent.ics"}) {
      TWebDavDataSetItem item;
      const bool isCard = std::string(name).ends_with(".vcf");
      item.ComponentType = isCard ? wdctCardDav : wdctCalDav;
      item.Data = CollectionFieldFixture(name);
      item.Referer = (isCard ? "/card/erin/book/" : "/cal/erin/main/") + std::string(name);
      item.SetWDContentType(isCard ? ctvCard : ctvCalendar);
      FStorage->InsertItem(isCard ? "CARDDAV;/card/erin/book/" : "CALDAV;/cal/erin/main/", "erin",
                           &item);
    }
    FMaster->SetStorage(FStorage.get());
  }

  // Opens the master on the contacts (or the events), first record current.
  void OpenMaster(TWDComponentType Kind) {
    FMaster->SetQueryComponent(Kind);
    FMaster->Open();
    ASSERT_EQ(FMaster->RecordCount(), 2);
  }
  std::string MasterColumn(const char* Name) const {
    return FMaster->FieldByName(Name)->AsString();
  }
  std::unique_ptr<ProbedFieldDataSet> EditRow(const CollectionRowEdit& Edit);
  // A detail of the kind over the master.
  std::unique_ptr<ProbedFieldDataSet> Detail(TWDDataSetCollectionField Kind) {
    auto detail = MakeComponent<ProbedFieldDataSet>();
    detail->SetCollectionField(Kind);
    detail->SetWebDavDataSet(FMaster.get());
    return detail;
  }

  std::unique_ptr<TWexWebDavStorage> FStorage = MakeComponent<TWexWebDavStorage>();
  std::unique_ptr<TWexWebDavDataSet> FMaster = MakeComponent<TWexWebDavDataSet>();
};

// The kind's column read through the master form's own reader and written again.
template <class TForm>
std::string ReadBackAsMasterForm(const std::string& Text) {
  TForm form;
  form.LoadFromXml(Text);
  return form.ToXml();
}

std::string ReplaceElementValue(std::string Text, const std::string& From, const std::string& To) {
  const std::size_t at = Text.find('>' + From + '<');
  if (at != std::string::npos) Text.replace(at + 1, From.size(), To);
  return Text;
}

TEST(CollectionFieldDataSet, FieldListAndKinds) {
  struct Def {
    const char* Name;
    TFieldType Type;
    int Size;
  } const defs[] = {
      {"phonenumber", ftWideString, 255},
      {"istext", ftBoolean, 0},
      {"isvoice", ftBoolean, 0},
      {"isfax", ftBoolean, 0},
      {"iscell", ftBoolean, 0},
      {"isvideo", ftBoolean, 0},
      {"ispager", ftBoolean, 0},
      {"istextphone", ftBoolean, 0},
      {"emailaddress", ftWideString, 255},
      {"emailtype", ftWideString, 25},
      {"street", ftWideString, 255},
      {"country", ftWideString, 64},
      {"number", ftWideString, 64},
      {"postcode", ftWideString, 64},
      {"city", ftWideString, 64},
      {"region", ftWideString, 64},
      {"addresstype", ftString, 25},
      {"mailinglabel", ftWideMemo, 0},
      {"timezone", ftString, 25},
      {"id", ftString, 25},
      {"dloffsetfrom", ftInteger, 0},
      {"dldtstart", ftString, 25},
      {"dloffsetto", ftInteger, 0},
      {"dlname", ftString, 64},
      {"dlurl", ftString, 255},
      {"soffsetfrom", ftInteger, 0},
      {"sdtstart", ftString, 25},
      {"soffsetto", ftInteger, 0},
      {"sname", ftString, 64},
      {"fieldtype", ftWideString, 25},
      {"preferred", ftBoolean, 0},
      {"isiPhone", ftBoolean, 0},
      {"isMain", ftBoolean, 0},
      {"pobox", ftWideString, 64},
  };
  auto dataSet = MakeComponent<ProbedFieldDataSet>();
  // Created: open and empty, phones, no master, every field shown until the first refresh.
  EXPECT_TRUE(dataSet->Active());
  EXPECT_EQ(dataSet->RecordCount(), 0);
  EXPECT_EQ(dataSet->CollectionField(), wdcfPhone);
  EXPECT_EQ(dataSet->WebDavDataSet(), nullptr);
  ASSERT_EQ(dataSet->FieldDefs()->Count(), static_cast<int>(std::size(defs)));
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    SCOPED_TRACE(defs[i].Name);
    const TFieldDef* def = dataSet->FieldDefs()->Items(i);
    EXPECT_EQ(def->Name, defs[i].Name);
    EXPECT_EQ(def->DataType, defs[i].Type);
    EXPECT_EQ(def->Size, defs[i].Size);
    EXPECT_FALSE(def->Required());
    EXPECT_TRUE(dataSet->Fields()->Fields(i)->Visible());
  }

  struct Kind {
    TWDDataSetCollectionField Value;
    const char* Column;
    const char* Collection;
    const char* Item;
    std::vector<std::string> Visible;
  } const kinds[] = {
      {wdcfPhone,
       "VCard_Phone",
       "phones",
       "phone",
       {"phonenumber", "istext", "isvoice", "isfax", "iscell", "isvideo", "ispager", "istextphone",
        "fieldtype", "preferred", "isiPhone", "isMain"}},
      {wdcfAddress,
       "VCard_Address",
       "addresses",
       "address",
       {"street", "country", "number", "postcode", "city", "region", "addresstype", "mailinglabel",
        "preferred", "pobox"}},
      {wdcfEmailAddress,
       "VCard_Email",
       "emails",
       "email",
       {"emailaddress", "emailtype", "preferred"}},
      {wdcfTimeZone,
       "VCalendar_TimeZone",
       "",
       "timezone",
       {"timezone", "id", "dloffsetfrom", "dldtstart", "dloffsetto", "dlname", "dlurl",
        "soffsetfrom", "sdtstart", "soffsetto", "sname"}},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.Column);
    dataSet->SetCollectionField(k.Value);
    EXPECT_EQ(dataSet->GetFieldName(), k.Column);
    EXPECT_EQ(dataSet->CollectionNodeName(), k.Collection);
    EXPECT_EQ(dataSet->ItemNodeName(), k.Item);
    std::vector<std::string> visible;
    for (int i = 0; i < dataSet->FieldCount(); ++i)
      if (dataSet->Fields()->Fields(i)->Visible())
        visible.push_back(dataSet->Fields()->Fields(i)->FieldName());
    EXPECT_EQ(visible, k.Visible);
  }
}

TEST(CollectionFieldDataSet, WithoutMasterRowsStayLocal) {
  auto dataSet = MakeComponent<ProbedFieldDataSet>();
  dataSet->Append();
  dataSet->FieldByName("phonenumber")->SetAsString("+1 555 0001");
  dataSet->Post();
  dataSet->Append();
  dataSet->FieldByName("phonenumber")->SetAsString("+1 555 0002");
  dataSet->Post();
  EXPECT_TRUE(dataSet->Changed());
  dataSet->Notify("##MODIFIED");  // nothing to write into
  dataSet->First();
  dataSet->Delete();
  EXPECT_EQ(VisibleRows(*dataSet), std::vector<std::string>{"phonenumber=+1 555 0002"});
  EXPECT_TRUE(dataSet->Changed());
  dataSet->Refresh();
  EXPECT_EQ(dataSet->RecordCount(), 0);
  EXPECT_FALSE(dataSet->Changed());
  EXPECT_EQ(dataSet->LastXml(), "");
}

TEST_F(CollectionFieldTest, RowsOfEachKindFromTheCurrentRecord) {
  struct Case {
    TWDDataSetCollectionField Kind;
    TWDComponentType Master;
    std::vector<std::string> Rows;
  } const cases[] = {
      {wdcfPhone,
       wdctCardDav,
       {"phonenumber=+49 170 1111|istext=False|isvoice=False|isfax=False|iscell=True|"
        "isvideo=False|ispager=False|istextphone=False|fieldtype=OTHER|preferred=True|"
        "isiPhone=True|isMain=False",
        "phonenumber=+49 30 2222|istext=False|isvoice=True|isfax=True|iscell=False|"
        "isvideo=False|ispager=False|istextphone=False|fieldtype=WORK|preferred=False|"
        "isiPhone=False|isMain=True"}},
      {wdcfAddress,
       wdctCardDav,
       {"street=1 Elm Road|country=Germany|postcode=10115|city=Berlin|region=BE|"
        "addresstype=HOME|preferred=True|pobox=PO 12",
        "street=9 Oak Lane|country=Germany|postcode=20095|city=Hamburg|addresstype=WORK|"
        "preferred=False"}},
      {wdcfEmailAddress,
       wdctCardDav,
       {"emailaddress=erin@home.example|emailtype=HOME|preferred=True",
        "emailaddress=erin@work.example|emailtype=WORK|preferred=False"}},
      {wdcfTimeZone,
       wdctCalDav,
       {"id=America/New_York|dloffsetfrom=-300|dldtstart=20070311T020000|dloffsetto=-240|"
        "dlname=EDT|soffsetfrom=-240|sdtstart=20071104T020000|soffsetto=-300|sname=EST"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Rows.front());
    OpenMaster(c.Master);
    auto detail = Detail(c.Kind);
    EXPECT_EQ(VisibleRows(*detail), c.Rows);
    EXPECT_EQ(detail->LastXml(), MasterColumn(detail->GetFieldName().c_str()));
    EXPECT_FALSE(detail->Changed());
    EXPECT_EQ(detail->State(), dsBrowse);
    EXPECT_EQ(detail->RecNo(), 1);
    // The hidden fields of other kinds hold nothing.
    EXPECT_TRUE(detail->FieldByName(c.Kind == wdcfPhone ? "street" : "phonenumber")->IsNull());
  }
  // The offsets are integers; the dates keep the master form's compact text.
  auto zone = Detail(wdcfTimeZone);
  EXPECT_EQ(zone->FieldByName("dloffsetfrom")->AsInteger(), -300);
  EXPECT_EQ(zone->FieldByName("sdtstart")->DataType(), ftString);
}

TEST_F(CollectionFieldTest, RebuildOnTheEmptyTextAndTheKindsColumnOnly) {
  OpenMaster(wdctCardDav);
  auto detail = Detail(wdcfPhone);
  const std::vector<std::string> erin = VisibleRows(*detail);
  const auto changeFirstNumber = [&] {
    detail->First();
    detail->Edit();
    detail->FieldByName("phonenumber")->SetAsString("+49 170 0000");
    detail->Post();
    FMaster->Cancel();  // the post put the master into edit mode; keep it browsing here
    ASSERT_TRUE(detail->Changed());
  };
  struct Case {
    const char* Notified;
    bool Rebuilds;
  } const cases[] = {
      {"VCard_Note", false},
      {"vcard_phone", false},
      {"VCard_Email", false},
      {"VCard_Phone", true},
      {"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Notified);
    changeFirstNumber();
    detail->Notify(c.Notified);
    EXPECT_EQ(detail->FieldByName("phonenumber")->AsString(),
              c.Rebuilds ? "+49 170 1111" : "+49 170 0000");
    EXPECT_EQ(detail->Changed(), !c.Rebuilds);  // a rebuild drops the pending change
    detail->Refresh();
  }

  // A move of the master shows the rows of the new record.
  FMaster->Next();
  EXPECT_EQ(VisibleRows(*detail),
            std::vector<std::string>{
                "phonenumber=+1 555 3333|istext=False|isvoice=True|isfax=False|iscell=False|"
                "isvideo=False|ispager=False|istextphone=False|fieldtype=HOME|preferred=False|"
                "isiPhone=False|isMain=False"});
  FMaster->Prior();
  EXPECT_EQ(VisibleRows(*detail), erin);

  // Closed, the data set misses the master's move, and opening it in code reads no rows;
  // CollectionField set to its value refreshes.
  detail->Close();
  FMaster->Next();
  detail->Open();
  EXPECT_EQ(detail->RecordCount(), 2);
  detail->SetCollectionField(wdcfPhone);
  EXPECT_EQ(detail->RecordCount(), 1);
}

// One value of one row changed through the detail of a kind.
struct CollectionRowEdit {
  TWDDataSetCollectionField Kind;
  TWDComponentType Master;
  int Row;
  const char* Field;
  const char* Before;
  const char* After;
};

// Opens the master, makes the detail, changes the value in the row and posts the row.
std::unique_ptr<ProbedFieldDataSet> CollectionFieldTest::EditRow(const CollectionRowEdit& Edit) {
  OpenMaster(Edit.Master);
  auto detail = Detail(Edit.Kind);
  detail->MoveBy(Edit.Row);
  detail->Edit();
  EXPECT_EQ(detail->FieldByName(Edit.Field)->AsString(), Edit.Before);
  detail->FieldByName(Edit.Field)->SetAsString(Edit.After);
  detail->Post();
  return detail;
}

TEST_F(CollectionFieldTest, EditedRowsAreWrittenBackAsXml) {
  struct Case {
    CollectionRowEdit Edit;
    std::string Written;
    std::string (*ReadBack)(const std::string&);
  } const cases[] = {
      {{wdcfPhone, wdctCardDav, 1, "phonenumber", "+49 30 2222", "+49 30 9999"},
       "<webdavcollection><phones>"
       "<phone><phonenumber>+49 170 1111</phonenumber><istext>False</istext>"
       "<isvoice>False</isvoice><isfax>False</isfax><iscell>True</iscell>"
       "<isvideo>False</isvideo><ispager>False</ispager><istextphone>False</istextphone>"
       "<fieldtype>OTHER</fieldtype><preferred>True</preferred><isiPhone>True</isiPhone>"
       "<isMain>False</isMain></phone>"
       "<phone><phonenumber>+49 30 9999</phonenumber><istext>False</istext>"
       "<isvoice>True</isvoice><isfax>True</isfax><iscell>False</iscell>"
       "<isvideo>False</isvideo><ispager>False</ispager><istextphone>False</istextphone>"
       "<fieldtype>WORK</fieldtype><preferred>False</preferred><isiPhone>False</isiPhone>"
       "<isMain>True</isMain></phone>"
       "</phones></webdavcollection>\r\n",
       &ReadBackAsMasterForm<TvPhoneCollection>},
      {{wdcfAddress, wdctCardDav, 0, "city", "Berlin", "Potsdam"},
       "<webdavcollection><addresses>"
       "<address><street>1 Elm Road</street><country>Germany</country>"
       "<postcode>10115</postcode><city>Potsdam</city><region>BE</region>"
       "<addresstype>HOME</addresstype><preferred>True</preferred><pobox>PO 12</pobox>"
       "</address>"
       "<address><street>9 Oak Lane</street><country>Germany</country>"
       "<postcode>20095</postcode><city>Hamburg</city><addresstype>WORK</addresstype>"
       "<preferred>False</preferred></address>"
       "</addresses></webdavcollection>\r\n",
       &ReadBackAsMasterForm<TvAddressCollection>},
      {{wdcfEmailAddress, wdctCardDav, 1, "emailaddress", "erin@work.example",
        "erin@office.example"},
       "<webdavcollection><emails>"
       "<email><emailaddress>erin@home.example</emailaddress><emailtype>HOME</emailtype>"
       "<preferred>True</preferred></email>"
       "<email><emailaddress>erin@office.example</emailaddress><emailtype>WORK</emailtype>"
       "<preferred>False</preferred></email>"
       "</emails></webdavcollection>\r\n",
       &ReadBackAsMasterForm<TvEmailCollection>},
      {{wdcfTimeZone, wdctCalDav, 0, "dlname", "EDT", "EDST"},
       "<webdavcollection><timezone><id>America/New_York</id>"
       "<dloffsetfrom>-300</dloffsetfrom><dldtstart>20070311T020000</dldtstart>"
       "<dloffsetto>-240</dloffsetto><dlname>EDST</dlname><soffsetfrom>-240</soffsetfrom>"
       "<sdtstart>20071104T020000</sdtstart><soffsetto>-300</soffsetto><sname>EST</sname>"
       "</timezone></webdavcollection>\r\n",
       &ReadBackAsMasterForm<TvTimeZone>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Edit.Field);
    auto detail = EditRow(c.Edit);
    const std::string column = detail->GetFieldName();
    const std::string original = MasterColumn(column.c_str());  // not written yet
    EXPECT_TRUE(detail->Changed());
    EXPECT_EQ(FMaster->State(), dsEdit);  // the post put the master into edit mode

    detail->Notify("##MODIFIED");  // what the master says before it posts or moves
    const std::string written = MasterColumn(column.c_str());
    EXPECT_EQ(written, c.Written);
    EXPECT_FALSE(detail->Changed());
    EXPECT_FALSE(detail->Loading());
    // The master form's reader finds everything it wrote, the edit included: the iPhone and
    // main types of the phones and the PO box survive.
    EXPECT_EQ(c.ReadBack(written), ReplaceElementValue(original, c.Edit.Before, c.Edit.After));
    FMaster->Cancel();
  }
}

TEST_F(CollectionFieldTest, TheMastersPostStoresTheEditedRows) {
  const CollectionRowEdit cases[] = {
      {wdcfPhone, wdctCardDav, 1, "istext", "False", "True"},
      {wdcfAddress, wdctCardDav, 0, "city", "Berlin", "Potsdam"},
      {wdcfEmailAddress, wdctCardDav, 0, "emailtype", "HOME", "WORK"},
  };
  for (const CollectionRowEdit& c : cases) {
    SCOPED_TRACE(c.Field);
    auto detail = EditRow(c);
    std::vector<std::string> expected = VisibleRows(*detail);  // the rows as posted
    FMaster->Post();
    EXPECT_EQ(FMaster->State(), dsBrowse);
    // Read again from the storage: the item holds the edit and everything else it had.
    FMaster->Refresh();
    EXPECT_EQ(VisibleRows(*detail), expected);
  }

  // In the contact itself: the phone types, the iPhone and main flags, the PO box and the
  // preferred flags are kept; in the event, the whole time zone.
  OpenMaster(wdctCardDav);
  const TvContact& erin = *FMaster->vCard()->vContacts()->Items(0);
  ASSERT_EQ(erin.PhoneNumbers()->Count(), 2);
  const TvPhone& work = *erin.PhoneNumbers()->Items(1);
  EXPECT_EQ(work.PhoneType, (TvPhoneTypes{ptText, ptVoice, ptFax, ptMain}));
  EXPECT_EQ(work.FieldType, ftWork);
  EXPECT_EQ(erin.PhoneNumbers()->Items(0)->PhoneType, (TvPhoneTypes{ptCell, ptiPhone}));
  EXPECT_TRUE(erin.PhoneNumbers()->Items(0)->Preferred);
  ASSERT_EQ(erin.Addresses()->Count(), 2);
  EXPECT_EQ(erin.Addresses()->Items(0)->City, "Potsdam");
  EXPECT_EQ(erin.Addresses()->Items(0)->POBox, "PO 12");
  EXPECT_TRUE(erin.Addresses()->Items(0)->Preferred);
  EXPECT_EQ(erin.Emails()->Items(0)->EmailType, ftWork);
  EXPECT_TRUE(erin.Emails()->Items(0)->Preferred);

  // The post reads the time zone into the event. (The calendar writer stores the zone
  // definitions of the file or of the zone database, not this record, so only the parsed
  // event shows it.)
  FMaster->SetQueryComponent(wdctCalDav);
  auto zoneRows = Detail(wdcfTimeZone);
  zoneRows->Edit();
  zoneRows->FieldByName("dlname")->SetAsString("EDST");
  zoneRows->FieldByName("soffsetto")->SetAsInteger(-360);
  zoneRows->Post();
  FMaster->Post();
  const TvTimeZone& zone = *FMaster->vCalendar()->vEvents()->Items(0)->vTimeZone();
  EXPECT_EQ(zone.ID, "America/New_York");
  EXPECT_EQ(zone.Daylight()->Name, "EDST");
  EXPECT_EQ(zone.Daylight()->OffsetFrom, -300);
  EXPECT_EQ(zone.Standard()->OffsetTo, -360);
  EXPECT_EQ(DateTimeToEventStr(zone.Standard()->DTStart), "20071104T020000");
}

TEST_F(CollectionFieldTest, WriteBackOnlyWhenRowsChangedAndTheTextDiffers) {
  OpenMaster(wdctCardDav);
  auto detail = Detail(wdcfEmailAddress);
  const std::string original = MasterColumn("VCard_Email");
  auto source = MakeComponent<TDataSource>();
  source->SetDataSet(FMaster.get());
  FieldDataSetEventLink masterEvents;
  masterEvents.SetDataSource(source.get());
  const auto columnWrites = [&] {
    int writes = 0;
    for (TDataSetState s : masterEvents.States) writes += s == dsEdit;
    masterEvents.States.clear();
    return writes;
  };

  // Nothing posted: the master's post leaves the column as the master filled it.
  FMaster->Edit();
  columnWrites();
  detail->Notify("##MODIFIED");
  EXPECT_EQ(columnWrites(), 0);
  EXPECT_EQ(MasterColumn("VCard_Email"), original);

  // A row posted unchanged still writes once (the text differs in form from the master's).
  detail->Edit();
  detail->Post();
  detail->Notify("##MODIFIED");
  EXPECT_GT(columnWrites(), 0);
  const std::string written = MasterColumn("VCard_Email");
  EXPECT_NE(written, original);

  // Once the rows are read from that text, an equal write-back leaves the column alone.
  detail->Notify("VCard_Email");
  EXPECT_EQ(detail->LastXml(), written);
  detail->Edit();
  detail->Post();
  EXPECT_TRUE(detail->Changed());
  columnWrites();
  detail->Notify("##MODIFIED");
  EXPECT_EQ(columnWrites(), 0);
  EXPECT_FALSE(detail->Changed());
  FMaster->Cancel();
  masterEvents.SetDataSource(nullptr);
}

TEST_F(CollectionFieldTest, DeletionReachesTheMasterOnlyWhileItEdits) {
  OpenMaster(wdctCardDav);
  auto detail = Detail(wdcfPhone);
  const std::string original = MasterColumn("VCard_Phone");

  // Browsing: the deletion does not edit the master, and the next move loses it.
  detail->Delete();
  EXPECT_EQ(FMaster->State(), dsBrowse);
  EXPECT_TRUE(detail->Changed());
  FMaster->Next();
  FMaster->Prior();
  EXPECT_EQ(MasterColumn("VCard_Phone"), original);
  EXPECT_EQ(detail->RecordCount(), 2);

  // Editing: the move writes the remaining row into the record, and the master's post
  // stores the contact without the deleted phone.
  FMaster->Edit();
  detail->Delete();
  FMaster->Next();
  FMaster->Prior();
  ASSERT_EQ(FMaster->vCard()->vContacts()->Items(0)->PhoneNumbers()->Count(), 1);
  FMaster->Refresh();
  EXPECT_EQ(VisibleRows(*detail),
            std::vector<std::string>{
                "phonenumber=+49 30 2222|istext=False|isvoice=True|isfax=True|iscell=False|"
                "isvideo=False|ispager=False|istextphone=False|fieldtype=WORK|preferred=False|"
                "isiPhone=False|isMain=True"});
}

TEST_F(CollectionFieldTest, FreeingTheDataSetWritesItsRowsBack) {
  OpenMaster(wdctCardDav);
  auto detail = Detail(wdcfEmailAddress);
  detail->Edit();
  detail->FieldByName("emailtype")->SetAsString("OTHER");
  detail->Post();
  ASSERT_EQ(FMaster->State(), dsEdit);
  detail.reset();
  EXPECT_NE(MasterColumn("VCard_Email").find("<emailtype>OTHER</emailtype>"), std::string::npos);
  FMaster->Cancel();

  // An editing master freed first frees its owned detail, whose last write-back meets the
  // master still whole.
  auto form = MakeComponent<TComponent>();
  auto* owned = CreateComponent<TWexWebDavCollectionFieldDataSet>(form.get());
  owned->SetCollectionField(wdcfPhone);
  owned->SetWebDavDataSet(FMaster.get());
  owned->Delete();
  FMaster->Edit();
  FMaster.reset();
  EXPECT_EQ(form->ComponentCount(), 0);
}

TEST_F(CollectionFieldTest, NoRecordsOrAnEmptyColumnLeaveTheTableEmpty) {
  OpenMaster(wdctCalDav);
  auto detail = Detail(wdcfTimeZone);
  const std::string zone = detail->LastXml();
  ASSERT_NE(zone, "");
  // The calendar object without an event has no time zone text.
  FMaster->Next();
  EXPECT_EQ(MasterColumn("VCalendar_TimeZone"), "");
  EXPECT_EQ(detail->RecordCount(), 0);
  EXPECT_EQ(detail->LastXml(), zone);
  // No folder shown: the master has no records.
  FMaster->Accounts()->Items(0)->TempSel = false;
  FMaster->Accounts()->ApplySelected();
  ASSERT_EQ(FMaster->RecordCount(), 0);
  detail->Refresh();
  EXPECT_EQ(detail->RecordCount(), 0);
  EXPECT_EQ(detail->LastXml(), zone);
}

TEST_F(CollectionFieldTest, ColumnTextsThatFailToRead) {
  struct Case {
    const char* Name;
    TWDDataSetCollectionField Kind;
    std::string Text;
    int Rows;  // posted before the error
    const char* Field;
    const char* Value;  // of Field in the last row
  } const cases[] = {
      {"not well-formed", wdcfPhone, "<webdavcollection><phones><phone>", 0, nullptr, nullptr},
      {"flag yes", wdcfPhone,
       "<r><phones><phone><phonenumber>1</phonenumber></phone><phone><phonenumber>2</phonenumber>"
       "<isfax>-1</isfax><istext>yes</istext><iscell>True</iscell></phone></phones></r>",
       2, "isfax", "True"},
      {"text offset", wdcfTimeZone,
       "<r><timezone><id>Z</id><soffsetto>east</soffsetto><sname>N</sname></timezone></r>", 1, "id",
       "Z"},
  };
  OpenMaster(wdctCardDav);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto detail = MakeComponent<ProbedFieldDataSet>();
    detail->SetCollectionField(c.Kind);
    detail->Append();
    detail->Post();  // a pending change, which a failed refresh keeps
    FMaster->Edit();
    FMaster->FieldByName(detail->GetFieldName())->SetAsString(c.Text);
    EXPECT_ANY_THROW(detail->SetWebDavDataSet(FMaster.get()));
    EXPECT_EQ(detail->WebDavDataSet(), FMaster.get());
    EXPECT_EQ(detail->RecordCount(), c.Rows);
    EXPECT_FALSE(detail->Loading());
    EXPECT_TRUE(detail->Changed());
    EXPECT_EQ(detail->State(), dsBrowse);
    if (c.Field != nullptr) {
      detail->Last();
      EXPECT_EQ(detail->FieldByName(c.Field)->AsString(), c.Value);
      // Values after the failing element are not read.
      EXPECT_TRUE(detail->FieldByName(c.Kind == wdcfPhone ? "iscell" : "sname")->IsNull());
    }
    FMaster->Cancel();
  }
}

TEST_F(CollectionFieldTest, ControlsHearNothingOfTheRefill) {
  OpenMaster(wdctCardDav);
  auto detail = Detail(wdcfPhone);
  auto source = MakeComponent<TDataSource>();
  source->SetDataSet(detail.get());
  FieldDataSetEventLink link;
  link.SetDataSource(source.get());
  detail->Refresh();
  EXPECT_GT(link.Events, 0);  // closed, opened, moved to the first row
  for (TDataSetState state : link.States) EXPECT_NE(state, dsInsert);
  link.SetDataSource(nullptr);
}

TEST_F(CollectionFieldTest, ReadFromAStoredFormRowsComeWithTheMastersNotification) {
  OpenMaster(wdctCardDav);
  auto detail = MakeComponent<ProbedFieldDataSet>();
  detail->SetReading(true);
  detail->SetWebDavDataSet(FMaster.get());
  detail->SetCollectionField(wdcfEmailAddress);
  detail->SetActive(true);
  detail->SetReading(false);
  EXPECT_EQ(detail->RecordCount(), 0);
  EXPECT_FALSE(detail->FieldByName("phonenumber")->Visible());
  EXPECT_TRUE(detail->FieldByName("emailaddress")->Visible());
  FMaster->Next();
  EXPECT_EQ(
      VisibleRows(*detail),
      std::vector<std::string>{"emailaddress=frank@example.org|emailtype=OTHER|preferred=False"});
}

TEST(CollectionFieldDataSet, AMasterFreedFirstFreesOrForgetsItsDetails) {
  auto form = MakeComponent<TComponent>();
  auto* master = CreateComponent<TWexWebDavDataSet>(form.get());
  auto* owned = CreateComponent<TWexWebDavCollectionFieldDataSet>(form.get());
  auto unowned = MakeComponent<TWexWebDavCollectionFieldDataSet>();
  auto elsewhere = MakeComponent<TComponent>();
  auto* otherOwner = CreateComponent<TWexWebDavCollectionFieldDataSet>(elsewhere.get());
  for (TCustomWebDavCollectionFieldDataSet* d :
       std::vector<TCustomWebDavCollectionFieldDataSet*>{owned, unowned.get(), otherOwner})
    d->SetWebDavDataSet(master);
  EXPECT_EQ(master->ConnectedItems().size(), 3u);
  const int before = form->ComponentCount();
  delete master;
  EXPECT_EQ(form->ComponentCount(), before - 2);  // the master and its owned detail
  EXPECT_EQ(elsewhere->ComponentCount(), 0);
  EXPECT_EQ(unowned->WebDavDataSet(), nullptr);
  unowned->Refresh();
  EXPECT_EQ(unowned->RecordCount(), 0);

  // A detail freed first leaves the master's list.
  auto* second = CreateComponent<TWexWebDavDataSet>(form.get());
  unowned->SetWebDavDataSet(second);
  unowned.reset();
  EXPECT_TRUE(second->ConnectedItems().empty());
}

TEST(CollectionFieldDataSet, PublishedProperties) {
  const auto names = [](const char* ClassName) {
    std::vector<std::string> result;
    for (const TPropInfo* prop : GetClass(ClassName)->Properties()) result.push_back(prop->Name());
    return result;
  };
  // The data set's own properties give way to these two; the inherited ones stay in order.
  std::vector<std::string> expected = names("TWexWebDavDataSet");
  expected.erase(std::find(expected.begin(), expected.end(), "DefaultImageFormat"),
                 std::find(expected.begin(), expected.end(), "Active"));
  expected.insert(std::find(expected.begin(), expected.end(), "Active"),
                  {"WebDavDataSet", "CollectionField"});
  EXPECT_EQ(names("TWexWebDavCollectionFieldDataSet"), expected);

  auto dataSet = MakeComponent<TWexWebDavCollectionFieldDataSet>();
  const TPropInfo* kind = GetPropInfo(dataSet.get(), "CollectionField");
  EXPECT_FALSE(kind->HasDefault());  // always stored
  EXPECT_TRUE(IsStoredProp(dataSet.get(), kind));
  SetPropText(dataSet.get(), kind, "wdcfTimeZone");
  EXPECT_EQ(dataSet->CollectionField(), wdcfTimeZone);
  EXPECT_EQ(GetPropText(dataSet.get(), kind), "wdcfTimeZone");
}

}  // namespace
}  // namespace nephora::webdav
