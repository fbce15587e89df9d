// Every component of the palette as a development environment meets it: on its page, made on
// a form, its form written; and with its published properties set, a form file that reads
// back to the same values.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/markup/FormFiles.h"
#include "platform/objects/Registration.h"
#include "platform/objects/Streams.h"
#include "platform/objects/StringList.h"
#include "platform/objects/TypInfo.h"
#include "platform/ui/Forms.h"
#include "support/DesignHost.h"

namespace nephora::test {
namespace {

std::string FormText(TComponent& Root) {
  TStringStream out;
  TWriter writer(out);
  writer.StoreSecrets = true;
  writer.WriteRootComponent(Root);
  return out.DataString();
}

std::unique_ptr<TComponent> ReadBack(const std::string& Text) {
  TStringStream in(Text);
  return TReader(in).ReadRootComponent();
}

// The object a property holds that its holder owns: no component, or a subcomponent of it.
TObject* OwnedObject(TObject& Holder, const TPropInfo* P) {
  TObject* value = GetObjectProp(&Holder, P);
  auto* component = dynamic_cast<TComponent*>(value);
  if (component != nullptr &&
      (!component->IsSubComponent() || component->Owner() != dynamic_cast<TComponent*>(&Holder)))
    return nullptr;
  return value;
}

bool Streamed(TObject& Obj, const TPropInfo* P) {
  return !P->IsWriteOnly() && IsStoredProp(&Obj, P);
}

// Gives every published property of Obj that a form stores a value other than its default
// (a property whose setter refuses the value keeps its own); lists and collections get an
// entry, owned objects the same treatment.
void Fill(TObject& Obj, int Depth) {
  if (Depth > 4) return;
  for (const TPropInfo* p : ClassOf(&Obj)->Properties()) {
    if (!Streamed(Obj, p)) continue;
    const TTypeKind kind = p->Kind();
    if (kind == tkClass) {
      TObject* owned = OwnedObject(Obj, p);
      if (owned == nullptr) continue;
      try {
        if (auto* strings = dynamic_cast<TStrings*>(owned)) {
          strings->Add("first " + p->Name());
          strings->Add("second");
        } else if (auto* collection = dynamic_cast<TCollection*>(owned)) {
          Fill(*collection->Add(), Depth + 1);
        } else {
          Fill(*owned, Depth + 1);
        }
      } catch (const Exception&) {
      }
      continue;
    }
    // "Active" opens a data set or checks an aggregate's expression: not a value to invent.
    if (p->IsReadOnly() || p->Name() == "Active") continue;
    try {
      switch (kind) {
        case tkUString:
          SetStrProp(&Obj, p, "V" + p->Name());
          break;
        case tkInteger:
        case tkInt64:
          SetOrdProp(&Obj, p, GetOrdProp(&Obj, p) + 3);
          break;
        case tkChar:
          SetOrdProp(&Obj, p, 'q');
          break;
        case tkEnumeration: {
          const TTypeInfo* t = p->PropType();
          const std::int64_t v = GetOrdProp(&Obj, p);
          SetOrdProp(&Obj, p, v < t->MaxValue ? v + 1 : t->MinValue);
          break;
        }
        case tkSet:
          SetOrdProp(&Obj, p, GetOrdProp(&Obj, p) ^ 1);
          break;
        case tkFloat:
          SetFloatProp(&Obj, p, GetFloatProp(&Obj, p) + 2.5);
          break;
        default:
          break;
      }
    } catch (const Exception&) {
    }
  }
}

// "Path = value" of every stored property of Obj and of the objects it owns, in order.
void Snapshot(TObject& Obj, const std::string& Path, std::vector<std::string>& Out, int Depth) {
  if (Depth > 4) return;
  for (const TPropInfo* p : ClassOf(&Obj)->Properties()) {
    if (!Streamed(Obj, p)) continue;
    const std::string path = Path + "." + p->Name();
    const TTypeKind kind = p->Kind();
    if (kind == tkMethod) continue;
    if (kind != tkClass) {
      if (!p->IsReadOnly()) Out.push_back(path + " = " + GetPropText(&Obj, p));
      continue;
    }
    TObject* value = GetObjectProp(&Obj, p);
    TObject* owned = OwnedObject(Obj, p);
    if (owned == nullptr) {
      auto* component = dynamic_cast<TComponent*>(value);
      Out.push_back(path + " = @" + (component != nullptr ? component->Name() : std::string()));
    } else if (auto* strings = dynamic_cast<TStrings*>(owned)) {
      Out.push_back(path + " = " + strings->Text());
    } else if (auto* collection = dynamic_cast<TCollection*>(owned)) {
      Out.push_back(path + ".Count = " + std::to_string(collection->Count()));
      for (int i = 0; i < collection->Count(); ++i)
        Snapshot(*collection->Items(i), path + "[" + std::to_string(i) + "]", Out, Depth + 1);
    } else {
      Snapshot(*owned, path, Out, Depth + 1);
    }
  }
}

std::vector<std::string> Snapshot(TComponent& C) {
  std::vector<std::string> out;
  Snapshot(C, C.ClassName(), out, 0);
  return out;
}

// Every class on the palette, sorted (bytewise).
const char* const kPaletteClasses[] = {
    "TCloudDataSet", "TCloudDataStoreAdapter", "TCloudTreeViewAdapter", "TWexAmazonCloudDrive",
    "TWexBarcode", "TWexBoxNetDrive", "TWexBulkSMS", "TWexCalDav", "TWexCalDavFilter",
    "TWexCardDav", "TWexCardDavFilter", "TWexCloudConvert", "TWexCloudExifImage", "TWexCloudImage",
    "TWexCloudKit", "TWexCloudLookupEdit", "TWexCloudinary", "TWexDropBox", "TWexDropBoxDataStore",
    "TWexEsendex", "TWexExceptionLess", "TWexFacebook", "TWexFirebase",
    "TWexFirebaseObjectDatabase", "TWexFlickr", "TWexFourSquare", "TWexGAnalytics",
    "TWexGCalendar", "TWexGContacts", "TWexGDataStore", "TWexGDrive", "TWexGMail", "TWexGPlaces",
    "TWexGSheets", "TWexGTasks", "TWexGoogleLocationLookupProvider", "TWexGoogleLookupProvider",
    "TWexGooglePhotos", "TWexHiDrive", "TWexHubic", "TWexIPLocation", "TWexImgur", "TWexInstagram",
    "TWexLinkedIn", "TWexLiveCalendar", "TWexLiveContacts", "TWexMSBingSpeech",
    "TWexMSComputerVision", "TWexMSEmotion", "TWexOneDrive", "TWexOutlookCalendar",
    "TWexOutlookContacts", "TWexOutlookMail", "TWexPayPal", "TWexPicasa", "TWexPryv",
    "TWexPushOver", "TWexSkyDrive", "TWexTabulo", "TWexTabuloConnection", "TWexTabuloDataSet",
    "TWexTelApi", "TWexTrello", "TWexTwilio", "TWexTwitter", "TWexURLShortener", "TWexWeather",
    "TWexWeatherLocationLookupProvider", "TWexWebDav", "TWexWebDavCollectionFieldDataSet",
    "TWexWebDavDataSet", "TWexWebDavFilter", "TWexWebDavStorage", "TWexWebDavSync",
    "TWexYandexDisk", "TWexYouTube", "TiCloudCalendar", "TiCloudContacts",
};

class PaletteFormsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(Host.Package(), nullptr); }
  DesignHost Host{NEPHORA_DESIGN_PLUGIN};
};

