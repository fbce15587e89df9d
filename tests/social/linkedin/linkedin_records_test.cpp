// The LinkedIn records: new records and items, Add on every collection, Assign of every
// class (what is copied, what is not, deep copies) and clean destruction.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/StringList.h"
#include "social/linkedin/CloudCustomLinkedIn.h"

namespace nephora::linkedin {
namespace {

// A company with a value in every property and an item or line in every list.
void FillCompany(TLinkedInCompany& C, const std::string& Tag) {
  C.ID = Tag + "id";
  C.CompanyName = Tag + "name";
  // Size, CompanyType and StockExchange are fixed rather than tagged, so ExpectCompany checks them
  // as literals whatever the Tag.
  C.Size = "11-50";
  C.Description = Tag + "desc";
  C.Website = "https://" + Tag + ".example";
  C.ImageURL = Tag + "logo";
  C.CompanyType = "Privately Held";
  C.Ticker = Tag + "TCK";
  C.BlogURL = Tag + "blog";
  C.TwitterID = Tag + "tw";
  C.StockExchange = "NYS";
  // Two specialty lines, one industry and one location, so a copy that drops or shares list
  // entries shows in ExpectCompany.
  C.Specialties()->Add(Tag + "spec1");
  C.Specialties()->Add(Tag + "spec2");
  TLinkedInObject* industry = C.Industries()->Add();
  industry->ID = "4";
  industry->ObjectName = Tag + "Software";
  industry->ObjectType = loIndustry;
  TLinkedInLocation* office = C.Locations()->Add();
  office->City = Tag + "city";
  office->Phone2 = Tag + "phone2";
}

// Checks every value FillCompany sets with the same Tag. Callers run it after the source record
// has been freed, so passing it also shows that the copy owns its lists and nested objects.
void ExpectCompany(const TLinkedInCompany& C, const std::string& Tag) {
  EXPECT_EQ(C.ID, Tag + "id");
  EXPECT_EQ(C.CompanyName, Tag + "name");
  EXPECT_EQ(C.Size, "11-50");
  EXPECT_EQ(C.Description, Tag + "desc");
  EXPECT_EQ(C.Website, "https://" + Tag + ".example");
  EXPECT_EQ(C.ImageURL, Tag + "logo");
  EXPECT_EQ(C.CompanyType, "Privately Held");
  EXPECT_EQ(C.Ticker, Tag + "TCK");
  EXPECT_EQ(C.BlogURL, Tag + "blog");
  EXPECT_EQ(C.TwitterID, Tag + "tw");
  EXPECT_EQ(C.StockExchange, "NYS");
  // Text() joins the lines, each ending in CR LF, e.g. Tag "s" gives "sspec1\r\nsspec2\r\n".
  EXPECT_EQ(C.Specialties()->Text(), Tag + "spec1\r\n" + Tag + "spec2\r\n");
  ASSERT_EQ(C.Industries()->Count(), 1);
  EXPECT_EQ(C.Industries()->Items(0)->ObjectName, Tag + "Software");
  EXPECT_EQ(C.Industries()->Items(0)->ObjectType, loIndustry);
  ASSERT_EQ(C.Locations()->Count(), 1);
  EXPECT_EQ(C.Locations()->Items(0)->City, Tag + "city");
  EXPECT_EQ(C.Locations()->Items(0)->Phone2, Tag + "phone2");
}

// A profile with every value set and an item in every list.
void FillProfile(TLinkedInProfile& P, const std::string& Tag) {
  // The counter gives each field a distinct value. With Tag "s", RequestURL gets "s0", ID "s1",
  // Honors "s11" and Summary "s19", so a field copied into the wrong place would show.
  int n = 0;
  for (std::string* s :
       {&P.RequestURL,    &P.ID,           &P.FirstName,        &P.LastName,    &P.MaidenName,
        &P.FormattedName, &P.EmailAddress, &P.Location,         &P.CountryCode, &P.PublicProfileURL,
        &P.Associations,  &P.Honors,       &P.ProposalComments, &P.MainAddress, &P.Headline,
        &P.Industry,      &P.Interests,    &P.PictureURL,       &P.Specialties, &P.Summary})
    *s = Tag + std::to_string(n++);  // a value of its own for each field
  // The non-text values all differ from a new profile's zeros, so a target that keeps zero after
  // Assign shows that Assign skips them.
  P.ConnectionsCount = 500;
  P.ConnectionsCapped = true;
  P.Distance = 2;
  P.LastModified = 45000.5;
  P.BirthDate = 30000;
  // One item in every list. Some items carry nested records (position and bookmark companies,
  // recommender, share author), so deep copies and nested destruction are exercised.
  P.Languages()->Add()->LanguageName = Tag + "German";
  P.Skills()->Add()->SkillName = Tag + "C++";
  TLinkedInPosition* job = P.Positions()->Add();
  job->Title = Tag + "Engineer";
  job->Summary = Tag + "summary";
  FillCompany(*job->Company(), Tag);
  P.Resources()->Add()->URL = Tag + "res";
  P.Educations()->Add()->SchoolName = Tag + "school";
  P.Following()->Add()->ObjectName = Tag + "followed";
  P.IMAccounts()->Add()->AccountName = Tag + "im";
  P.Publications()->Add()->PublicationTitle = Tag + "pub";
  P.Patents()->Add()->PatentTitle = Tag + "patent";
  P.Certifications()->Add()->CertificationName = Tag + "cert";
  P.Courses()->Add()->CourseName = Tag + "course";
  P.VolunteerExperience()->Add()->Role = Tag + "role";
  FillCompany(*P.JobBookmarks()->Add()->Company(), Tag);
  P.Groups()->Add()->GroupName = Tag + "group";
  TLinkedInRecommendation* rec = P.Recommendations()->Add();
  rec->RecommendationText = Tag + "great";
  rec->Recommender()->FirstName = Tag + "Ann";
  P.PhoneNumbers()->Add()->PhoneNumber = Tag + "555";
  P.CurrentShare()->Comment = Tag + "comment";
  P.CurrentShare()->TimeStamp = 45001;
  P.CurrentShare()->Author()->LastName = Tag + "Author";
}

// A T whose text fields Texts each hold a value of their own (and whose other fields Extra
// sets) is assigned to a new T; every text must come across. Answers the copy.
template <class T>
std::unique_ptr<T> CopyOf(std::initializer_list<std::string T::*> Texts,
                          void (*Extra)(T&) = nullptr) {
  // source lives only in this call while the returned target is read after it is gone, so the
  // checks rest on Assign copying values into the target.
  T source;
  int n = 0;
  // Loop over pointers to members: fields get "v0", "v1" and so on, in the order given.
  for (auto field : Texts) source.*field = "v" + std::to_string(n++);
  if (Extra != nullptr) Extra(source);
  auto target = std::make_unique<T>();
  target->Assign(&source);
  // ClassName labels a failure, since this one check runs for many item types.
  for (auto field : Texts) EXPECT_EQ((*target).*field, source.*field) << source.ClassName();
  return target;
}

// Every list getter of a new profile answers an existing, empty collection, and the nested share
// and its author exist from the start.
TEST(LinkedInRecords, NewRecordsOwnEmptyObjects) {
  TLinkedInProfile p;
  const std::vector<const TCollection*> lists = {
      p.Positions(),       p.Publications(), p.Patents(),
      p.Languages(),       p.Skills(),       p.Certifications(),
      p.Educations(),      p.Courses(),      p.VolunteerExperience(),
      p.Recommendations(), p.Following(),    p.JobBookmarks(),
      p.Groups(),          p.Resources(),    p.PhoneNumbers(),
      p.IMAccounts()};
  for (const TCollection* list : lists) {
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count(), 0) << list->ClassName();
  }
  ASSERT_NE(p.CurrentShare(), nullptr);
  ASSERT_NE(p.CurrentShare()->Author(), nullptr);
  EXPECT_EQ(p.CurrentShare()->Author()->ID, "");
  EXPECT_EQ(p.CurrentShare()->TimeStamp, 0);

