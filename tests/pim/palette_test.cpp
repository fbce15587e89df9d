// The productivity modules on the palette: one row a module, in the shared suite.

#include <gtest/gtest.h>

#include "pim/ganalytics/CloudGAnalyticsReg.h"
#include "pim/gcalendar/CloudGCalendarReg.h"
#include "pim/gcontacts/CloudGContactsReg.h"
#include "pim/gmail/CloudGMailReg.h"
#include "pim/gplaces/CloudGPlacesReg.h"
#include "pim/gsheets/CloudGSheetsReg.h"
#include "pim/gtasks/CloudGTasksReg.h"
#include "pim/livecalendar/CloudLiveCalendarReg.h"
#include "pim/livecontacts/CloudLiveContactsReg.h"
#include "pim/outlookcalendar/CloudOutlookCalendarReg.h"
#include "pim/outlookcontacts/CloudOutlookContactsReg.h"
#include "pim/outlookmail/CloudOutlookMailReg.h"
#include "pim/trello/CloudTrelloReg.h"
#include "support/PaletteConformance.h"

namespace nephora::test {
namespace {

// One row per module: the row name, its Register function, the component class it must register,
// and the custom class, left empty where a module registers none.
const PaletteModule kPimModules[] = {
    {"GAnalytics", &ganalytics::Register, {"TWexGAnalytics"}, {"TWexCustomGAnalytics"}},
    {"GCalendar", &gcalendar::Register, {"TWexGCalendar"}, {"TWexCustomGCalendar"}},
    {"GContacts", &gcontacts::Register, {"TWexGContacts"}, {}},
    {"GMail", &gmail::Register, {"TWexGMail"}, {"TWexCustomGMail"}},
    {"GPlaces", &gplaces::Register, {"TWexGPlaces"}, {}},
    {"GSheets", &gsheets::Register, {"TWexGSheets"}, {}},
    {"GTasks", &gtasks::Register, {"TWexGTasks"}, {"TWexCustomGTasks"}},
    {"LiveCalendar", &livecalendar::Register, {"TWexLiveCalendar"}, {"TWexCustomLiveCalendar"}},
    {"LiveContacts", &livecontacts::Register, {"TWexLiveContacts"}, {"TWexCustomLiveContacts"}},
    {"OutlookCalendar",
     &outlookcalendar::Register,
     {"TWexOutlookCalendar"},
     {"TWexCustomOutlookCalendar"}},
    {"OutlookContacts",
     &outlookcontacts::Register,
     {"TWexOutlookContacts"},
     {"TWexCustomOutlookContacts"}},
    {"OutlookMail", &outlookmail::Register, {"TWexOutlookMail"}, {"TWexCustomOutlookMail"}},
    {"Trello", &trello::Register, {"TWexTrello"}, {"TWexCustomTrello"}},
};

// Runs the shared PaletteRegistration tests once per row, named by PaletteModuleName so each
// failure names its module.
INSTANTIATE_TEST_SUITE_P(Pim, PaletteRegistration, ::testing::ValuesIn(kPimModules),
                         PaletteModuleName);

}  // namespace
}  // namespace nephora::test
