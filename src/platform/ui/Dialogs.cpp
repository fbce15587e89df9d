/*
 * Routes every platform dialog through one replaceable service. InputQuery, InputBox, MessageDlg,
 * ShowMessage and TOpenDialog::Execute each fill a TDialogRequest, call DialogService().Execute
 * and read back the TDialogReply. The service is a global pointer that SetDialogService swaps.
 * While that pointer is nullptr, a headless service answers as a user who closes the box at once.
 * TScriptedDialogs installs itself when constructed and puts the previous service back when
 * destroyed, so nested instances restore correctly only when destroyed in reverse order of
 * creation. Its Execute pops the next step, lets Answer check it against the request, and appends
 * one log line per dialog, built by RequestText.
 */
#include "platform/ui/Dialogs.h"

#include <utility>

#include "platform/objects/Rtti.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {

namespace {

/// Answers every dialog as a user who closes it at once.
class THeadlessDialogs : public IDialogService {
 public:
  TDialogReply Execute(const TDialogRequest& Request) override {
    TDialogReply reply;
    // A message box without a Cancel, No, OK or Close button still gets mrCancel from
    // DismissResult; every other kind is simply cancelled.
    reply.ModalResult = Request.Kind == dkMessage ? DismissResult(Request.Buttons) : mrCancel;
    return reply;
  }
};

// DialogService falls back to this object whenever GDialogService is nullptr.
THeadlessDialogs GHeadlessDialogs;
IDialogService* GDialogService = nullptr;  // main thread only; nullptr: the headless one

// mtCustom falls to the default and gives an empty caption; ShowMessage relies on that.
const char* MessageCaption(TMsgDlgType Type) {
  switch (Type) {
    case mtWarning:
      return "Warning";
    case mtError:
      return "Error";
    case mtInformation:
      return "Information";
    case mtConfirmation:
      return "Confirm";
    default:
      return "";
  }
}

std::string DialogQuoted(const std::string& Text) {
  return QuotedStr(Text, '"');
}

// GetEnumName works from the names registered with RegisterEnum, so E must be one of the
// enumerations registered in DialogsRtti.cpp.
template <class E>
std::string DialogEnumName(E Value) {
  return GetEnumName(TypeInfoOf<E>(), static_cast<int>(Value));
}

// Tests each ordinal from 0 up to the count of registered names, so members come out in
// declaration order; for example, {mbNo, mbYes} gives "[mbYes, mbNo]", and an empty set gives
// "[]".
template <class E>
std::string DialogSetText(TSet<E> Values) {
  std::string out;
  const TTypeInfo* t = TypeInfoOf<E>();
  for (int i = 0; i < static_cast<int>(t->EnumNames.size()); ++i) {
    if (!Values.Contains(static_cast<E>(i))) continue;
    if (!out.empty()) out += ", ";
    out += t->EnumNames[static_cast<std::size_t>(i)];
  }
  return "[" + out + "]";
}

// The table is indexed by value, so it must follow mrNone through mrYesToAll in order; a value
// outside 0..11 prints as the bare number, for example "42".
std::string ModalResultName(TModalResult Result) {
  static const char* const names[] = {"mrNone", "mrOk",    "mrCancel", "mrAbort",
                                      "mrRetry", "mrIgnore", "mrYes",  "mrNo",
                                      "mrClose", "mrAll",   "mrNoToAll", "mrYesToAll"};
  return Result >= 0 && Result < static_cast<int>(std::size(names)) ? names[Result]
                                                                      : IntToStr(Result);
}

/// The request as the first part of a log line; a masked value is left out.
std::string RequestText(const TDialogRequest& R) {
  switch (R.Kind) {
    case dkInput:
      return "input " + DialogQuoted(R.Caption) + " " + DialogQuoted(R.Text) + " " +
             (R.Masked ? std::string("masked") : DialogQuoted(R.Value));
    case dkMessage:
      return "message " + DialogEnumName(R.DlgType) + " " + DialogSetText(R.Buttons) + " " +
             DialogQuoted(R.Text);
    default: {
      // Every kind other than input and message is a file dialog, and dkOpenPicture is the
      // remaining case of the nested test; here Caption carries the file dialog's Title.
      const char* kind = R.Kind == dkOpen ? "open" : R.Kind == dkSave ? "save" : "openpicture";
      return std::string(kind) + " " + DialogQuoted(R.Caption) + " filter " +
             DialogQuoted(R.Filter) + " index " + IntToStr(R.FilterIndex) + " dir " +
             DialogQuoted(R.InitialDir) + " name " + DialogQuoted(R.FileName) + " " +
             DialogSetText(R.Options);
    }
  }
}

}  // namespace