TEST_F(PaletteFormsTest, EveryClassIsOnItsPageMadeOnAFormAndWritten) {
  std::vector<std::string> registered;
  for (const TPaletteEntry& e : PaletteComponents()) registered.push_back(e.Class->ClassName());
  std::sort(registered.begin(), registered.end());
  EXPECT_EQ(registered, std::vector<std::string>(std::begin(kPaletteClasses),
                                                 std::end(kPaletteClasses)));
  auto form = MakeComponent<TForm>();
  for (const char* name : kPaletteClasses) {
    SCOPED_TRACE(name);
    EXPECT_EQ(PalettePage(name), kPalettePage);
    const TClass* cls = GetClass(name);
    ASSERT_NE(cls, nullptr);
    ASSERT_TRUE(cls->CanCreate());
    TComponent* made = cls->CreateComponent(form.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Owner(), form.get());
    const std::string text = FormText(*made);
    EXPECT_EQ(text.rfind(std::string("nephora-form 1\ncomponent ") + name, 0), 0u) << text;
  }
}

// A form of each class with every published property set reads back to the same values, and
// is written again as the same text.
TEST_F(PaletteFormsTest, EveryClassWithItsPropertiesSetReadsBackEqual) {
  // Their setters ask the service (a table's metadata, the account's home), so invented
  // values would send requests; their default forms are written above.
  const std::string askTheService[] = {"TWexTabulo", "TWexTabuloConnection", "TWexTabuloDataSet",
                                       "TiCloudCalendar", "TiCloudContacts"};
  for (const char* name : kPaletteClasses) {
    SCOPED_TRACE(name);
    if (std::find(std::begin(askTheService), std::end(askTheService), name) !=
        std::end(askTheService))
      continue;
    std::unique_ptr<TComponent> original(
        static_cast<TComponent*>(GetClass(name)->Create().release()));
    original->SetName("Original");
    Fill(*original, 0);
    const std::string text = FormText(*original);
    std::unique_ptr<TComponent> copy;
    try {
      copy = ReadBack(text);
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message() << "\n" << text;
      continue;
    }
    EXPECT_EQ(Snapshot(*copy), Snapshot(*original)) << text;
    EXPECT_EQ(FormText(*copy), text);
  }
}

}  // namespace
}  // namespace nephora::test
