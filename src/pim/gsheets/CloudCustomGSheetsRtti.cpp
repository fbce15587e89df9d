// Class registrations and published properties of the Google Sheets records and client.

#include "pim/gsheets/CloudCustomGSheets.h"
#include "platform/objects/Rtti.h"

namespace nephora::gsheets {
namespace {

// Registers the cell under its qualified name with all eight fields as published properties; Col
// and Row declare a default of 0.
[[maybe_unused]] const TClass* const GSheetsCellClass =
    RegisterClass<TGSheetsCell, TCollectionItem>("CloudCustomGSheets.TGSheetsCell")
        .Property("Col", &TGSheetsCell::Col)
        .Default(0)
        .Property("Row", &TGSheetsCell::Row)
        .Default(0)
        .Property("Content", &TGSheetsCell::Content)
        .Property("InputValue", &TGSheetsCell::InputValue)
        .Property("ID", &TGSheetsCell::ID)
        .Property("EditLink", &TGSheetsCell::EditLink)
        .Property("Position", &TGSheetsCell::Position)
        .Property("Updated", &TGSheetsCell::Updated);
// The cell list is registered with no properties of its own.
[[maybe_unused]] const TClass* const GSheetsCellListClass =
    RegisterClass<TGSheetsCellList, TCollection>("CloudCustomGSheets.TGSheetsCellList");
// Only the sheet's six plain fields are published; Cells and Columns, reached through accessors,
// are not registered here.
[[maybe_unused]] const TClass* const GSheetsSheetClass =
    RegisterClass<TGSheetsSheet, TCollectionItem>("CloudCustomGSheets.TGSheetsSheet")
        .Property("ID", &TGSheetsSheet::ID)
        .Property("Title", &TGSheetsSheet::Title)
        .Property("RowCount", &TGSheetsSheet::RowCount)
        .Default(0)
        .Property("ColCount", &TGSheetsSheet::ColCount)
        .Default(0)
        .Property("Content", &TGSheetsSheet::Content)
        .Property("Updated", &TGSheetsSheet::Updated);
// The sheet list is registered with no properties of its own.
[[maybe_unused]] const TClass* const GSheetsSheetListClass =
    RegisterClass<TGSheetsSheetList, TCollection>("CloudCustomGSheets.TGSheetsSheetList");

// Of the client's fields, only WorkSheetID and WorkSheetTitle are published; ID, Title, Link,
// UpdatedTime and Author are not.
[[maybe_unused]] const TClass* const WexCustomGSheetsClass =
    RegisterClass<TWexCustomGSheets, TCloudGoogleWin>("CloudCustomGSheets.TWexCustomGSheets")
        .Property("WorkSheetID", &TWexCustomGSheets::WorkSheetID)
        .Property("WorkSheetTitle", &TWexCustomGSheets::WorkSheetTitle);

}  // namespace
}  // namespace nephora::gsheets
