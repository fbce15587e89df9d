#pragma once
// The file conversion client: a local file uploaded with the wanted formats in one multipart
// request, the process description the service answers, and the converted file downloaded
// from its output address. The API key is App.Key, sent as a bearer token; no sign-in.

#include <cstdint>
#include <memory>
#include <string>

#include "core/signin/CloudBaseWin.h"
#include "platform/objects/StringList.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TJSONObject;
struct TRpcReply;
}  // namespace nephora

namespace nephora::convert {

/// One file of a conversion, as the service describes it.
class TConvertFile : public TPersistent {
 public:
  TConvertFile();
  ~TConvertFile() override;
  std::string ClassName() const override { return "TConvertFile"; }

  std::string FileName;
  std::int32_t FileSize = 0;
  /// The file's address ("https:" put before the service's "//host/..." form).
  std::string Url;
  /// The names of the files the conversion made; owned.
  TStrings* Files() const noexcept { return FFiles.get(); }
  /// Copies the lines of Value.
  void SetFiles(const TStrings* Value);

  /// Copies the four values from another TConvertFile; other sources: nothing.
  void Assign(const TPersistent* Source) override;
  /// Empties the texts and the list, FileSize 0.
  void Clear();
  /// Reads "filename" and "url" (when the object's text holds the quoted name and a colon),
  /// "size" when not empty (EConvertError when it is no integer), and the string values of
  /// the array "files" when present.
  void FromJSON(const TJSONObject* jo);

 private:
  std::unique_ptr<TStringList> FFiles;
};

/// The process description of the last conversion.
class TConvertResult : public TPersistent {
 public:
  TConvertResult();
  ~TConvertResult() override;
  std::string ClassName() const override { return "TConvertResult"; }

  std::string ID;
  /// UTC.
  TDateTime StartTime = 0;
  TDateTime EndTime = 0;
  TDateTime ExpiryTime = 0;
  TConvertFile* InputFile() const noexcept { return FInputFile.get(); }
  TConvertFile* OutputFile() const noexcept { return FOutputFile.get(); }
  void SetInputFile(const TConvertFile* Value) { FInputFile->Assign(Value); }
  void SetOutputFile(const TConvertFile* Value) { FOutputFile->Assign(Value); }

  /// Copies the identifier, the three times and both files from another TConvertResult;
  /// other sources: nothing.
  void Assign(const TPersistent* Source) override;
  /// Empties the texts and lists, times 0.
  void Clear();
  /// Reads "id" (as TConvertFile reads its texts), "starttime", "endtime" and "expire" as
  /// Unix seconds when not empty (EConvertError when not numeric), and the objects "input"
  /// and "output" when present.
  void FromJSON(const TJSONObject* jo);

 private:
  std::unique_ptr<TConvertFile> FInputFile;
  std::unique_ptr<TConvertFile> FOutputFile;
};

/// The service's rule: a reply is an error unless it holds a JSON object, read with
/// TRpcReply::CutObject (whatever the status: refusals come as objects without "output").
bool IsConvertError(const TRpcReply& Reply);

/// The service's API address, APIBase's default.
inline constexpr const char* kConvertAPIBase = "https://api.cloudconvert.com";

/// The file conversion logic. Runs and blocks on the caller's thread; uploads report
/// OnUploadProgress, downloads OnDownloadProgress.
class TWexCustomCloudConvert : public TCloudBaseWin {
 public:
  explicit TWexCustomCloudConvert(TComponent* AOwner);
  ~TWexCustomCloudConvert() override;
  std::string ClassName() const override { return "TWexCustomCloudConvert"; }

  /// The service's scheme and host, no trailing "/".
  std::string APIBase = kConvertAPIBase;
  /// The description of the last conversion.
  TConvertResult* ConvertResult() const noexcept { return FConvertResult.get(); }
  /// Copies Value into the result the component owns.
  void SetConvertResult(const TConvertResult* Value);

  /// Uploads FileName to "/convert" with the formats (and Converter when set, and each
  /// name=value line of Options as "converteroptions[name]"), reads the process into
  /// ConvertResult and answers the output file's address; empty when the service gave none.
  /// Nothing is sent without App.Key, FileName, InputFormat or OutputFormat, or when the
  /// file does not exist. The file goes under its name alone, without its folder.
  std::string ConvertFile(const std::string& FileName, const std::string& InputFormat,
                          const std::string& OutputFormat, const std::string& Converter,
                          const TStrings* Options);
  /// Converts InputFileName and downloads the result into OutputFileName; an empty format is
  /// the extension of its file name. True when the converted file was written.
  bool ConvertAndDownload(const std::string& InputFileName, const std::string& OutputFileName,
                          const std::string& InputFormat, const std::string& OutputFormat,
                          const std::string& Converter, const TStrings* Options);
  /// Downloads Url into TargetFile, which only a whole 2xx reply replaces; false without
  /// an address or a target.
  bool Download(const std::string& Url, const std::string& TargetFile);

 protected:
  /// 1.0.0.0.
  std::uint32_t GetVersionNr() const override;

 private:
  std::unique_ptr<TConvertResult> FConvertResult;
};

}  // namespace nephora::convert
