#pragma once
// The platform's dialogs: the input dialog, message boxes, and the open, save and
// picture-open file dialogs.
//
// Each routine describes its dialog in a TDialogRequest and hands it to the dialog service,
// which shows it and answers how the user closed it. The default service is headless: it
// answers every dialog as a user who closes it at once (Cancel, or the box's closing
// button). An application plugs in real dialogs with SetDialogService; tests script what
// the user types, picks or presses with TScriptedDialogs. Main thread only.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/ui/Forms.h"

namespace nephora {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose
};
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

/// Options of the file dialogs; the service applies them (a chosen file that must exist,
/// a prompt before overwriting, ...).
enum TOpenOption {
  ofReadOnly,
  ofOverwritePrompt,
  ofHideReadOnly,
  ofNoChangeDir,
  ofPathMustExist,
  ofFileMustExist,
  ofCreatePrompt,
  ofEnableSizing,
  ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption>;

enum TDialogKind { dkInput, dkMessage, dkOpen, dkSave, dkOpenPicture };

/// A dialog to show. Kind says which members apply.
struct TDialogRequest {
  TDialogKind Kind = dkMessage;
  /// The title bar: the input dialog's caption, the file dialog's Title; empty for the
  /// application's title (a message box gives the title of its type).
  std::string Caption;
  /// The input dialog's prompt, the message box's text.
  std::string Text;
  /// Input dialog: the starting text; Masked shows it and what is typed as masking
  /// characters (a secret), and the service never records either.
  std::string Value;
  bool Masked = false;
  /// Message box.
  TMsgDlgType DlgType = mtInformation;
  TMsgDlgButtons Buttons;
  int HelpContext = 0;
  /// File dialogs: the filter ("Text|*.txt|All|*.*"), the chosen entry (from 1), the start
  /// folder, the proposed file name, and the options.
  std::string Filter;
  int FilterIndex = 1;
  std::string InitialDir;
  std::string FileName;
  TOpenOptions Options;
};

/// How the user closed a dialog.
struct TDialogReply {
  /// mrOk or mrCancel for the input and file dialogs; a message box gives the result of
  /// the button pressed.
  TModalResult ModalResult = mrCancel;
  /// With mrOk: the input dialog's text, or the file chosen.
  std::string Value;
  /// File dialogs: the filter entry chosen (from 1); 0 keeps the request's.
  int FilterIndex = 0;
};

/// Shows dialogs. An application implements it over its real dialogs.
class IDialogService {
 public:
  virtual ~IDialogService() = default;
  virtual TDialogReply Execute(const TDialogRequest& Request) = 0;
};

/// Makes Service (owned by the caller, alive while it is set) the dialog service and gives
/// the previous one; nullptr restores the headless service.
IDialogService* SetDialogService(IDialogService* Service);
/// The dialog service in use.
IDialogService& DialogService();

/// The modal result of a message box's button (mbHelp, which does not close a box, none:
/// mrNone).
TModalResult ModalResultOf(TMsgDlgBtn Button) noexcept;
/// What a message box answers when it is closed without a button: Cancel when it has one,
/// else No, else OK, else Close; mrCancel for a box without any of them.
TModalResult DismissResult(TMsgDlgButtons Buttons) noexcept;

/// The input dialog: ACaption, APrompt and an edit holding Value. On OK, Value takes the
/// text and the result is true; on Cancel, Value is unchanged. Masked is for secrets.
bool InputQuery(const std::string& ACaption, const std::string& APrompt, std::string& Value,
                bool Masked = false);
/// InputQuery that gives the text, or ADefault when cancelled.
std::string InputBox(const std::string& ACaption, const std::string& APrompt,
                     const std::string& ADefault);
/// A message box of a type with buttons; gives the modal result of the button pressed.
TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                        int HelpCtx = 0);
/// A message box with the application's title and an OK button.
void ShowMessage(const std::string& Msg);

/// The open-file dialog. Execute shows it with the properties below; when the user chooses
/// a file it goes into FileName (and the filter chosen into FilterIndex) and the result is
/// true; Cancel leaves them and gives false.
class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TOpenDialog"; }

  std::string FileName;
  std::string Filter;
  int FilterIndex = 1;
  std::string InitialDir;
  TOpenOptions Options{ofHideReadOnly, ofEnableSizing};
  std::string Title;

  bool Execute();

 protected:
  virtual TDialogKind Kind() const noexcept { return dkOpen; }
};

/// The save-file dialog.
class TSaveDialog : public TOpenDialog {
 public:
  using TOpenDialog::TOpenDialog;
  std::string ClassName() const override { return "TSaveDialog"; }

 protected:
  TDialogKind Kind() const noexcept override { return dkSave; }
};

/// The open-file dialog for pictures (a real service shows a preview).
class TOpenPictureDialog : public TOpenDialog {
 public:
  using TOpenDialog::TOpenDialog;
  std::string ClassName() const override { return "TOpenPictureDialog"; }

 protected:
  TDialogKind Kind() const noexcept override { return dkOpenPicture; }
};

/// A dialog service for tests that answers each dialog with the next scripted step and
/// records every dialog in Log, one line each, e.g.
///   input "Key" "Key value" "" -> OK "abc"
///   input "Secret" "Secret value" masked -> OK
///   message mtConfirmation [mbYes, mbNo] "Delete it?" -> mrYes
///   save "" filter "Text|*.txt" index 1 dir "/tmp/" name "a.txt" [ofHideReadOnly] -> OK "/tmp/b.txt"
/// A masked input's text never reaches the log. It sets itself as the dialog service while it
/// lives and puts the previous one back when freed.
///
/// A dialog without a step left, or a step that does not fit it (typing into a message box,
/// pressing a button the box lacks, picking a missing file with ofFileMustExist or a file in
/// a missing folder with ofPathMustExist), raises EInvalidOperation from the dialog.
class TScriptedDialogs : public IDialogService {
 public:
  TScriptedDialogs();
  ~TScriptedDialogs() override;
  TScriptedDialogs(const TScriptedDialogs&) = delete;
  TScriptedDialogs& operator=(const TScriptedDialogs&) = delete;

  /// The next input dialog gets Text typed over its starting text, then OK.
  TScriptedDialogs& Type(std::string Text);
  /// The next dialog is closed with Button: a message box with one of its buttons, the
  /// input and file dialogs with mbOK (keeping their text or proposed name) or mbCancel.
  TScriptedDialogs& Press(TMsgDlgBtn Button);
  /// The next file dialog gets FileName chosen (and filter entry FilterIndex when above 0).
  TScriptedDialogs& Pick(std::string FileName, int FilterIndex = 0);
  /// The next dialog of any kind is closed without a button (Escape).
  TScriptedDialogs& Cancel();

  const std::vector<std::string>& Log() const noexcept { return FLog; }
  /// Steps not used yet.
  std::size_t Pending() const noexcept { return FSteps.size(); }

  TDialogReply Execute(const TDialogRequest& Request) override;

 private:
  enum TStepKind { skType, skPress, skPick, skCancel };
  struct TStep {
    TStepKind Kind = skCancel;
    std::string Text;
    TMsgDlgBtn Button = mbOK;
    int FilterIndex = 0;
  };
  TDialogReply Answer(const TDialogRequest& Request, const TStep& Step) const;

  std::deque<TStep> FSteps;
  std::vector<std::string> FLog;
  IDialogService* FPrevious = nullptr;
};

}  // namespace nephora
