/*
 * Runs a file conversion against the service and reads back what it reports. ConvertFile builds
 * one multipart upload with the formats, converter and options, sends it with App.Key as bearer
 * token, and reads the returned process object into a scratch TConvertResult.
 * TConvertResult.FromJSON fills its two TConvertFile objects from "input" and "output", and only a
 * fully read result is copied into the component's ConvertResult. The output's address is
 * returned, and ConvertAndDownload passes it to Download, filling in any empty format from a file
 * name's extension. The two unnamed helpers turn the service's time texts and file extensions into
 * values.
 */
#include "services/convert/CloudCustomConvert.h"

#include <utility>

#include "core/base/CloudJSON.h"
#include "core/base/CloudUpload.h"
#include "core/convert/CloudDates.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora::convert {

namespace {

// A time of the process: Unix seconds, 0 when absent or empty.
TDateTime ConvertTime(const TJSONObject* jo, const char* Name) {
  const std::string text = GetJSONText(jo, Name);
  // An absent or empty value gives 0, so a time the service left out looks the same as one that
  // Clear reset.
  return text.empty() ? 0 : EpochToTime(text);
}

// The format a file name's extension gives, without its dot.
std::string ConvertFormatOf(const std::string& FileName) {
  const std::string ext = ExtractFileExt(FileName);
  // ExtractFileExt keeps the dot, so "report.docx" gives ".docx" and this returns "docx"; a name
  // without an extension gives empty text.
  return ext.empty() ? ext : ext.substr(1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Files and results

TConvertFile::TConvertFile() : FFiles(std::make_unique<TStringList>()) {}

TConvertFile::~TConvertFile() = default;

void TConvertFile::SetFiles(const TStrings* Value) {
  FFiles->Assign(Value);
}

void TConvertFile::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TConvertFile*>(Source);
  // Foreign sources and self-assignment return early; the self check keeps FFiles from being
  // assigned onto itself.
  if (src == nullptr || src == this) return;
  FileName = src->FileName;
  FileSize = src->FileSize;
  Url = src->Url;
  FFiles->Assign(src->FFiles.get());
}

void TConvertFile::Clear() {
  FileName.clear();
  FileSize = 0;
  Url.clear();
  FFiles->Clear();
}

void TConvertFile::FromJSON(const TJSONObject* jo) {
  FileName = GetJSONPropCheck(jo, "filename");
  const std::string size = GetJSONText(jo, "size");
  // An empty size leaves FileSize as it was; a size that is no integer makes StrToInt fail, and
  // ConvertFile reads into a scratch result for this reason.
  if (!size.empty()) FileSize = StrToInt(size);
  Url = GetJSONPropCheck(jo, "url");
  if (!Url.empty()) Url = "https:" + Url;
  const TJSONValue* files = TCloudBase::GetJSONValue(jo, "files");
  // Without "files" the list keeps whatever lines it already held.
  if (files == nullptr) return;
  // The names as the array holds them: a comma or an escape inside a name stays.
  FFiles->BeginUpdate();
  FFiles->Clear();
  // An array adds each string element and skips the other kinds, a lone string adds one line, and
  // any other value leaves the list empty.
  if (const auto* array = dynamic_cast<const TJSONArray*>(files)) {
    for (int i = 0; i < array->Count(); ++i)
      if (const auto* name = dynamic_cast<const TJSONString*>(array->Items(i)))
        FFiles->Add(name->Value());
  } else if (const auto* name = dynamic_cast<const TJSONString*>(files)) {
    FFiles->Add(name->Value());
  }
  FFiles->EndUpdate();
}

TConvertResult::TConvertResult()
    : FInputFile(std::make_unique<TConvertFile>()), FOutputFile(std::make_unique<TConvertFile>()) {}

TConvertResult::~TConvertResult() = default;

void TConvertResult::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TConvertResult*>(Source);
  if (src == nullptr || src == this) return;
  ID = src->ID;
  StartTime = src->StartTime;
  EndTime = src->EndTime;
  ExpiryTime = src->ExpiryTime;
  // The files are copied into the objects already owned, so pointers handed out earlier by
  // InputFile() and OutputFile() stay valid.
  FInputFile->Assign(src->FInputFile.get());
  FOutputFile->Assign(src->FOutputFile.get());
}

void TConvertResult::Clear() {
  ID.clear();
  // Zero is also what ConvertTime gives for a missing time.
  StartTime = EndTime = ExpiryTime = 0;
  FInputFile->Clear();
  FOutputFile->Clear();
}

void TConvertResult::FromJSON(const TJSONObject* jo) {
  ID = GetJSONPropCheck(jo, "id");
  StartTime = ConvertTime(jo, "starttime");
  EndTime = ConvertTime(jo, "endtime");
  ExpiryTime = ConvertTime(jo, "expire");
  // An "input" or "output" that is missing or is not an object leaves that file as it was, while
  // the ID and the three times are always overwritten.
  if (const auto* input = dynamic_cast<const TJSONObject*>(TCloudBase::GetJSONValue(jo, "input")))
    FInputFile->FromJSON(input);
  if (const auto* output =
          dynamic_cast<const TJSONObject*>(TCloudBase::GetJSONValue(jo, "output")))
    FOutputFile->FromJSON(output);
}

// ---------------------------------------------------------------------------------------------
// The client

bool IsConvertError(const TRpcReply& Reply) {
  // Only a reply holding an object counts as success, whatever its status, so a refusal object
  // still reaches CutObject and gives a result without an output address.
  return Reply.Object() == nullptr;
}

TWexCustomCloudConvert::TWexCustomCloudConvert(TComponent* AOwner)
    : TCloudBaseWin(AOwner), FConvertResult(std::make_unique<TConvertResult>()) {}

TWexCustomCloudConvert::~TWexCustomCloudConvert() = default;

std::uint32_t TWexCustomCloudConvert::GetVersionNr() const {
  // The low word is MakeWord(0, 0) and the high word MakeWord(0, 1), which packs into 0x01000000.
  return MakeLong(MakeWord(0, 0), MakeWord(0, 1));
}

void TWexCustomCloudConvert::SetConvertResult(const TConvertResult* Value) {
  FConvertResult->Assign(Value);
}

std::string TWexCustomCloudConvert::ConvertFile(const std::string& FileName,
                                                const std::string& InputFormat,
                                                const std::string& OutputFormat,
                                                const std::string& Converter,
                                                const TStrings* Options) {
  // These checks return before anything is sent and leave ConvertResult untouched.
  if (App()->Key().empty() || FileName.empty() || InputFormat.empty() || OutputFormat.empty())
    return std::string();
  TRpcUpload upload;
  upload.Url = "/convert";
  upload.Command = hcPostMultiPart;
  upload.FileName = FileName;
  // Converter is sent only when given; each name=value line of Options becomes its own field, so
  // "quality=80" sends "converteroptions[quality]" with the value 80.
  if (!Converter.empty()) upload.Form.Field("converter", Converter);
  if (Options != nullptr)
    for (int i = 0; i < Options->Count(); ++i)
      upload.Form.Field("converteroptions[" + Options->Names(i) + "]", Options->ValueFromIndex(i));
  // The fixed fields follow the optional ones; the file part is labeled text/plain whatever its
  // format.
  upload.Form.Field("input", "upload")
      .Field("download", "false")
      .Field("save", "true")
      .Field("inputformat", InputFormat)
      .Field("outputformat", OutputFormat)
      // The file's name only: its folder is the user's business.
      .FileHeader(FormDataPartHeader("file", ExtractFileName(FileName), "text/plain"));
  // The key goes as a bearer token to APIBase, and IsConvertError decides whether the reply counts
  // as a failure.
  TRpcReply reply = TRpcClient(*this, IsConvertError)
                        .Base(APIBase)
                        .Bearer(App()->Key())
                        .Header("MIME-version", "1.0")
                        .Upload(std::move(upload));
  // CutObject gives nullptr when the reply held no object; ConvertResult then keeps the last
  // conversion.
  const TJSONObject* process = reply.CutObject();
  if (process == nullptr) return std::string();
  // Read aside: a reply that cannot be read (a size that is no number) leaves the result of
  // the last conversion, its file lists included, as it was.
  TConvertResult read;
  read.FromJSON(process);
  FConvertResult->Assign(&read);
  // This is empty when the reply had no "output" object or no "url", which callers take as
  // failure.
  return FConvertResult->OutputFile()->Url;
}

bool TWexCustomCloudConvert::ConvertAndDownload(const std::string& InputFileName,
                                                const std::string& OutputFileName,
                                                const std::string& InputFormat,
                                                const std::string& OutputFormat,
                                                const std::string& Converter,
                                                const TStrings* Options) {
  if (InputFileName.empty() || OutputFileName.empty()) return false;
  // An empty format comes from the file's extension: "in.docx" to "out.pdf" sends docx and pdf,
  // while a name without an extension gives an empty format and ConvertFile sends nothing.
  const std::string url = ConvertFile(
      InputFileName, InputFormat.empty() ? ConvertFormatOf(InputFileName) : InputFormat,
      OutputFormat.empty() ? ConvertFormatOf(OutputFileName) : OutputFormat, Converter, Options);
  // Download runs only when the conversion named an output address.
  return !url.empty() && Download(url, OutputFileName);
}

bool TWexCustomCloudConvert::Download(const std::string& Url, const std::string& TargetFile) {
  if (Url.empty() || TargetFile.empty()) return false;
  // The file is fetched with the headers of TCoreCloudHeaders, not the bearer client of the
  // upload, and DownloadSucceeded turns the outcome into the boolean.
  return DownloadSucceeded(HttpsGetFile(Url, TCoreCloudHeaders(), TargetFile, 0));
}

}  // namespace nephora::convert
