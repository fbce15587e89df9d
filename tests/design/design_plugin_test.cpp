// The design-time plug-in as a development environment drives it: loading and unloading,
// the editors it registers, the application settings dialog and the picture editor.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudApp.h"
#include "design_fixture.h"
#include "imaging/CloudGDIPBase.h"
#include "imaging/CloudImage.h"
#include "platform/markup/FormFiles.h"
#include "platform/objects/Registration.h"
#include "platform/objects/Streams.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"
#include "storage/dropbox/CloudDropBox.h"
#include "support/DesignHost.h"

// Fontconfig and Pango keep process-wide caches that they never free; LeakSanitizer would
// report them at exit.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer reads this string at start-up: each line is a "leak:" pattern, and a leak whose
  // stack passes through a matching library is not reported.
  return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\n";
}

namespace nephora::test {
namespace {

using design::paDialog;
using design::TPropertyAttributes;

/// A dialog service that records the request and answers with Reply.
class RecordingDialogs : public IDialogService {
 public:
  // Installs itself as the process's dialog service and keeps what SetDialogService handed back,
  // which the destructor reinstalls; instances therefore have to end in the reverse order of their
  // creation.
  RecordingDialogs() : FPrevious(SetDialogService(this)) {}
  ~RecordingDialogs() override { SetDialogService(FPrevious); }
  TDialogReply Execute(const TDialogRequest& Request) override {
    // Every request is kept, so a test can count how many dialogs an editor asked for and read
    // their texts and filters.
    Requests.push_back(Request);
    // The same Reply answers every request; a test sets it before the call that shows the dialog.
    return Reply;
  }
  std::vector<TDialogRequest> Requests;
  TDialogReply Reply;

 private:
  IDialogService* FPrevious;
};

class DesignPluginTest : public DesignFixture {
 protected:
  void SetUp() override {
    DesignFixture::SetUp();
    // A failed assertion in the fixture (no plug-in package) stops here, so no component is made
    // on a form whose tests are already lost.
    if (HasFatalFailure()) return;
    Service = CreateComponent<dropbox::TWexDropBox>(Form.get());
    Service->SetName("DropBox1");
    Image = CreateComponent<TWexCloudImage>(Form.get());
    Image->SetName("Image1");
    // The image gets the form as parent as well as owner; the service has only an owner.
    Image->SetParent(Form.get());
  }

