/*
 * Drives the dialog functions through a scripted dialog service and checks both what they return
 * and the line each dialog leaves in the script's log. A TScriptedDialogs object is the dialog
 * service for as long as it exists. Steps queued on it with Type, Press, Cancel and Pick are taken
 * one per dialog, in order, and Pending counts those not yet used. A step that does not fit the
 * dialog it meets throws EInvalidOperation, and with no scripted service every dialog is closed at
 * once. SetDialogService lets an application install its own IDialogService and returns the one it
 * replaced.
 */
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/system/Files.h"
#include "support/TempFolder.h"

namespace nephora {
namespace {

using TDialogScript = std::function<void(TScriptedDialogs&)>;

// Each case queues one step, runs a single InputQuery on the value "start" and checks that the
// step was used up. Typed text and a plain OK both answer true; Cancel and Escape both answer
// false and leave the value untouched. A masked query logs neither the starting text nor the
// answer, only the outcome.
TEST(Dialogs, InputDialogsAnswerWhatWasTypedOrPressed) {
  struct Case {
    const char* name;
    TDialogScript script;
    bool masked;
    bool result;
    const char* value;
    const char* log;
  } const cases[] = {
      {"typed text", [](TScriptedDialogs& d) { d.Type("abc"); }, false, true, "abc",
       R"(input "Tabulo service key" "Key value" "start" -> OK "abc")"},
      {"OK keeps the starting text", [](TScriptedDialogs& d) { d.Press(mbOK); }, false, true,
       "start", R"(input "Tabulo service key" "Key value" "start" -> OK "start")"},
      {"Cancel", [](TScriptedDialogs& d) { d.Press(mbCancel); }, false, false, "start",
       R"(input "Tabulo service key" "Key value" "start" -> Cancel)"},
      {"Escape", [](TScriptedDialogs& d) { d.Cancel(); }, false, false, "start",
       R"(input "Tabulo service key" "Key value" "start" -> Cancel)"},
      {"masked input typed", [](TScriptedDialogs& d) { d.Type("s3cr3t"); }, true, true, "s3cr3t",
       R"(input "Tabulo service key" "Key value" masked -> OK)"},
      {"masked input kept", [](TScriptedDialogs& d) { d.Press(mbOK); }, true, true, "start",
       R"(input "Tabulo service key" "Key value" masked -> OK)"},
      {"masked input cancelled", [](TScriptedDialogs& d) { d.Cancel(); }, true, false, "start",
       R"(input "Tabulo service key" "Key value" masked -> Cancel)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedDialogs dialogs;
    c.script(dialogs);
    std::string value = "start";
    EXPECT_EQ(InputQuery("Tabulo service key", "Key value", value, c.masked), c.result);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(dialogs.Log(), std::vector<std::string>{c.log});
    // Zero pending steps means the query took the one step queued for it.
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
}

TEST(Dialogs, InputBoxGivesTheDefaultWhenCancelled) {
  TScriptedDialogs dialogs;
  // Cancel and Type return the script itself, so steps chain. The two InputBox calls take them in
  // order: the first gets the default "anon" back because its step is Cancel.
  dialogs.Cancel().Type("typed");
  EXPECT_EQ(InputBox("Name", "Your name", "anon"), "anon");
  EXPECT_EQ(InputBox("Name", "Your name", "anon"), "typed");
}

// A pressed button answers its own modal result. Closing a box without a button answers the result
// its button set implies: mrNo for Yes/No, mrCancel for OK/Cancel and for Abort/Retry/Ignore, and
// mrOk for a lone OK. The log line shows the box type, its buttons, the text and that result.
TEST(Dialogs, MessageBoxesAnswerTheModalResultOfTheirButton) {
  struct Case {
    const char* name;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    TDialogScript script;
    TModalResult result;
    const char* log;
  } const cases[] = {
      {"confirmation, Yes", mtConfirmation, {mbYes, mbNo},
       [](TScriptedDialogs& d) { d.Press(mbYes); }, mrYes,
       R"(message mtConfirmation [mbYes, mbNo] "Sure?" -> mrYes)"},
      {"confirmation, No", mtConfirmation, {mbYes, mbNo},
       [](TScriptedDialogs& d) { d.Press(mbNo); }, mrNo,
       R"(message mtConfirmation [mbYes, mbNo] "Sure?" -> mrNo)"},
      {"confirmation closed", mtConfirmation, {mbYes, mbNo},
       [](TScriptedDialogs& d) { d.Cancel(); }, mrNo,
       R"(message mtConfirmation [mbYes, mbNo] "Sure?" -> mrNo)"},
      {"warning closed", mtWarning, {mbOK, mbCancel}, [](TScriptedDialogs& d) { d.Cancel(); },
       mrCancel, R"(message mtWarning [mbOK, mbCancel] "Sure?" -> mrCancel)"},
      {"error, Retry", mtError, {mbAbort, mbRetry, mbIgnore},
       [](TScriptedDialogs& d) { d.Press(mbRetry); }, mrRetry,
       R"(message mtError [mbAbort, mbRetry, mbIgnore] "Sure?" -> mrRetry)"},
      {"error closed without a closing button", mtError, {mbAbort, mbRetry, mbIgnore},
       [](TScriptedDialogs& d) { d.Cancel(); }, mrCancel,
       R"(message mtError [mbAbort, mbRetry, mbIgnore] "Sure?" -> mrCancel)"},
      {"information closed", mtInformation, {mbOK}, [](TScriptedDialogs& d) { d.Cancel(); },
       mrOk, R"(message mtInformation [mbOK] "Sure?" -> mrOk)"},
      {"custom, Close", mtCustom, {mbHelp, mbClose}, [](TScriptedDialogs& d) { d.Press(mbClose); },
       mrClose, R"(message mtCustom [mbHelp, mbClose] "Sure?" -> mrClose)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedDialogs dialogs;
    c.script(dialogs);
    EXPECT_EQ(MessageDlg("Sure?", c.type, c.buttons), c.result);
    EXPECT_EQ(dialogs.Log(), std::vector<std::string>{c.log});
  }
}

// Eleven buttons are checked against a box that offers all twelve. Help is left out of the cases
// because pressing it does not close a box.
TEST(Dialogs, EveryClosingButtonHasItsOwnModalResult) {
  const TMsgDlgButtons all{mbYes,   mbNo,      mbOK,       mbCancel, mbAbort, mbRetry,
                           mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};
  struct Case {
    TMsgDlgBtn button;
    TModalResult result;
  } const cases[] = {{mbYes, mrYes},     {mbNo, mrNo},         {mbOK, mrOk},
                     {mbCancel, mrCancel}, {mbAbort, mrAbort},   {mbRetry, mrRetry},
                     {mbIgnore, mrIgnore}, {mbAll, mrAll},       {mbNoToAll, mrNoToAll},
                     {mbYesToAll, mrYesToAll}, {mbClose, mrClose}};
  // A single script serves every case; each Press is queued just before the box that takes it.
  TScriptedDialogs dialogs;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.button));
    dialogs.Press(c.button);
    EXPECT_EQ(MessageDlg("Which?", mtCustom, all), c.result);
  }
  // Help does not close a box; a button the box lacks cannot be pressed.
  dialogs.Press(mbHelp).Press(mbYes);
  // The first call meets the Help step, and the second meets the Yes step against a box that
  // offers only OK. Both are expected to throw.
  EXPECT_THROW(MessageDlg("Which?", mtCustom, all), EInvalidOperation);
  EXPECT_THROW(MessageDlg("Which?", mtCustom, {mbOK}), EInvalidOperation);
}

// Every case gives the dialog the same title, filter, starting folder, proposed name and one extra
// option, then checks what Execute answers and what it leaves in FileName and FilterIndex. The log
// shows the options the dialog already had (ofHideReadOnly, ofEnableSizing) together with the
// included ofFileMustExist. Because that option is set, the picked file has to exist, so the test
// writes it into a temporary folder first. A cancelled dialog leaves FileName and FilterIndex as
// they were.
TEST(Dialogs, FileDialogsShowTheirSettingsAndTakeThePickedFile) {
  test::TempFolder folder;
  const std::string existing = folder.Path() + "/photo.png";
  WriteFileAtomic(existing, "png");
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TOpenDialog>()> make;
    TDialogScript script;
    bool result;
    std::string fileName;
    int filterIndex;
    std::string log;
  } const cases[] = {
      {"open, picked",
       [] { return MakeComponent<TOpenDialog>(); },
       [&](TScriptedDialogs& d) { d.Pick(existing, 2); }, true, existing, 2,
       R"(open "Choose" filter "Text|*.txt|All|*.*" index 1 dir "/start/" name "draft.txt" )"
       R"([ofHideReadOnly, ofFileMustExist, ofEnableSizing] -> OK ")" + existing + R"(" index 2)"},
      {"open, cancelled",
       [] { return MakeComponent<TOpenDialog>(); },
       [](TScriptedDialogs& d) { d.Cancel(); }, false, "draft.txt", 1,
       R"(open "Choose" filter "Text|*.txt|All|*.*" index 1 dir "/start/" name "draft.txt" )"
       R"([ofHideReadOnly, ofFileMustExist, ofEnableSizing] -> Cancel)"},
      {"save, proposed name accepted",
       [] { return MakeComponent<TSaveDialog>(); },
       [](TScriptedDialogs& d) { d.Press(mbOK); }, true, "draft.txt", 1,
       R"(save "Choose" filter "Text|*.txt|All|*.*" index 1 dir "/start/" name "draft.txt" )"
       R"([ofHideReadOnly, ofFileMustExist, ofEnableSizing] -> OK "draft.txt")"},
      {"picture, cancelled with the button",
       [] { return MakeComponent<TOpenPictureDialog>(); },
       [](TScriptedDialogs& d) { d.Press(mbCancel); }, false, "draft.txt", 1,
       R"(openpicture "Choose" filter "Text|*.txt|All|*.*" index 1 dir "/start/" name "draft.txt" )"
       R"([ofHideReadOnly, ofFileMustExist, ofEnableSizing] -> Cancel)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedDialogs dialogs;
    c.script(dialogs);
    // Save and picture dialogs come back as TOpenDialog pointers, so the same settings code serves
    // all three kinds.
    std::unique_ptr<TOpenDialog> dialog = c.make();
    dialog->Title = "Choose";
    dialog->Filter = "Text|*.txt|All|*.*";
    dialog->InitialDir = "/start/";
    dialog->FileName = "draft.txt";
    dialog->Options.Include(ofFileMustExist);
    EXPECT_EQ(dialog->Execute(), c.result);
    EXPECT_EQ(dialog->FileName, c.fileName);
    EXPECT_EQ(dialog->FilterIndex, c.filterIndex);
    EXPECT_EQ(dialogs.Log(), std::vector<std::string>{c.log});
  }
}

// Each mismatch between a step and the dialog it meets throws EInvalidOperation. The cases are a
// picked file or folder that the options require but that does not exist, typed text for a message
// box, and a picked file for an input query.
TEST(Dialogs, AScriptThatDoesNotFitTheDialogFailsLoudly) {
  TScriptedDialogs dialogs;
  auto open = MakeComponent<TOpenDialog>();
  open->Options = {ofFileMustExist};
  dialogs.Pick("/no/such/file.png");
  EXPECT_THROW(open->Execute(), EInvalidOperation);
  // A refused pick leaves FileName as it was, here empty.
  EXPECT_EQ(open->FileName, "");

  open->Options = {ofPathMustExist};
  dialogs.Pick("/no/such/folder/new.png");
  EXPECT_THROW(open->Execute(), EInvalidOperation);

  dialogs.Type("text");
  EXPECT_THROW(MessageDlg("Sure?", mtConfirmation, {mbYes, mbNo}), EInvalidOperation);
  dialogs.Pick("/tmp/a.txt");
  std::string value;
  EXPECT_THROW(InputQuery("Key", "Key value", value), EInvalidOperation);

  // No step left.
  EXPECT_THROW(ShowMessage("Done"), EInvalidOperation);
  // ShowMessage is logged as a custom box with a single OK button, and its outcome reads
  // "unscripted" when no step was left for it.
  EXPECT_EQ(dialogs.Log().back(), R"(message mtCustom [mbOK] "Done" -> unscripted)");
}

// The scripted service is current only while it exists. After its scope, an input query answers
// false and keeps its value, a Yes/No confirmation answers mrNo, and a save dialog answers false
// and keeps its FileName.
TEST(Dialogs, WithoutAServiceEveryDialogIsClosedAtOnce) {
  {
    TScriptedDialogs scripted;
    // While the scripted object exists, DialogService returns that object.
    EXPECT_EQ(&DialogService(), &scripted);
  }
  std::string value = "kept";
  EXPECT_FALSE(InputQuery("Key", "Key value", value));
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(MessageDlg("Sure?", mtConfirmation, {mbYes, mbNo}), mrNo);
  auto save = MakeComponent<TSaveDialog>();
  save->FileName = "a.txt";
  EXPECT_FALSE(save->Execute());
  EXPECT_EQ(save->FileName, "a.txt");
}

// An IDialogService subclass receives each dialog as a TDialogRequest and answers with a
// TDialogReply. Here the reply's text becomes the input query's value.
TEST(Dialogs, AnApplicationPlugsInItsOwnDialogs) {
  struct TRecorder : IDialogService {
    std::vector<TDialogRequest> Seen;
    TDialogReply Execute(const TDialogRequest& Request) override {
      Seen.push_back(Request);
      return {mrOk, "from the application", 0};
    }
  } recorder;
  // SetDialogService returns the service it replaced, so putting previous back must return the
  // recorder. This also leaves the earlier service in place for the tests that follow.
  IDialogService* previous = SetDialogService(&recorder);
  std::string secret;
  EXPECT_TRUE(InputQuery("Tabulo service secret", "Secret value", secret, true));
  EXPECT_EQ(secret, "from the application");
  ASSERT_EQ(recorder.Seen.size(), 1u);
  // The request tells the service the kind of dialog and whether the input is masked.
  EXPECT_EQ(recorder.Seen[0].Kind, dkInput);
  EXPECT_TRUE(recorder.Seen[0].Masked);
  EXPECT_EQ(SetDialogService(previous), &recorder);
}

}  // namespace
}  // namespace nephora