// Hands back the old pointer so the caller can restore it later, as the TScriptedDialogs
// destructor does.
IDialogService* SetDialogService(IDialogService* Service) {
  return std::exchange(GDialogService, Service);
}

IDialogService& DialogService() {
  return GDialogService != nullptr ? *GDialogService : GHeadlessDialogs;
}

// mbHelp falls to the default and gives mrNone, which Answer treats as a button that cannot close
// a box.
TModalResult ModalResultOf(TMsgDlgBtn Button) noexcept {
  switch (Button) {
    case mbYes:
      return mrYes;
    case mbNo:
      return mrNo;
    case mbOK:
      return mrOk;
    case mbCancel:
      return mrCancel;
    case mbAbort:
      return mrAbort;
    case mbRetry:
      return mrRetry;
    case mbIgnore:
      return mrIgnore;
    case mbAll:
      return mrAll;
    case mbNoToAll:
      return mrNoToAll;
    case mbYesToAll:
      return mrYesToAll;
    case mbClose:
      return mrClose;
    default:
      return mrNone;
  }
}

// Takes the first button present in the fixed order Cancel, No, OK, Close; for example, [mbYes,
// mbNo, mbOK] gives mrNo.
TModalResult DismissResult(TMsgDlgButtons Buttons) noexcept {
  for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK, mbClose})
    if (Buttons.Contains(b)) return ModalResultOf(b);
  return mrCancel;
}

bool InputQuery(const std::string& ACaption, const std::string& APrompt, std::string& Value,
                bool Masked) {
  TDialogRequest request;
  request.Kind = dkInput;
  request.Caption = ACaption;
  request.Text = APrompt;
  request.Value = Value;
  request.Masked = Masked;
  TDialogReply reply = DialogService().Execute(request);
  // Any reply other than mrOk counts as a cancel and leaves Value untouched.
  if (reply.ModalResult != mrOk) return false;
  Value = std::move(reply.Value);
  return true;
}

std::string InputBox(const std::string& ACaption, const std::string& APrompt,
                     const std::string& ADefault) {
  std::string value = ADefault;
  // value starts as ADefault, so an OK without any typing also returns ADefault.
  return InputQuery(ACaption, APrompt, value) ? value : ADefault;
}

TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                        int HelpCtx) {
  TDialogRequest request;
  request.Kind = dkMessage;
  request.Caption = MessageCaption(DlgType);
  request.Text = Msg;
  request.DlgType = DlgType;
  request.Buttons = Buttons;
  request.HelpContext = HelpCtx;
  return DialogService().Execute(request).ModalResult;
}

void ShowMessage(const std::string& Msg) {
  // mtCustom yields an empty caption; with only OK present, the headless service answers mrOk.
  MessageDlg(Msg, mtCustom, {mbOK});
}

bool TOpenDialog::Execute() {
  TDialogRequest request;
  // Kind is virtual, so TSaveDialog and TOpenPictureDialog send their own dialog kind through this
  // same method.
  request.Kind = Kind();
  request.Caption = Title;
  request.Filter = Filter;
  request.FilterIndex = FilterIndex;
  request.InitialDir = InitialDir;
  request.FileName = FileName;
  request.Options = Options;
  TDialogReply reply = DialogService().Execute(request);
  if (reply.ModalResult != mrOk) return false;
  FileName = std::move(reply.Value);
  // A reply FilterIndex of 0 or below keeps the dialog's current filter entry.
  if (reply.FilterIndex > 0) FilterIndex = reply.FilterIndex;
  return true;
}

// ---------------------------------------------------------------------------------------------
// TScriptedDialogs

TScriptedDialogs::TScriptedDialogs() : FPrevious(SetDialogService(this)) {}

// Restores whatever service was active when this instance was built, even if another service was
// set in between.
TScriptedDialogs::~TScriptedDialogs() {
  SetDialogService(FPrevious);
}

TScriptedDialogs& TScriptedDialogs::Type(std::string Text) {
  // The Button field is not read for a typing step; Answer checks Button only for a press.
  FSteps.push_back({skType, std::move(Text), mbOK, 0});
  return *this;
}

TScriptedDialogs& TScriptedDialogs::Press(TMsgDlgBtn Button) {
  FSteps.push_back({skPress, std::string(), Button, 0});
  return *this;
}

TScriptedDialogs& TScriptedDialogs::Pick(std::string FileName, int FilterIndex) {
  FSteps.push_back({skPick, std::move(FileName), mbOK, FilterIndex});
  return *this;
}