  dropbox::TWexDropBox* Service = nullptr;
  TWexCloudImage* Image = nullptr;
};

TEST(DesignPluginLoading, RegistersThePaletteAndHoldsADrawingSessionWhileLoaded) {
  // The count is read first and compared relatively, so sessions held elsewhere in the process do
  // not matter: loading adds one, unloading at the end of the scope takes it back.
  const int users = GdiplusSession().Users();
  {
    DesignHost host(NEPHORA_DESIGN_PLUGIN);
    ASSERT_NE(host.Package(), nullptr);
    EXPECT_EQ(GdiplusSession().Users(), users + 1);
    // One component of every palette registration of the library.
    for (const char* name :
         {"TWexDropBox", "TWexCloudImage", "TWexCloudLookupEdit", "TWexTabuloDataSet",
          "TCloudDataSet", "TCloudDataStoreAdapter", "TWexFirebase", "TWexFirebaseObjectDatabase",
          "TWexGDataStore", "TWexPryv", "TWexCloudExifImage", "TWexBarcode", "TWexCloudConvert",
          "TWexExceptionLess", "TWexIPLocation", "TWexMSBingSpeech", "TWexMSComputerVision",
          "TWexMSEmotion", "TWexPayPal", "TCloudTreeViewAdapter"})
      EXPECT_EQ(PalettePage(name), kPalettePage) << name;
    std::vector<std::string> editors;
    // Property editors come first and component editors after them, which fixes the order of the
    // expected list below.
    for (const auto& r : host.Package()->PropertyEditors()) editors.push_back(r.EditorClass);
    for (const auto& r : host.Package()->ComponentEditors()) editors.push_back(r.EditorClass);
    EXPECT_EQ(editors,
              (std::vector<std::string>{"TCloudAppProperty", "TCloudPictureProperty",
                                        "TWebDavFieldMappingEditor", "TTabuloTableNameProperty",
                                        "TTabuloFieldNameProperty", "TCloudDefaultEditor"}));
  }
  EXPECT_EQ(GdiplusSession().Users(), users);
  // Loaded again, it registers again without doubling anything.
  DesignHost again(NEPHORA_DESIGN_PLUGIN);
  ASSERT_NE(again.Package(), nullptr);
  // The six names above are five property editors and one component editor, so five here shows the
  // second load registered each property editor once.
  EXPECT_EQ(again.Package()->PropertyEditors().size(), 5u);
}

TEST_F(DesignPluginTest, TheEditorsOfTheServiceAndTheImage) {
  struct Case {
    const char* Name;
    TPersistent* Component;
    const char* Property;
    std::string Value;
    TPropertyAttributes Attributes;
  } const cases[] = {
      {"App of a service", Service, "app", "(CloudApp)", {paDialog}},
      {"WebPicture of the image", Image, "WebPicture", "(None)", {paDialog}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases ask for "app" and "WebPicture", while App is asked for as "App" further down, so
    // the host finds a property whatever its letter case.
    auto editor = Host->PropertyEditor(*Designer, c.Component, c.Property);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetValue(), c.Value);
    EXPECT_EQ(editor->GetAttributes(), c.Attributes);
  }
  // Typing a value into App changes nothing.
  Service->App()->SetKey("kept");
  // The App editor ignores typed text: the key stays as it was, and ModifiedCount stays at zero.
  Host->PropertyEditor(*Designer, Service, "App")->SetValue("other");
  EXPECT_EQ(Service->App()->Key(), "kept");
  EXPECT_EQ(Designer->ModifiedCount, 0);

  auto services = Host->ComponentEditor(*Designer, Service);
  EXPECT_EQ(services->GetVerbCount(), 1);
  EXPECT_EQ(services->GetVerb(0), "App settings");
  // The image's component editor offers no verbs, unlike the service's single "App settings" verb.
  EXPECT_EQ(Host->ComponentEditor(*Designer, Image)->GetVerbCount(), 0);
}

TEST_F(DesignPluginTest, TheSettingsDialogWritesAllFourOnOKAndNothingOnCancel) {
  Service->App()->Service = "Dropbox";
  Service->App()->DevURL = "https://www.dropbox.com/developers/apps";
  Service->App()->SetKey("old-key");
  Service->App()->SetSecret("old-secret");
  Service->App()->SetCallBackURL("http://127.0.0.1:8888");
  Service->App()->CallBackPort = 8888;

  // Cancel after edits, through the verb: nothing written.
  SetModalScript([](TForm& Dialog) {
    Named<TEdit>(Dialog, "EAppKey")->SetText("edited");
    Named<TSpinEdit>(Dialog, "ECallBackPort")->SetValue(1);
    Named<TButton>(Dialog, "Button2")->Click();
  });
  Host->ComponentEditor(*Designer, Service)->ExecuteVerb(0);
  EXPECT_EQ(Service->App()->Key(), "old-key");
  EXPECT_EQ(Service->App()->CallBackPort, 8888);

  // A double click: the dialog shows the settings; OK writes them.
  std::string caption, shownKey, shownSecret, shownURL, link;
  int shownPort = 0;
  // The captures are references because the script runs inside DoubleClick, before the checks
  // after it read them.
  SetModalScript([&](TForm& Dialog) {
    caption = Dialog.Caption;
    shownKey = Named<TEdit>(Dialog, "EAppKey")->Text();
    shownSecret = Named<TEdit>(Dialog, "EAppSecret")->Text();
    shownURL = Named<TEdit>(Dialog, "ECallBackURL")->Text();
    shownPort = Named<TSpinEdit>(Dialog, "ECallBackPort")->Value();
    link = Named<TLabel>(Dialog, "LURL")->Caption();
    // Key, secret and URL are typed with spaces around them; the checks expect key and secret
    // trimmed, the URL exactly as typed and the port 70000 as given.
    Named<TEdit>(Dialog, "EAppKey")->SetText("  new-key\t");
    Named<TEdit>(Dialog, "EAppSecret")->SetText(" new-secret ");
    Named<TEdit>(Dialog, "ECallBackURL")->SetText(" http://localhost:70000/cb ");
    Named<TSpinEdit>(Dialog, "ECallBackPort")->SetValue(70000);
    Named<TButton>(Dialog, "Button1")->Click();
  });
  // Compared with the count taken just before, so only the OK of this double click is measured.
  const int before = Designer->ModifiedCount;
  Host->DoubleClick(*Designer, Service);
  EXPECT_EQ(caption, "Cloud application settings : Dropbox");
  EXPECT_EQ(shownKey, "old-key");
  EXPECT_EQ(shownSecret, "old-secret");
  EXPECT_EQ(shownURL, "http://127.0.0.1:8888");
  EXPECT_EQ(shownPort, 8888);
  EXPECT_EQ(link, "https://www.dropbox.com/developers/apps");
  EXPECT_EQ(Service->App()->Key(), "new-key");
  EXPECT_EQ(Service->App()->Secret(), "new-secret");
  EXPECT_EQ(Service->App()->CallBackURL(), " http://localhost:70000/cb ");
  EXPECT_EQ(Service->App()->CallBackPort, 70000);
  EXPECT_GT(Designer->ModifiedCount, before);
  // Opening the settings dialog creates no event handler.
  EXPECT_TRUE(Designer->CreatedMethods.empty());

  // A component without a settings editor gets an event handler on a double click.
  Host->DoubleClick(*Designer, Image);
  // The image has no settings editor, so its double click creates a handler named from the
  // component and its event.
  EXPECT_EQ(Designer->CreatedMethods, (std::vector<std::string>{"Image1.OnClick"}));
}

TEST_F(DesignPluginTest, TheDoubleClickEditsAppInAnyLetterCaseOnly) {
  // A property editor that stands for a property of another name.
  class NamedProperty : public design::TPropertyEditor {
   public:
    // No designer and no components, only the property information of App; GetName and Edit are
    // the only overrides, so the component editor sees the name given here.
    NamedProperty(std::string AName, const TPropInfo* Prop)
        : TPropertyEditor(nullptr, {}, Prop), FName(std::move(AName)) {}
    std::string GetName() override { return FName; }
    void Edit() override { ++Edits; }
    int Edits = 0;

   private:
    std::string FName;
  };
  const TPropInfo* app = GetPropInfo(Service, "App");
  auto editor = Host->ComponentEditor(*Designer, Service);
  // Three spellings of App in different letter cases, one longer name and one shorter.
  for (const char* name : {"App", "aPP", "APP", "Application", "Ap"}) {
    SCOPED_TRACE(name);
    NamedProperty prop(name, app);
    bool proceed = true;
    editor->EditProperty(prop, proceed);
    // Only the App spellings have three letters in this list ("Application" has eleven, "Ap" two),
    // so the length picks them out.
    const bool isApp = std::string_view(name).size() == 3;
    EXPECT_EQ(prop.Edits, isApp ? 1 : 0);
    // An App edit sets proceed to false so no further property is edited; other names leave it
    // true.
    EXPECT_EQ(proceed, !isApp);
  }
}

TEST_F(DesignPluginTest, TheAppEditorRefusesAComponentThatIsNoService) {
  const design::TPropertyEditorRegistration* appEditor = nullptr;
  const auto registrations = Host->Package()->PropertyEditors();
  for (const auto& r : registrations)
    if (r.EditorClass == "TCloudAppProperty") appEditor = &r;
  ASSERT_NE(appEditor, nullptr);
  // The editor is made straight from its registration with the image as its component, a pairing
  // the host's own look-up is not asked for.
  auto editor = appEditor->Create(Designer.get(), {Image}, GetPropInfo(Service, "App"));
  RecordingDialogs dialogs;
  // The reply is OK so the message box the editor shows is answered.
  dialogs.Reply.ModalResult = mrOk;
  editor->Edit();
  // Exactly one dialog: the refusal message, and no settings dialog after it.
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_EQ(dialogs.Requests[0].Text,
            "The application settings can only be edited on a cloud service component.");
  EXPECT_EQ(Designer->ModifiedCount, 0);
}

TEST_F(DesignPluginTest, TheDeveloperLinkOpensOnlyWebAddresses) {
  std::vector<std::string> opened;
  // The opener is replaced for the test and records each address instead of opening it; the
  // earlier one is put back after the loop.
  const TSystemBrowserOpener previous = SetSystemBrowserOpener([&](const std::string& URL) {
    opened.push_back(URL);
    return true;
  });
  // An https address, a file address and an empty string; only the first may reach the opener.
  for (const char* address : {"https://developer.example/apps", "file:///etc/passwd", ""}) {
    Service->App()->DevURL = address;
    SetModalScript([](TForm& Dialog) {
      Named<TLabel>(Dialog, "LURL")->Click();
      Named<TButton>(Dialog, "Button2")->Click();
    });
    Host->ComponentEditor(*Designer, Service)->ExecuteVerb(0);
  }
  SetSystemBrowserOpener(previous);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://developer.example/apps"}));
}

TEST_F(DesignPluginTest, ThePictureEditorLoadsClearsAndStoresThePicture) {
  const std::string png = std::string(NEPHORA_TEST_DATA) + "/pictures/alpha.png";
  auto editor = Host->PropertyEditor(*Designer, Image, "WebPicture");
  ASSERT_NE(editor, nullptr);
  RecordingDialogs dialogs;

  // Cancelled: nothing changes.
  dialogs.Reply = {mrCancel, "", 0};
  editor->Edit();
  EXPECT_EQ(editor->GetValue(), "(None)");
  EXPECT_EQ(Designer->ModifiedCount, 0);
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  // Caption and pattern alternate, separated by "|"; the first pair lists every extension at once.
  EXPECT_EQ(dialogs.Requests[0].Filter,
            "All (*.jpg;*.jpeg;*.gif;*.bmp;*.png;*.tiff)|*.jpg;*.jpeg;*.gif;*.bmp;*.png;*.tiff;"
            "*.tif|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|GIF files "
            "(*.gif)|*.gif|Bitmaps (*.bmp)|*.bmp|PNG files (*.png)|*.png|TIFF files "
            "(*.tiff)|*.tiff;*.tif");

  // A PNG file: loaded, and stored with the form.
  dialogs.Reply = {mrOk, png, 0};
  editor->Edit();
  EXPECT_EQ(editor->GetValue(), "(TPicture)");
  // One load marks the form changed exactly once.
  EXPECT_EQ(Designer->ModifiedCount, 1);
  TMemoryStream stored;
  // Round trip through the form stream into a fresh image: equal, non-empty bytes show the picture
  // is written with the component and not only held in memory.
  TWriter(stored).WriteRootComponent(*Image);
  stored.SetPosition(0);
  auto copy = MakeComponent<TWexCloudImage>();
  TReader(stored).ReadRootComponent(*copy);
  EXPECT_EQ(copy->WebPicture()->Bytes(), Image->WebPicture()->Bytes());
  EXPECT_FALSE(copy->WebPicture()->Empty());

  // Erasing the value clears it; other text changes nothing.
  editor->SetValue("something");
  EXPECT_EQ(editor->GetValue(), "(TPicture)");
  editor->SetValue("");
  EXPECT_EQ(editor->GetValue(), "(None)");

  // An unreadable file leaves the picture empty, and the form is still marked changed.
  const int before = Designer->ModifiedCount;
  dialogs.Reply = {mrOk, std::string(NEPHORA_TEST_DATA) + "/pictures/missing.png", 0};
  editor->Edit();
  EXPECT_EQ(editor->GetValue(), "(None)");
  // Even though the file cannot be read, the edit counts as one change.
  EXPECT_EQ(Designer->ModifiedCount, before + 1);
}

}  // namespace
}  // namespace nephora::test
