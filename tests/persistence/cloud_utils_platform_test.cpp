/*
 * Tests the component copy, file dialogs, message boxes and desktop openers of TCloudUtils. Clone
 * is tried on sample components registered with the class registry during static initialisation,
 * one of them owning a child component; an unregistered class makes Clone throw. The dialog tests
 * swap real dialogs for TScriptedDialogs, which hands out queued answers in order and logs each
 * request, so the queued Pick, Cancel and Press calls must match the dialog calls made in number
 * and order. The opener test records what would be started instead of starting it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "persistence/CloudUtils.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/StringList.h"
#include "platform/system/Files.h"
#include "platform/ui/Dialogs.h"
#include "support/ScriptedBrowser.h"
#include "support/TempFolder.h"

// Components of the copy tests, in a named namespace: GCC 12 takes the deletion of a
// component of an unnamed namespace's class, inlined whole, for a mismatched delete.
namespace nephora::clone_test {

// A component with published properties, a secret and an owned component, for Clone.
class TCloneSample : public TComponent {
 public:
  // The string list is created here and owned through unique_ptr, so Lines never returns null.
  explicit TCloneSample(TComponent* AOwner)
      : TComponent(AOwner), FLines(std::make_unique<TStringList>()) {}
  // ClassName must equal the name given to RegisterClass.
  std::string ClassName() const override { return "TCloneSample"; }

  std::string Caption;
  int Count = 0;
  double Ratio = 0;
  std::string Password;
  // Lines hands out a non-owning pointer, and SetLines copies the contents with Assign instead of
  // taking the pointer, so the list stays owned by this component when the property is written.
  TStringList* Lines() const noexcept { return FLines.get(); }
  void SetLines(TStringList* Value) { FLines->Assign(Value); }

 private:
  std::unique_ptr<TStringList> FLines;
};

class TCloneSamplePart : public TComponent {
 public:
  explicit TCloneSamplePart(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TCloneSamplePart"; }
  std::string Label;
};

// Not registered: the registry cannot name its class, so it cannot be written.
class TUnregisteredSample : public TComponent {
 public:
  explicit TUnregisteredSample(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TUnregisteredSample"; }
};

}  // namespace nephora::clone_test

namespace nephora {
namespace {

using U = TCloudUtils;
using clone_test::TCloneSample;
using clone_test::TCloneSamplePart;
using clone_test::TUnregisteredSample;

// Registration runs in a namespace-scope initialiser, so it is done before any test runs; the
// pointer itself is kept only for that effect. Lines is registered with both its getter and its
// setter, so it can be read and written.
[[maybe_unused]] const TClass* const CloneSampleClass =
    RegisterClass<TCloneSample, TComponent>("TCloneSample")
        .Property("Caption", &TCloneSample::Caption)
        .Property("Count", &TCloneSample::Count)
        .Property("Ratio", &TCloneSample::Ratio)
        .Property("Password", &TCloneSample::Password)
        .Secret()
        .Property("Lines", &TCloneSample::Lines, &TCloneSample::SetLines);
[[maybe_unused]] const TClass* const CloneSamplePartClass =
    RegisterClass<TCloneSamplePart, TComponent>("TCloneSamplePart")
        .Property("Label", &TCloneSamplePart::Label);

TEST(CloudClone, CopiesPublishedPropertiesAndOwnedComponentsWithoutName) {
  const auto owner = MakeComponent<TComponent>();
  owner->SetName("Form");
  // The owner takes the component into its list, which is why owner's count is checked as 1 at the
  // end.
  auto* original = CreateComponent<TCloneSample>(owner.get());
  original->SetName("Sample");
  original->Caption = "Orders \"2024\"";
  original->Count = 42;
  original->Ratio = 0.25;
  original->Password = "s3cret";
  original->Lines()->Add("one");
  original->Lines()->Add("two");
  // The part is owned by the original, so Clone has to copy owned components too.
  auto* part = CreateComponent<TCloneSamplePart>(original);
  part->SetName("Part");
  part->Label = "inner";

  // The caller owns the returned copy.
  const std::unique_ptr<TComponent> copy = U::Clone(*original);
  EXPECT_EQ(original->Name(), "Sample");  // put back
  ASSERT_NE(copy, nullptr);
  auto* sample = dynamic_cast<TCloneSample*>(copy.get());
  ASSERT_NE(sample, nullptr);
  EXPECT_NE(sample, original);
  // The top-level copy loses its name and owner, while its copied child keeps the name "Part".
  EXPECT_EQ(sample->Name(), "");
  EXPECT_EQ(sample->Owner(), nullptr);
  EXPECT_EQ(sample->Caption, original->Caption);
  EXPECT_EQ(sample->Count, 42);
  EXPECT_EQ(sample->Ratio, 0.25);
  EXPECT_EQ(sample->Password, "s3cret");  // a copy in memory keeps its secrets
  EXPECT_EQ(sample->Lines()->Text(), original->Lines()->Text());
  ASSERT_EQ(sample->ComponentCount(), 1);
  auto* copiedPart = dynamic_cast<TCloneSamplePart*>(sample->Components(0));
  ASSERT_NE(copiedPart, nullptr);
  EXPECT_NE(copiedPart, part);
  EXPECT_EQ(copiedPart->Name(), "Part");
  EXPECT_EQ(copiedPart->Label, "inner");
  EXPECT_EQ(owner->ComponentCount(), 1);  // the copy joined no owner
}

TEST(CloudClone, AFailedCopyKeepsTheName) {
  const auto owner = MakeComponent<TComponent>();
  auto* stranger = CreateComponent<TUnregisteredSample>(owner.get());
  stranger->SetName("Stranger");
  // The class has no registry entry, so Clone throws Exception.
  EXPECT_THROW(U::Clone(*stranger), Exception);
  // The name Clone changes during the copy must be restored even when the copy throws.
  EXPECT_EQ(stranger->Name(), "Stranger");
}

TEST(CloudDialogs, SelectFile) {
  const test::TempFolder folder("select");
  const std::string picked = folder.Path("a.txt");
  WriteFileAtomic(picked, "x");
  // The documents folder is set for this scope, so a call with an empty start folder opens there.
  const test::ScopedEnv docs("XDG_DOCUMENTS_DIR", folder.Path().c_str());
  std::vector<std::string> heard;
  const auto callback = [&heard](const std::string& Name, bool Result) {
    heard.push_back(Name + (Result ? " yes" : " no"));
  };

  TScriptedDialogs dialogs;
  // Three queued answers for the three SelectFile calls below, used in order.
  dialogs.Pick(picked).Cancel().Pick(picked);
  std::string name = "old";
  EXPECT_TRUE(U::SelectFile(name, folder.Path(), "Text|*.txt", callback));
  EXPECT_EQ(name, picked);
  name = "old";
  // On cancel the name keeps its old value and the callback gets "old" with false.
  EXPECT_FALSE(U::SelectFile(name, "/elsewhere/", "", callback));
  EXPECT_EQ(name, "old");
  // A null callback is accepted, which is why this third call adds nothing to heard.
  EXPECT_TRUE(U::SelectFile(name, "", "", nullptr));  // the documents folder
  EXPECT_EQ(heard, (std::vector<std::string>{picked + " yes", "old no"}));
  // The logged folder ends with "/" even though folder.Path() is passed without one.
  const std::string dir = folder.Path() + "/";
  EXPECT_EQ(dialogs.Log(),
            (std::vector<std::string>{
                "open \"\" filter \"Text|*.txt\" index 1 dir \"" + dir +
                    "\" name \"\" [ofFileMustExist] -> OK \"" + picked + "\"",
                "open \"\" filter \"\" index 1 dir \"/elsewhere/\" name \"\" [ofFileMustExist] -> "
                "Cancel",
                "open \"\" filter \"\" index 1 dir \"" + dir +
                    "\" name \"\" [ofFileMustExist] -> OK \"" + picked + "\""}));
}

// The dialog proposes the file part of the start name in its folder, and a relative name opens in
// the documents folder. A picked name with no extension gets the start name's, so "final" becomes
// "final.pdf"; an extension the user typed is kept; and a start name without one adds nothing. On
// cancel the name is unchanged, and the callback is still called, with false.
TEST(CloudDialogs, SaveFileProposesTheNameInItsFolderAndKeepsTheFormerExtension) {
  const test::TempFolder folder("save");
  const test::ScopedEnv docs("XDG_DOCUMENTS_DIR", folder.Path().c_str());
  struct Case {
    std::string start;
    std::string picked;  // empty: cancelled
    std::string dir;
    std::string proposed;
    std::string result;
  } const cases[] = {
      {"/data/reports/q1.pdf", "/data/reports/final", "/data/reports/", "q1.pdf",
       "/data/reports/final.pdf"},
      {"/data/reports/q1.pdf", "/data/reports/final.txt", "/data/reports/", "q1.pdf",
       "/data/reports/final.txt"},
      {"q1.pdf", "/x/y", folder.Path() + "/", "q1.pdf", "/x/y.pdf"},
      {"noext", "/x/y", folder.Path() + "/", "noext", "/x/y"},
      {"/data/q1.pdf", "", "/data/", "q1.pdf", "/data/q1.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start + " -> " + c.picked);
    TScriptedDialogs dialogs;
    if (c.picked.empty())
      dialogs.Cancel();
    else
      dialogs.Pick(c.picked);
    bool heard = false;
    std::string name = c.start;
    EXPECT_EQ(U::SaveFile(name, "PDF|*.pdf",
                          [&](const std::string& Name, bool Result) {
                            heard = true;
                            EXPECT_EQ(Name, c.result);
                            EXPECT_EQ(Result, !c.picked.empty());
                          }),
              !c.picked.empty());
    EXPECT_TRUE(heard);
    EXPECT_EQ(name, c.result);
    ASSERT_EQ(dialogs.Log().size(), 1u);
    // rfind(..., 0) == 0 only checks that the log line starts with this text, so anything logged
    // after the options is not compared.
    EXPECT_EQ(dialogs.Log()[0].rfind("save \"\" filter \"PDF|*.pdf\" index 1 dir \"" + c.dir +
                                         "\" name \"" + c.proposed +
                                         "\" [ofOverwritePrompt, ofHideReadOnly, ofEnableSizing]",
                                     0),
              0u)
        << dialogs.Log()[0];
  }
}

TEST(CloudDialogs, MessageBoxes) {
  TScriptedDialogs dialogs;
  // Two answers for the two Message calls that follow.
  dialogs.Press(mbOK).Press(mbNo);
  // With only the text, Message shows an information box with an OK button, as the first log line
  // records.
  U::Message("Saved");
  EXPECT_EQ(U::Message("Delete it?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0), mrNo);
  EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{
                               "message mtInformation [mbOK] \"Saved\" -> mrOk",
                               "message mtConfirmation [mbYes, mbNo] \"Delete it?\" -> mrNo"}));
}

// Only the file path and the https address reach the opener; the file: and javascript: addresses
// and the empty path start nothing.
TEST(CloudOpeners, FilesAndWebAddressesGoToTheDesktopOpener) {
  test::RecordingSystemBrowser opener;
  U::OpenFile("/tmp/report.pdf");
  U::OpenURL("https://example.test/a?b=c");
  U::OpenURL("file:///etc/passwd");  // not a web address: nothing is started
  U::OpenURL("javascript:alert(1)");
  U::OpenFile("");
  EXPECT_EQ(opener.Opened(),
            (std::vector<std::string>{"/tmp/report.pdf", "https://example.test/a?b=c"}));
}

}  // namespace
}  // namespace nephora