  TLinkedInJob job;
  ASSERT_NE(job.Company(), nullptr);
  ASSERT_NE(job.JobPoster(), nullptr);
  EXPECT_EQ(job.Industries()->Count(), 0);
  EXPECT_EQ(job.Company()->Specialties()->Count(), 0);
  EXPECT_EQ(job.Company()->Locations()->Count(), 0);
  EXPECT_EQ(job.PostingDate, 0);

  // Search parameters start without filters.
  EXPECT_EQ(TPeopleSearchParam().CountryCode, icNone);
  EXPECT_EQ(TCompanySearchParam().CountryCode, icNone);
  // IndustryCode 0 is the no-filter value; SearchCompany adds no industry facet for 0 or below.
  EXPECT_EQ(TCompanySearchParam().IndustryCode, 0);
  EXPECT_EQ(TJobSearchParam().CountryCode, icNone);
}

// For each collection type, Add is called twice and the second item is checked: its class, that it
// sits at the end and belongs to the collection, and that it starts in its zero state with its
// owned objects already made.
TEST(LinkedInRecords, AddAppendsAZeroValuedItemWithItsOwnedObjects) {
  TLinkedInProfile p;
  TLinkedInConnections connections;
  TPeopleResults people;
  TCompanyResults companies;
  TJobResults jobs;
  TLinkedInLocations locations;
  // Each case pairs a collection with the class name its Add must produce and a predicate for the
  // new item's zero state.
  struct Case {
    const char* itemClass;
    TCollection* list;
    std::function<bool(TCollectionItem*)> zero;  // the item's values and owned objects
  } const cases[] = {
      {"TLinkedInLanguage", p.Languages(),
       [](TCollectionItem* i) { return static_cast<TLinkedInLanguage*>(i)->LanguageName.empty(); }},
      {"TLinkedInSkill", p.Skills(),
       [](TCollectionItem* i) { return static_cast<TLinkedInSkill*>(i)->SkillName.empty(); }},
      {"TLinkedInPosition", p.Positions(),
       [](TCollectionItem* i) {
         auto* x = static_cast<TLinkedInPosition*>(i);
         // A new position already owns a company whose industries list is empty, and its flag and
         // dates start false or zero.
         return x->Company() != nullptr && x->Company()->Industries()->Count() == 0 &&
                !x->IsCurrent && x->StartMonth == 0 && x->EndYear == 0;
       }},
      {"TLinkedInResource", p.Resources(),
       [](TCollectionItem* i) { return static_cast<TLinkedInResource*>(i)->URL.empty(); }},
      {"TLinkedInEducation", p.Educations(),
       [](TCollectionItem* i) { return static_cast<TLinkedInEducation*>(i)->Degree.empty(); }},
      {"TLinkedInObject", p.Following(),
       [](TCollectionItem* i) {
         // A new followed object is expected to report loCompany as its type.
         return static_cast<TLinkedInObject*>(i)->ObjectType == loCompany;
       }},
      {"TLinkedInPhoneNumber", p.PhoneNumbers(),
       [](TCollectionItem* i) {
         // A new phone number is expected to report lpHome as its type.
         return static_cast<TLinkedInPhoneNumber*>(i)->PhoneType == lpHome;
       }},
      {"TLinkedInIMAccount", p.IMAccounts(),
       [](TCollectionItem* i) {
         // A new IM account is expected to report liAIM as its type.
         return static_cast<TLinkedInIMAccount*>(i)->AccountType == liAIM;
       }},
      {"TLinkedInPublication", p.Publications(),
       [](TCollectionItem* i) {
         return static_cast<TLinkedInPublication*>(i)->PublicationDate == 0;
       }},
      {"TLinkedInPatent", p.Patents(),
       [](TCollectionItem* i) { return static_cast<TLinkedInPatent*>(i)->PatentDate == 0; }},
      {"TLinkedInCertification", p.Certifications(),
       [](TCollectionItem* i) {
         return static_cast<TLinkedInCertification*>(i)->CertificationName.empty();
       }},
      {"TLinkedInCourse", p.Courses(),
       [](TCollectionItem* i) { return static_cast<TLinkedInCourse*>(i)->Number.empty(); }},
      {"TLinkedInVolunteer", p.VolunteerExperience(),
       [](TCollectionItem* i) { return static_cast<TLinkedInVolunteer*>(i)->Role.empty(); }},
      {"TLinkedInJobBookmark", p.JobBookmarks(),
       [](TCollectionItem* i) {
         auto* x = static_cast<TLinkedInJobBookmark*>(i);
         // A new bookmark owns a company, and both flags and the saved time start false or zero.
         return x->Company() != nullptr && !x->IsApplied && !x->IsActive && x->SavedTimestamp == 0;
       }},
      {"TLinkedInGroup", p.Groups(),
       [](TCollectionItem* i) { return static_cast<TLinkedInGroup*>(i)->MembershipState.empty(); }},
      {"TLinkedInRecommendation", p.Recommendations(),
       [](TCollectionItem* i) {
         auto* x = static_cast<TLinkedInRecommendation*>(i);
         // The recommender is a full profile owned by the recommendation, with its own empty
         // lists.
         return x->Recommender() != nullptr && x->Recommender()->Skills()->Count() == 0;
       }},
      {"TLinkedInConnection", &connections,
       [](TCollectionItem* i) {
         auto* x = static_cast<TLinkedInConnection*>(i);
         // A connection owns a profile, and that profile's share owns an author, so one Add builds
         // three nested objects.
         return x->Profile() != nullptr && x->Profile()->CurrentShare()->Author() != nullptr;
       }},
      {"TLinkedInLocation", &locations,
       [](TCollectionItem* i) { return static_cast<TLinkedInLocation*>(i)->Phone2.empty(); }},
      {"TPeopleResult", &people,
       [](TCollectionItem* i) { return static_cast<TPeopleResult*>(i)->LastName.empty(); }},
      {"TCompanyResult", &companies,
       [](TCollectionItem* i) { return static_cast<TCompanyResult*>(i)->CompanyName.empty(); }},
      {"TJobResult", &jobs,
       [](TCollectionItem* i) {
         auto* x = static_cast<TJobResult*>(i);
         return x->Company() != nullptr && x->Position.empty();
       }},
  };
  // Two items rather than one, so the check can show that Add appends (Items(1) is the new one)
  // and returns distinct objects.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itemClass);
    TCollectionItem* first = c.list->Add();
    TCollectionItem* second = c.list->Add();
    EXPECT_EQ(second->ClassName(), c.itemClass);
    EXPECT_EQ(c.list->Count(), 2);
    EXPECT_EQ(c.list->Items(1), second);  // appended
    EXPECT_NE(first, second);
    // Each item points back to the collection that owns it, which the deletion tests below depend
    // on.
    EXPECT_EQ(second->Collection(), c.list);
    EXPECT_TRUE(c.zero(second));
  }
}

