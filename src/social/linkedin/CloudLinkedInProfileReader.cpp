// ParseJSONProfile: a profile reply onto a TLinkedInProfile and its lists.

#include "core/CloudDates.h"
#include "platform/DateUtils.h"
#include "platform/Json.h"
#include "platform/SysUtils.h"
#include "social/linkedin/CloudCustomLinkedIn.h"
#include "social/linkedin/CloudLinkedInJson_p.h"

namespace nephora::linkedin {

namespace {

// A number member as a 32-bit integer; raises EInvalidCast for another kind of value.
std::int32_t Number(const TJSONObject* O, std::string_view Name) {
  return O->GetValue(Name)->As<TJSONNumber>().AsInt();
}

// A millisecond timestamp as a UTC date-time, when its text is not empty.
void ReadTimestamp(const TJSONObject* O, std::string_view Name, TDateTime& Field) {
  if (!Text(O, Name).empty()) Field = MSecToTime(TCloudBase::GetJSONInt64(O, Name));
}

// A "date" object with day, month and year all given; raises EConvertError for an
// impossible date.
void ReadFullDate(const TJSONObject* O, TDateTime& Field) {
  const TJSONObject* date = ObjectOf(O, "date");
  const std::string day = Text(date, "day"), month = Text(date, "month"), year = Text(date, "year");
  if (!day.empty() && !month.empty() && !year.empty())
    Field = EncodeDate(StrToInt(year), StrToInt(month), StrToInt(day));
}

void ReadPosition(TLinkedInPosition* P, const TJSONObject* O) {
  P->ID = Text(O, "id");
  P->Title = Text(O, "title");
  P->IsCurrent = IsTrue(O, "isCurrent");
  const auto month = [](const TJSONObject* Date, std::string_view Name, std::int32_t& Field) {
    if (!Text(Date, Name).empty()) Field = Number(Date, Name);
  };
  const TJSONObject* start = ObjectOf(O, "startDate");
  month(start, "month", P->StartMonth);
  month(start, "year", P->StartYear);
  const TJSONObject* end = ObjectOf(O, "endDate");
  month(end, "month", P->EndMonth);
  month(end, "year", P->EndYear);
  if (const TJSONObject* company = ObjectOf(O, "company")) {
    ReadCompany(company, P->Company());
    P->Company()->Size = Text(company, "size");
    TLinkedInObject* industry = P->Company()->Industries()->Add();
    industry->ObjectName = Text(company, "industry");
    industry->ObjectType = loIndustry;
  }
}

void ReadFollowing(const TJSONObject* O, TLinkedInObjects* Following) {
  Following->Clear();
  const auto add = [Following](TLinkedInObjectType Type) {
    return [Following, Type](const TJSONObject* item) {
      TLinkedInObject* entry = Following->Add();
      entry->ID = Text(item, "id");
      entry->ObjectName = Text(item, "name");
      entry->ObjectType = Type;
    };
  };
  EachObject(ValuesOf(O, "companies"), add(loCompany));
  const auto own = [O](std::string_view Name) {
    return dynamic_cast<const TJSONArray*>(ObjectOf(O, Name) ? ObjectOf(O, Name)->GetValue(Name)
                                                             : nullptr);
  };
  EachObject(own("industries"), add(loIndustry));
  EachObject(own("people"), add(loPeople));
}

TLinkedInPhoneType PhoneType(const std::string& Text) {
  if (Text == "home") return lpHome;
  if (Text == "work") return lpWork;
  return lpMobile;
}

void ReadIMType(const std::string& Text, TLinkedInIMType& Type) {
  static const struct {
    const char* Name;
    TLinkedInIMType Type;
  } kTypes[] = {{"skype", liSkype}, {"aim", liAIM}, {"msn", liWindowsLive},
                {"yahoo", liYahoo}, {"icq", liICQ}, {"gtalk", liGTalk}};
  for (const auto& t : kTypes)
    if (Text == t.Name) Type = t.Type;
}

}  // namespace

void TWexCustomLinkedIn::ParseJSONProfile(TLinkedInProfile* P, const TJSONObject* O) {
  if (P == nullptr || O == nullptr) return;
  P->ID = Text(O, "id");
  P->FirstName = Text(O, "firstName");
  P->LastName = Text(O, "lastName");
  P->FormattedName = Text(O, "formattedName");
  P->MaidenName = Text(O, "maidenName");
  P->EmailAddress = Text(O, "emailAddress");
  P->MainAddress = Text(O, "mainAddress");
  P->Headline = Text(O, "headline");
  P->Industry = Text(O, "industry");
  P->Interests = Text(O, "interests");
  P->Associations = Text(O, "associations");
  P->ProposalComments = Text(O, "proposalComments");
  P->Honors = Text(O, "honors");
  P->PictureURL = Text(O, "pictureUrl");
  P->Specialties = Text(O, "specialties");
  P->Summary = Text(O, "summary");
  if (Present(O, "numConnections")) P->ConnectionsCount = Number(O, "numConnections");
  if (Present(O, "numConnectionsCapped")) P->ConnectionsCapped = IsTrue(O, "numConnectionsCapped");
  if (Present(O, "distance")) P->Distance = Number(O, "distance");
  if (const TJSONObject* location = ObjectOf(O, "location")) {
    P->Location = Text(location, "name");
    if (const TJSONObject* country = ObjectOf(location, "country"))
      P->CountryCode = Text(country, "code");
  }
  P->PublicProfileURL = Text(O, "publicProfileUrl");
  ReadTimestamp(O, "lastModifiedTimestamp", P->LastModified);
  if (const TJSONObject* birth = ObjectOf(O, "dateOfBirth")) {
    std::string year = Text(birth, "year");
    if (year.empty()) year = "1800";  // a birthday shown without its year
    const std::string month = Text(birth, "month"), day = Text(birth, "day");
    P->BirthDate = !day.empty() && !month.empty()
                       ? EncodeDate(StrToInt(year), StrToInt(month), StrToInt(day))
                       : TDateTime(0);
  }
  ReadList(O, "languages", P->Languages(), [](TLinkedInLanguage* L, const TJSONObject* I) {
    L->ID = Text(I, "id");
    L->LanguageName = Text(ObjectOf(I, "language"), "name");
  });
  ReadList(O, "skills", P->Skills(), [](TLinkedInSkill* S, const TJSONObject* I) {
    S->ID = Text(I, "id");
    S->SkillName = Text(ObjectOf(I, "skill"), "name");
  });
  ReadList(O, "positions", P->Positions(), ReadPosition);
  if (const TJSONObject* share = ObjectOf(O, "currentShare")) {
    TLinkedInShare* S = P->CurrentShare();
    S->ID = Text(share, "id");
    S->Comment = Text(share, "comment");
    ReadTimestamp(share, "timestamp", S->TimeStamp);
    if (const TJSONObject* author = ObjectOf(share, "author")) {
      S->Author()->ID = Text(author, "id");
      S->Author()->FirstName = Text(author, "firstName");
      S->Author()->LastName = Text(author, "lastName");
    }
    if (const TJSONObject* content = ObjectOf(share, "content")) {
      S->Description = Text(content, "description");
      S->Title = Text(content, "title");
      S->URL = Text(content, "submittedUrl");
    }
  }
  if (const TJSONObject* following = ObjectOf(O, "following"))
    ReadFollowing(following, P->Following());
  ReadList(O, "phoneNumbers", P->PhoneNumbers(), [](TLinkedInPhoneNumber* N, const TJSONObject* I) {
    N->PhoneNumber = Text(I, "phoneNumber");
    N->PhoneType = PhoneType(Text(I, "phoneType"));
  });
  ReadList(O, "imAccounts", P->IMAccounts(), [](TLinkedInIMAccount* A, const TJSONObject* I) {
    A->AccountName = Text(I, "imAccountName");
    ReadIMType(Text(I, "imAccountType"), A->AccountType);
  });
  ReadList(O, "publications", P->Publications(), [](TLinkedInPublication* B, const TJSONObject* I) {
    B->ID = Text(I, "id");
    B->PublicationTitle = Text(I, "title");
    ReadFullDate(I, B->PublicationDate);
  });
  ReadList(O, "patents", P->Patents(), [](TLinkedInPatent* T, const TJSONObject* I) {
    T->ID = Text(I, "id");
    T->PatentTitle = Text(I, "title");
    ReadFullDate(I, T->PatentDate);
  });
  ReadList(O, "certifications", P->Certifications(),
           [](TLinkedInCertification* C, const TJSONObject* I) {
             C->ID = Text(I, "id");
             C->CertificationName = Text(I, "name");
           });
  ReadList(O, "courses", P->Courses(), [](TLinkedInCourse* C, const TJSONObject* I) {
    C->ID = Text(I, "id");
    C->CourseName = Text(I, "name");
    C->Number = Text(I, "number");
  });
  if (const TJSONObject* volunteer = ObjectOf(O, "volunteer")) {
    P->VolunteerExperience()->Clear();
    EachObject(ValuesOf(volunteer, "volunteerExperiences"), [P](const TJSONObject* I) {
      TLinkedInVolunteer* V = P->VolunteerExperience()->Add();
      V->ID = Text(I, "id");
      V->Role = Text(I, "role");
      V->Organization = Text(ObjectOf(I, "organization"), "name");
    });
  }
  ReadList(O, "jobBookmarks", P->JobBookmarks(), [](TLinkedInJobBookmark* B, const TJSONObject* I) {
    if (Present(I, "isApplied")) B->IsApplied = IsTrue(I, "isApplied");
    ReadTimestamp(I, "savedTimestamp", B->SavedTimestamp);
    if (const TJSONObject* job = ObjectOf(I, "job")) {
      B->ID = Text(job, "id");
      B->Description = Text(job, "descriptionSnippet");
      if (Present(job, "active")) B->IsActive = IsTrue(job, "active");
      ReadCompany(ObjectOf(job, "company"), B->Company());
      B->PositionTitle = Text(ObjectOf(job, "position"), "title");
    }
  });
  ReadList(O, "groupMemberships", P->Groups(), [](TLinkedInGroup* G, const TJSONObject* I) {
    const TJSONObject* group = ObjectOf(I, "group");
    G->ID = Text(group, "id");
    G->GroupName = Text(group, "name");
    G->MembershipState = Text(ObjectOf(I, "membershipState"), "code");
  });
  ReadList(O, "recommendationsReceived", P->Recommendations(),
           [](TLinkedInRecommendation* R, const TJSONObject* I) {
             R->ID = Text(I, "id");
             R->RecommendationText = Text(I, "recommendationText");
             R->RecommendationType = Text(ObjectOf(I, "recommendationType"), "code");
             const TJSONObject* recommender = ObjectOf(I, "recommender");
             R->Recommender()->ID = Text(recommender, "id");
             R->Recommender()->FirstName = Text(recommender, "firstName");
             R->Recommender()->LastName = Text(recommender, "lastName");
           });
}

}  // namespace nephora::linkedin
