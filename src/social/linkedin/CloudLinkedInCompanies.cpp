// GetCompanyInfo and GetJobInfo: one company or one job posting by its identifier.

#include "core/CloudEncoders.h"
#include "core/CloudRpc.h"
#include "platform/Json.h"
#include "platform/StringList.h"
#include "social/linkedin/CloudCustomLinkedIn.h"
#include "social/linkedin/CloudLinkedInJson_p.h"
#include "social/linkedin/CloudLinkedInReaders_p.h"

namespace nephora::linkedin {

namespace {

constexpr const char* kCompanyFields =
    ":(id,name,employee-count-range,industries,description,website-url,"
    "logo-url,company-type,ticker,blog-rss-url,twitter-id,specialties,"
    "stock-exchange,locations:(description,address:(street1,street2,city,state,"
    "postal-code,country-code,region-code),contact-info:(phone1,phone2)))";

constexpr const char* kJobFields =
    ":(id,active,posting-date,company,position:(title,location,industries,"
    "experience-level),description,skills-and-experience,salary,job-poster,"
    "site-job-url)";

// Replaces Industries with the industries of Name's "values" array, when it has one.
void ReadIndustries(const TJSONObject* O, TLinkedInObjects* Industries) {
  ReadList(O, "industries", Industries, [](TLinkedInObject* I, const TJSONObject* Item) {
    I->ID = Text(Item, "code");
    I->ObjectName = Text(Item, "name");
    I->ObjectType = loIndustry;
  });
}

// Name = the "name" of the member object Member, when that object is there.
void ReadName(const TJSONObject* O, std::string_view Member, std::string& Name) {
  if (const TJSONObject* object = ObjectOf(O, Member)) Name = Text(object, "name");
}

void ReadLocation(TLinkedInLocation* L, const TJSONObject* O) {
  L->Description = Text(O, "description");
  if (const TJSONObject* address = ObjectOf(O, "address")) {
    L->Street1 = Text(address, "street1");
    L->Street2 = Text(address, "street2");
    L->City = Text(address, "city");
    L->State = Text(address, "state");
    L->PostalCode = Text(address, "postalCode");
    L->RegionCode = Text(address, "regionCode");
    L->CountryCode = Text(address, "countryCode");
  }
  if (const TJSONObject* contact = ObjectOf(O, "contactInfo")) {
    L->Phone1 = Text(contact, "phone1");
    L->Phone2 = Text(contact, "phone2");
  }
}

}  // namespace

TLinkedInCompany* TWexCustomLinkedIn::GetCompanyInfo(const std::string& ID) {
  const TRpcReply reply = Rpc().Send("GET", ApiUrl("companies/" + URLEncode(ID) + kCompanyFields));
  if (reply.Object() != nullptr) internal::ReadCompanyInfo(reply.Object(), FCompany.get());
  return FCompany.get();
}

void internal::ReadCompanyInfo(const TJSONObject* O, TLinkedInCompany* C) {
  C->ID = Text(O, "id");
  C->CompanyName = Text(O, "name");
  C->Description = Text(O, "description");
  C->Website = Text(O, "websiteUrl");
  C->ImageURL = Text(O, "logoUrl");
  C->Ticker = Text(O, "ticker");
  C->BlogURL = Text(O, "blogRssUrl");
  C->TwitterID = Text(O, "twitterId");
  ReadName(O, "companyType", C->CompanyType);
  ReadName(O, "employeeCountRange", C->Size);
  ReadName(O, "stockExchange", C->StockExchange);
  ReadList(O, "locations", C->Locations(), ReadLocation);
  ReadIndustries(O, C->Industries());
  if (const TJSONArray* specialties = ValuesOf(O, "specialties")) {
    // Each element's JSON text as it stands: a string keeps its double quotes.
    C->Specialties()->Clear();
    for (int i = 0; i < specialties->Count(); ++i)
      C->Specialties()->Add(specialties->Items(i)->ToString());
  }
}

TLinkedInJob* TWexCustomLinkedIn::GetJobInfo(const std::string& ID) {
  const TRpcReply reply = Rpc().Send("GET", ApiUrl("jobs/" + URLEncode(ID) + kJobFields));
  if (reply.Object() != nullptr) internal::ReadJobInfo(reply.Object(), FJob.get());
  return FJob.get();
}

void internal::ReadJobInfo(const TJSONObject* O, TLinkedInJob* J) {
  J->ID = Text(O, "id");
  J->Description = Text(O, "description");
  J->Salary = Text(O, "salary");
  J->JobURL = Text(O, "siteJobUrl");
  J->SkillsAndExperience = Text(O, "skillsAndExperience");
  J->IsActive = IsTrue(O, "active");
  if (const TJSONObject* poster = ObjectOf(O, "jobPoster")) {
    TLinkedInProfile* P = J->JobPoster();
    P->ID = Text(poster, "id");
    P->FirstName = Text(poster, "firstName");
    P->LastName = Text(poster, "lastName");
    P->Headline = Text(poster, "headline");
  }
  if (const TJSONObject* company = ObjectOf(O, "company")) ReadCompany(company, J->Company());
  if (const TJSONObject* position = ObjectOf(O, "position")) {
    J->Position = Text(position, "title");
    ReadName(position, "experienceLevel", J->ExperienceLevel);
    ReadIndustries(position, J->Industries());
    if (const TJSONObject* location = ObjectOf(position, "location")) {
      J->Location = Text(location, "name");
      if (const TJSONObject* country = ObjectOf(location, "country"))
        J->CountryCode = Text(country, "code");
    }
  }
}

}  // namespace nephora::linkedin
