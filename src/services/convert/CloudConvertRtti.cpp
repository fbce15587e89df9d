// Class registrations and published properties of the file conversion modules.

#include "platform/objects/Rtti.h"
#include "services/convert/CloudConvert.h"

namespace nephora::convert {
namespace {

// Registers TConvertFile under its qualified name with four published properties; Files alone has
// a setter, which copies lines into the owned list through SetFiles instead of replacing it.
[[maybe_unused]] const TClass* const ConvertFileClass =
    RegisterClass<TConvertFile, TPersistent>("CloudCustomConvert.TConvertFile")
        .Property("FileName", &TConvertFile::FileName)
        .Property("FileSize", &TConvertFile::FileSize)
        .Property("Url", &TConvertFile::Url)
        .Property("Files", &TConvertFile::Files, &TConvertFile::SetFiles);

// Each of the three times is tagged with the type name TDateTime; InputFile and OutputFile are
// written through setters that copy into the result's owned files.
[[maybe_unused]] const TClass* const ConvertResultClass =
    RegisterClass<TConvertResult, TPersistent>("CloudCustomConvert.TConvertResult")
        .Property("ID", &TConvertResult::ID)
        .Property("StartTime", &TConvertResult::StartTime)
        .TypeName("TDateTime")
        .Property("EndTime", &TConvertResult::EndTime)
        .TypeName("TDateTime")
        .Property("ExpiryTime", &TConvertResult::ExpiryTime)
        .TypeName("TDateTime")
        .Property("InputFile", &TConvertResult::InputFile, &TConvertResult::SetInputFile)
        .Property("OutputFile", &TConvertResult::OutputFile, &TConvertResult::SetOutputFile);

// APIBase is the only property published on the client class, registered as a descendant of
// TCloudBaseWin.
[[maybe_unused]] const TClass* const WexCustomCloudConvertClass =
    RegisterClass<TWexCustomCloudConvert, TCloudBaseWin>(
        "CloudCustomConvert.TWexCustomCloudConvert")
        .Property("APIBase", &TWexCustomCloudConvert::APIBase);

// The palette class is registered with no properties of its own.
[[maybe_unused]] const TClass* const WexCloudConvertClass =
    RegisterClass<TWexCloudConvert, TWexCustomCloudConvert>("CloudConvert.TWexCloudConvert");

}  // namespace
}  // namespace nephora::convert