// Assign copies what each class lists, deep; a source of another class changes nothing.
TEST(LinkedInRecords, AssignCopiesWhatEachClassLists) {
  struct Case {
    const char* name;
    std::function<void()> check;
  } const cases[] = {
      {"profile",
       [] {
         // The source is on the heap so it can be freed part way through, showing that the target
         // does not refer to it.
         auto source = std::make_unique<TLinkedInProfile>();
         FillProfile(*source, "s");
         TLinkedInProfile target;
         // Target values set before Assign show what Assign leaves untouched: the phone numbers,
         // the birth date and Honors keep these values.
         target.PhoneNumbers()->Add()->PhoneNumber = "kept";
         target.BirthDate = 1;
         target.Honors = "kept";
         target.Assign(source.get());
         EXPECT_EQ(target.ID, source->ID);
         EXPECT_EQ(target.RequestURL, source->RequestURL);
         EXPECT_EQ(target.MaidenName, source->MaidenName);
         EXPECT_EQ(target.Summary, source->Summary);
         EXPECT_EQ(target.Specialties, source->Specialties);
         // Each of these fifteen lists holds one item after the copy, and that item is a new
         // object rather than the source's.
         const std::vector<std::pair<const TCollection*, const TCollection*>> lists = {
             {target.Languages(), source->Languages()},
             {target.Skills(), source->Skills()},
             {target.Positions(), source->Positions()},
             {target.Resources(), source->Resources()},
             {target.Educations(), source->Educations()},
             {target.Following(), source->Following()},
             {target.IMAccounts(), source->IMAccounts()},
             {target.Publications(), source->Publications()},
             {target.Patents(), source->Patents()},
             {target.Certifications(), source->Certifications()},
             {target.Courses(), source->Courses()},
             {target.VolunteerExperience(), source->VolunteerExperience()},
             {target.JobBookmarks(), source->JobBookmarks()},
             {target.Groups(), source->Groups()},
             {target.Recommendations(), source->Recommendations()}};
         for (const auto& [copy, original] : lists) {
           EXPECT_EQ(copy->Count(), 1) << copy->ClassName();
           EXPECT_NE(copy->Items(0), original->Items(0)) << copy->ClassName();
         }
         // Not copied.
         ASSERT_EQ(target.PhoneNumbers()->Count(), 1);
         EXPECT_EQ(target.PhoneNumbers()->Items(0)->PhoneNumber, "kept");
         EXPECT_EQ(target.BirthDate, 1);
         EXPECT_EQ(target.Honors, "kept");
         // These text fields and the numbers below are set on the source but stay empty or zero on
         // the target, because the profile's Assign does not copy them.
         for (const std::string* s :
              {&target.Location, &target.CountryCode, &target.PublicProfileURL,
               &target.Associations, &target.ProposalComments})
           EXPECT_EQ(*s, "");
         EXPECT_EQ(target.LastModified, 0);
         EXPECT_EQ(target.Distance, 0);
         EXPECT_EQ(target.ConnectionsCount, 0);
         EXPECT_FALSE(target.ConnectionsCapped);

         source.reset();  // the copies are the target's own
         EXPECT_EQ(target.CurrentShare()->Comment, "scomment");
         EXPECT_EQ(target.CurrentShare()->TimeStamp, 45001);
         EXPECT_EQ(target.CurrentShare()->Author()->LastName, "sAuthor");
         EXPECT_EQ(target.Positions()->Items(0)->Title, "sEngineer");
         EXPECT_EQ(target.Positions()->Items(0)->Summary, "");  // a position's Summary stays
         ExpectCompany(*target.Positions()->Items(0)->Company(), "s");
         ExpectCompany(*target.JobBookmarks()->Items(0)->Company(), "s");
         // The recommender was filled only with a first name; its copy must survive the source's
         // release.
         EXPECT_EQ(target.Recommendations()->Items(0)->Recommender()->FirstName, "sAnn");
         EXPECT_EQ(target.Languages()->Items(0)->LanguageName, "sGerman");
       }},
      {"position",
       [] {
         // Source and target share one collection, so Delete(0) can free the source and its
         // company before the checks.
         TLinkedInPositions list;
         TLinkedInPosition* s = list.Add();
         s->ID = "p1";
         s->Title = "CTO";
         s->IsCurrent = true;
         s->StartMonth = 3;
         s->StartYear = 2010;
         s->EndMonth = 4;
         s->EndYear = 2012;
         // Summary is not among the fields a position copies, so the target keeps "kept".
         s->Summary = "not copied";
         FillCompany(*s->Company(), "c");
         TLinkedInPosition* t = list.Add();
         t->Summary = "kept";
         t->Assign(s);
         // After Delete(0) the target moves to index 0, but the pointer t still names it.
         list.Delete(0);  // the source and its company go
         EXPECT_EQ(t->ID, "p1");
         EXPECT_EQ(t->Title, "CTO");
         EXPECT_TRUE(t->IsCurrent);
         EXPECT_EQ(t->StartMonth, 3);
         EXPECT_EQ(t->StartYear, 2010);
         EXPECT_EQ(t->EndMonth, 4);
         EXPECT_EQ(t->EndYear, 2012);
         EXPECT_EQ(t->Summary, "kept");
         ExpectCompany(*t->Company(), "c");
       }},
      {"job result",
       [] {
         TJobResults list;
         TJobResult* s = list.Add();
         s->ID = "j1";
         s->Description = "d";
         s->Location = "Berlin";
         // A job result's Assign skips Position, so the target's stays empty.
         s->Position = "not copied";
         FillCompany(*s->Company(), "c");
         TJobResult* t = list.Add();
         t->Assign(s);
         list.Delete(0);
         EXPECT_EQ(t->ID, "j1");
         EXPECT_EQ(t->Description, "d");
         EXPECT_EQ(t->Location, "Berlin");
         EXPECT_EQ(t->Position, "");
         ExpectCompany(*t->Company(), "c");
       }},
      {"job bookmark",
       [] {
         TLinkedInJobBookmarks list;
         TLinkedInJobBookmark* s = list.Add();
         s->ID = "b1";
         // A bookmark copies every field set here, the time, both flags and the nested company
         // included.
         s->SavedTimestamp = 44000;
         s->PositionTitle = "Dev";
         s->Description = "d";
         s->IsActive = true;
         s->IsApplied = true;
         FillCompany(*s->Company(), "c");
         TLinkedInJobBookmark* t = list.Add();
         t->Assign(s);
         list.Delete(0);
         EXPECT_EQ(t->ID, "b1");
         EXPECT_EQ(t->SavedTimestamp, 44000);
         EXPECT_EQ(t->PositionTitle, "Dev");
         EXPECT_EQ(t->Description, "d");
         EXPECT_TRUE(t->IsActive);
         EXPECT_TRUE(t->IsApplied);
         ExpectCompany(*t->Company(), "c");
       }},
      {"recommendation and connection",
       [] {
         TLinkedInRecommendations recs;
         TLinkedInRecommendation* s = recs.Add();
         s->ID = "r1";
         s->RecommendationType = "colleague";
         s->RecommendationText = "good";
         s->Recommender()->ID = "m1";
         // Honors on the nested recommender is not copied, in line with the profile Assign that
         // skips Honors.
         s->Recommender()->Honors = "not copied";
         TLinkedInRecommendation* t = recs.Add();
         t->Assign(s);
         EXPECT_EQ(t->ID, "r1");
         EXPECT_EQ(t->RecommendationType, "colleague");
         EXPECT_EQ(t->RecommendationText, "good");
         EXPECT_EQ(t->Recommender()->ID, "m1");
         EXPECT_EQ(t->Recommender()->Honors, "");
         // The recommender is copied into the target's own profile object, not shared with the
         // source.
         EXPECT_NE(t->Recommender(), s->Recommender());

         TLinkedInConnections connections;
         TLinkedInConnection* a = connections.Add();
         FillProfile(*a->Profile(), "a");
         TLinkedInConnection* b = connections.Add();
         b->Assign(a);
         EXPECT_EQ(b->Profile()->ID, a->Profile()->ID);
         // The connection copies its profile through the profile's Assign, so the lists it copies
         // come across and the phone numbers do not.
         EXPECT_EQ(b->Profile()->Skills()->Count(), 1);
         EXPECT_EQ(b->Profile()->PhoneNumbers()->Count(), 0);  // as the profile's Assign
       }},
      {"items of plain values",
       [] {
         using L = TLinkedInLanguage;
         // Plain-value items: each listed text must come across. The returned copy is then checked
         // for the one non-text field that Extra sets.
         CopyOf<L>({&L::ID, &L::LanguageName});
         using S = TLinkedInSkill;
         CopyOf<S>({&S::ID, &S::SkillName});
         using R = TLinkedInResource;
         CopyOf<R>({&R::ID, &R::ResourceName, &R::URL});
         using E = TLinkedInEducation;
         CopyOf<E>({&E::ID, &E::Degree, &E::SchoolName});
         using O = TLinkedInObject;
         // Extra gives the enum a value other than the default, so a copy that skipped it would
         // fail.
         EXPECT_EQ(
             CopyOf<O>({&O::ID, &O::ObjectName}, [](O& x) { x.ObjectType = loPeople; })->ObjectType,
             loPeople);
         using P = TLinkedInPhoneNumber;
         EXPECT_EQ(CopyOf<P>({&P::PhoneNumber}, [](P& x) { x.PhoneType = lpMobile; })->PhoneType,
                   lpMobile);
         using I = TLinkedInIMAccount;
         EXPECT_EQ(CopyOf<I>({&I::AccountName}, [](I& x) { x.AccountType = liGTalk; })->AccountType,
                   liGTalk);
         using U = TLinkedInPublication;
         EXPECT_EQ(
             CopyOf<U>({&U::ID, &U::PublicationTitle}, [](U& x) { x.PublicationDate = 40000; })
                 ->PublicationDate,
             40000);
         using T = TLinkedInPatent;
         EXPECT_EQ(
             CopyOf<T>({&T::ID, &T::PatentTitle}, [](T& x) { x.PatentDate = 41000; })->PatentDate,
             41000);
         using C = TLinkedInCertification;
         CopyOf<C>({&C::ID, &C::CertificationName});
         using K = TLinkedInCourse;
         CopyOf<K>({&K::ID, &K::CourseName, &K::Number});
         using V = TLinkedInVolunteer;
         CopyOf<V>({&V::ID, &V::Organization, &V::Role});
         using G = TLinkedInGroup;
         CopyOf<G>({&G::ID, &G::GroupName, &G::MembershipState});
         using W = TLinkedInLocation;
         // A location has no ID; all ten of its text fields are listed.
         CopyOf<W>({&W::Street1, &W::Street2, &W::City, &W::State, &W::PostalCode, &W::CountryCode,
                    &W::RegionCode, &W::Phone1, &W::Phone2, &W::Description});
         using X = TPeopleResult;
         CopyOf<X>({&X::ID, &X::FirstName, &X::LastName});
         using Y = TCompanyResult;
         CopyOf<Y>({&Y::ID, &Y::CompanyName});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check();
  }
}

// Assign from an item of another class is ignored: the target keeps its values and no exception
// escapes.
TEST(LinkedInRecords, ASourceOfAnotherClassChangesNothing) {
  TLinkedInSkill skill;
  skill.ID = "s1";
  skill.SkillName = "C++";
  TLinkedInLanguage language;
  language.ID = "kept";
  // A skill assigned into a language: the ID stays "kept" and the name stays empty.
  language.Assign(&skill);
  EXPECT_EQ(language.ID, "kept");
  EXPECT_EQ(language.LanguageName, "");

  TLinkedInProfile profile;
  profile.ID = "kept";
  TLinkedInPosition position;
  position.Title = "kept";
  TJobResult result;
  result.Position = "kept";
  // Every class with an Assign of its own, from a source of another class.
  std::vector<TPersistent*> targets = {&profile, &position, &result, &language};
  for (TPersistent* target : targets) {
    SCOPED_TRACE(target->ClassName());
    EXPECT_NO_THROW(target->Assign(&skill));
  }
  // The reverse, a language into a skill, also leaves the skill's values alone.
  skill.Assign(&language);
  EXPECT_EQ(skill.ID, "s1");
  // The four Assign calls in the loop did not touch their targets either.
  EXPECT_EQ(profile.ID, "kept");
  EXPECT_EQ(position.Title, "kept");
  EXPECT_EQ(result.Position, "kept");
}

// Run under AddressSanitizer, these steps show each owned object freed exactly once, whether the
// list is cleared, the record destroyed or an item deleted directly.
TEST(LinkedInRecords, ClearingAndDestroyingFreesEachOwnedObjectOnce) {
  TLinkedInJobBookmarks bookmarks;
  for (int i = 0; i < 3; ++i) FillCompany(*bookmarks.Add()->Company(), std::to_string(i));
  bookmarks.Clear();  // AddressSanitizer reports a double or missed free
  EXPECT_EQ(bookmarks.Count(), 0);
  // After Clear the collection still works: Add gives a fresh item with its own company and lists.
  FillCompany(*bookmarks.Add()->Company(), "again");
  EXPECT_EQ(bookmarks.Items(0)->Company()->Locations()->Count(), 1);

  {
    // The job, with a filled company, a filled poster profile and one industry, is destroyed when
    // this block ends.
    auto job = std::make_unique<TLinkedInJob>();
    FillCompany(*job->Company(), "j");
    FillProfile(*job->JobPoster(), "p");
    job->Industries()->Add();
  }
  {
    TJobResults results;
    FillCompany(*results.Add()->Company(), "r");
    delete results.Items(0);  // an item freed on its own leaves its collection
    EXPECT_EQ(results.Count(), 0);
    // Adding again after the direct delete shows the collection is still usable and owns the new
    // item.
    FillCompany(*results.Add()->Company(), "r");
  }
  {
    auto profile = std::make_unique<TLinkedInProfile>();
    FillProfile(*profile, "x");
    // The recommender is itself a profile and is filled in turn, so destruction walks two levels
    // of nested profiles.
    FillProfile(*profile->Recommendations()->Items(0)->Recommender(), "y");
  }
}

}  // namespace
}  // namespace nephora::linkedin
