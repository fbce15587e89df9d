// Resources, folders and the platform's services (opener, message boxes, file dialogs,
// component copies) as TCloudUtils routines.

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "persistence/CloudUtils.h"
#include "platform/markup/FormFiles.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Resources.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Dialogs.h"

namespace nephora {

namespace {

// The documents folder with a trailing "/": where the file dialogs start without a folder.
std::string DocumentsFolderForDialogs() {
  // GetDocumentsPath strips the trailing delimiter, so it is added back here for InitialDir.
  return IncludeTrailingPathDelimiter(TCloudUtils::GetDocumentsPath());
}

// Puts a component's name back when a copy is done or has failed.
class TNameRestorer {
 public:
  explicit TNameRestorer(TComponent& AComponent)
      : FComponent(AComponent), FName(AComponent.Name()) {}
  // Restores the name captured at construction, on normal exit and during unwinding alike.
  ~TNameRestorer() {
    // Exceptions are swallowed because a destructor that throws while another exception unwinds
    // would terminate the program.
    try {
      FComponent.SetName(FName);
    } catch (...) {
      // The name was valid and unique a moment ago; nothing else can have taken it.
    }
  }
  // Copying is deleted, so a copy can never restore the name a second time.
  TNameRestorer(const TNameRestorer&) = delete;
  TNameRestorer& operator=(const TNameRestorer&) = delete;

 private:
  TComponent& FComponent;
  std::string FName;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Resources and paths

HINST TCloudUtils::GetHInstance() noexcept {
  return HInstance();
}

std::unique_ptr<TStream> TCloudUtils::GetResourceStream(std::string_view AResourceName) {
  return GetResourceStream(AResourceName, HInstance());
}

std::unique_ptr<TStream> TCloudUtils::GetResourceStream(std::string_view AResourceName,
                                                        HINST AInstance) {
  // Checking first means an absent resource yields nullptr rather than a TResourceStream being
  // constructed for it.
  if (FindResource(AInstance, AResourceName) == nullptr) return nullptr;
  return std::make_unique<TResourceStream>(AInstance, AResourceName);
}

std::string TCloudUtils::GetTempPath() {
  const std::string folder = GetTempFolder();
  // An empty temp folder raises an OS error with ENOENT instead of returning a bare delimiter.
  if (folder.empty()) RaiseLastOSError(ENOENT);
  return IncludeTrailingPathDelimiter(folder);
}

std::string TCloudUtils::GetAppPath() {
  std::string path(4096, '\0');
  // readlink writes no terminating zero and returns the byte count, which is used to trim the
  // buffer.
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n < 0) RaiseLastOSError(errno);
  // A result filling all 4096 bytes may be truncated, so it raises ENAMETOOLONG.
  if (static_cast<std::size_t>(n) >= path.size()) RaiseLastOSError(ENAMETOOLONG);
  path.resize(static_cast<std::size_t>(n));
  // Only the folder part of the executable's path is returned.
  return ExtractFilePath(path);
}

std::string TCloudUtils::GetDocumentsPath() {
  const std::string folder = GetDocumentsFolder();
  if (folder.empty()) RaiseLastOSError(ENOENT);
  return ExcludeTrailingPathDelimiter(folder);
}

// ---------------------------------------------------------------------------------------------
// Platform services

void TCloudUtils::OpenFile(const std::string& AFile, TControl* /*AControlReference*/) {
  // The control argument is ignored.
  OpenLocalFile(AFile);
}

void TCloudUtils::OpenURL(const std::string& AURL) {
  OpenInSystemBrowser(AURL);
}

void TCloudUtils::Message(const std::string& AMessage) {
  // Shows an information box with one OK button, discarding the result.
  MessageDlg(AMessage, mtInformation, TMsgDlgButtons{mbOK});
}

int TCloudUtils::Message(const std::string& AMessage, TMsgDlgType ADialogType,
                         TMsgDlgButtons AButtons, int AHelpContext) {
  return MessageDlg(AMessage, ADialogType, AButtons, AHelpContext);
}

bool TCloudUtils::SelectFile(std::string& AFileName, const std::string& ADefaultFolder,
                             const std::string& AFilter,
                             const TCloudUtilsFileCallBackEvent& ACallBack) {
  const auto dialog = MakeComponent<TOpenDialog>();
  // Replaces the dialog's options with ofFileMustExist alone, so only existing files can be
  // chosen.
  dialog->Options = TOpenOptions{ofFileMustExist};
  dialog->InitialDir = ADefaultFolder.empty() ? DocumentsFolderForDialogs()
                                              : IncludeTrailingPathDelimiter(ADefaultFolder);
  dialog->Filter = AFilter;
  const bool confirmed = dialog->Execute();
  // AFileName changes only on confirmation; the callback still runs on cancel, with the unchanged
  // name and false.
  if (confirmed) AFileName = dialog->FileName;
  if (ACallBack) ACallBack(AFileName, confirmed);
  return confirmed;
}

bool TCloudUtils::SaveFile(std::string& AFileName, const std::string& AFilter,
                           const TCloudUtilsFileCallBackEvent& ACallBack) {
  const auto dialog = MakeComponent<TSaveDialog>();
  // Include adds the overwrite prompt to the dialog's existing options rather than replacing them.
  dialog->Options.Include(ofOverwritePrompt);
  dialog->Filter = AFilter;
  const std::string folder = ExtractFilePath(AFileName);
  // The dialog opens in AFileName's folder, or in the documents folder when the name has none.
  dialog->InitialDir = folder.empty() ? DocumentsFolderForDialogs() : folder;
  dialog->FileName = ExtractFileName(AFileName);
  const bool confirmed = dialog->Execute();
  if (confirmed) {
    const std::string formerExt = ExtractFileExt(AFileName);
    AFileName = dialog->FileName;
    // A name entered without an extension takes the old one, e.g. old "report.csv" and entered
    // "summary" gives "summary.csv".
    if (ExtractFileExt(AFileName).empty()) AFileName += formerExt;
  }
  if (ACallBack) ACallBack(AFileName, confirmed);
  return confirmed;
}

std::unique_ptr<TComponent> TCloudUtils::Clone(TComponent& AComponent) {
  TMemoryStream stream;
  {
    // The scope ends before reading, so the original gets its name back before the copy is
    // created.
    const TNameRestorer restore(AComponent);
    // The name is cleared before writing, so the stream carries no name for the copy.
    AComponent.SetName("");
    TWriter writer(stream);
    writer.StoreSecrets = true;  // the copy stays in memory
    writer.WriteRootComponent(AComponent);
  }
  // Writing left the position at the end; the reader must start at the root component's first
  // byte.
  stream.SetPosition(0);
  TReader reader(stream);
  return reader.ReadRootComponent();
}

}  // namespace nephora