TScriptedDialogs& TScriptedDialogs::Cancel() {
  // The mbCancel stored here is never read; Answer handles skCancel before it looks at the button.
  FSteps.push_back({skCancel, std::string(), mbCancel, 0});
  return *this;
}

TDialogReply TScriptedDialogs::Execute(const TDialogRequest& Request) {
  // The request text is built before anything can fail, so unscripted and refused dialogs still
  // reach the log.
  std::string line = RequestText(Request);
  if (FSteps.empty()) {
    FLog.push_back(line + " -> unscripted");
    throw EInvalidOperation("No scripted answer for the dialog: " + line);
  }
  // Copied by value because pop_front destroys the front element.
  const TStep step = FSteps.front();
  FSteps.pop_front();
  TDialogReply reply;
  // A step that does not fit is still used up; the log records "refused" and the exception reaches
  // the dialog's caller.
  try {
    reply = Answer(Request, step);
  } catch (const Exception&) {
    FLog.push_back(line + " -> refused");
    throw;
  }
  // A message box logs the result name; the other kinds log only OK or Cancel. A masked input's
  // value is left out, and the index appears only when a pick set one above 0.
  if (Request.Kind == dkMessage) {
    line += " -> " + ModalResultName(reply.ModalResult);
  } else if (reply.ModalResult != mrOk) {
    line += " -> Cancel";
  } else {
    line += " -> OK";
    if (!Request.Masked) line += " " + DialogQuoted(reply.Value);
    if (reply.FilterIndex > 0) line += " index " + IntToStr(reply.FilterIndex);
  }
  FLog.push_back(std::move(line));
  return reply;
}

TDialogReply TScriptedDialogs::Answer(const TDialogRequest& Request, const TStep& Step) const {
  TDialogReply reply;
  const bool isFile = Request.Kind != dkInput && Request.Kind != dkMessage;
  // A cancel step fits every kind, so it is handled before any kind-specific check.
  if (Step.Kind == skCancel) {
    reply.ModalResult = Request.Kind == dkMessage ? DismissResult(Request.Buttons) : mrCancel;
    return reply;
  }
  if (Request.Kind == dkMessage) {
    if (Step.Kind != skPress)
      throw EInvalidOperation("A message box takes a pressed button, not typing or picking");
    // The button must be in the box and must close it; mbHelp is refused even when the box shows
    // it.
    if (!Request.Buttons.Contains(Step.Button) || ModalResultOf(Step.Button) == mrNone)
      throw EInvalidOperation("The message box has no closing button " +
                              DialogEnumName(Step.Button));
    reply.ModalResult = ModalResultOf(Step.Button);
    return reply;
  }
  if (Step.Kind == skPress) {
    if (Step.Button != mbOK && Step.Button != mbCancel)
      throw EInvalidOperation("The dialog has only the buttons OK and Cancel");
    // The default reply already holds mrCancel, so returning it as is cancels the dialog.
    if (Step.Button == mbCancel) return reply;
    // Pressing OK keeps the proposed file name or the starting text, so a file dialog with no name
    // cannot be confirmed this way.
    if (isFile && Request.FileName.empty())
      throw EInvalidOperation("OK in a file dialog without a file name chooses nothing");
    reply.ModalResult = mrOk;
    reply.Value = isFile ? Request.FileName : Request.Value;
    return reply;
  }
  if (Step.Kind == skType && Request.Kind != dkInput)
    throw EInvalidOperation("Only an input dialog takes typed text");
  if (Step.Kind == skPick) {
    if (!isFile) throw EInvalidOperation("Only a file dialog takes a picked file");
    // The options are checked against the real file system: FileExists on the path, and
    // DirectoryExists on its folder from ExtractFileDir.
    if (Request.Options.Contains(ofFileMustExist) && !FileExists(Step.Text))
      throw EInvalidOperation("The dialog takes only an existing file: " + Step.Text);
    if (Request.Options.Contains(ofPathMustExist) &&
        !DirectoryExists(ExtractFileDir(Step.Text)))
      throw EInvalidOperation("The dialog takes only a file in an existing folder: " + Step.Text);
    // 0, the Pick default, leaves the caller's FilterIndex unchanged in TOpenDialog::Execute.
    reply.FilterIndex = Step.FilterIndex;
  }
  // Only a typing step into an input dialog or a valid pick into a file dialog reaches this point.
  reply.ModalResult = mrOk;
  reply.Value = Step.Text;
  return reply;
}

}  // namespace nephora
