// The design-time plug-in's entry point: registers the library's components on the palette
// (78 classes on "Quarn Cloud") and the design-time editors, and holds a drawing session
// while it is loaded.

#include "datastores/CloudDataAdapterReg.h"
#include "datastores/CloudDataSetReg.h"
#include "datastores/cloudkit/CloudCloudKitReg.h"
#include "datastores/dropboxdatastore/CloudDropBoxDataStoreReg.h"
#include "datastores/firebase/CloudFirebaseReg.h"
#include "datastores/gdatastore/CloudGDataStoreReg.h"
#include "datastores/pryv/CloudPryvReg.h"
#include "datastores/tabulo/CloudTabuloReg.h"
#include "design/CloudImageRegDE.h"
#include "design/CloudRegDE.h"
#include "design/CloudTabuloRegDE.h"
#include "design/CloudWebDavRegDE.h"
#include "design/DesignEditors.h"
#include "imaging/CloudGDIPBase.h"
#include "imaging/CloudImageReg.h"
#include "imaging/CloudLookupEditReg.h"
#include "imaging/exif/CloudExifReg.h"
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
#include "services/barcode/CloudBarcodeReg.h"
#include "services/convert/CloudConvertReg.h"
#include "services/exceptionless/CloudExceptionlessReg.h"
#include "services/googlelookup/CloudGoogleLookupReg.h"
#include "services/iploc/CloudIPLocReg.h"
#include "services/msbingspeech/CloudMSBingSpeechReg.h"
#include "services/mscognitive/CloudMSComputerVisionReg.h"
#include "services/mscognitive/CloudMSEmotionReg.h"
#include "services/paypal/CloudPayPalReg.h"
#include "services/pushover/CloudPushOverReg.h"
#include "services/sms/CloudSMSReg.h"
#include "services/urlshortener/CloudURLShortenerReg.h"
#include "services/weather/CloudWeatherReg.h"
#include "social/cloudinary/CloudCloudinaryReg.h"
#include "social/facebook/CloudFacebookReg.h"
#include "social/flickr/CloudFlickrReg.h"
#include "social/foursquare/CloudFourSquareReg.h"
#include "social/googlephotos/CloudGooglePhotosReg.h"
#include "social/imgur/CloudImgurReg.h"
#include "social/instagram/CloudInstagramReg.h"
#include "social/linkedin/CloudLinkedInReg.h"
#include "social/picasa/CloudPicasaReg.h"
#include "social/twitter/CloudTwitterReg.h"
#include "social/youtube/CloudYouTubeReg.h"
#include "storage/amazon/CloudAmazonCloudDriveReg.h"
#include "storage/box/CloudBoxNetReg.h"
#include "storage/dropbox/CloudDropBoxReg.h"
#include "storage/gdrive/CloudGDriveReg.h"
#include "storage/hidrive/CloudHiDriveReg.h"
#include "storage/hubic/CloudHubicReg.h"
#include "storage/onedrive/CloudWinLiveReg.h"
#include "storage/treeview/CloudTreeViewAdapter.h"
#include "storage/yandex/CloudYandexDiskReg.h"
#include "webdav/CloudWebDavReg.h"

namespace nephora::design {
namespace {

// Loading the plug-in enters the drawing module's session; unloading leaves it.
struct TDrawingSessionHold {
  // The constructor is noexcept, so an exception from InitializeCloudGDIP ends the process instead
  // of propagating out of static initialization.
  TDrawingSessionHold() noexcept { InitializeCloudGDIP(); }
  ~TDrawingSessionHold() { FinalizeCloudGDIP(); }
  TDrawingSessionHold(const TDrawingSessionHold&) = delete;
  TDrawingSessionHold& operator=(const TDrawingSessionHold&) = delete;
};
// Constructed when the shared object is loaded, before the entry point can run, and destroyed at
// unload. The function-local statics in NephoraDesignPackage finish construction later, so they
// are destroyed first and the package goes before the session is left.
const TDrawingSessionHold GSessionHold;

// The component registrations run first and the four design-time ones last, because the latter
// look up classes through ClassOfT and TypeInfoOfT, which need those classes registered. In the
// table, a nullptr component class means any component, and a nullptr property type drops the
// entry.
void RegisterAll() {
  cloudkit::Register();
  dropboxdatastore::Register();
  tabulo::Register();
  RegisterCloudDataSet();
  RegisterCloudDataAdapter();
  firebase::Register();
  gdatastore::Register();
  pryv::Register();
  exif::Register();
  barcode::Register();
  convert::Register();
  exceptionless::Register();
  iploc::Register();
  msbingspeech::Register();
  mscognitive::RegisterMSComputerVision();
  mscognitive::RegisterMSEmotion();
  paypal::Register();
  treeview::Register();
  RegisterCloudImage();
  RegisterCloudLookupEdit();
  ganalytics::Register();
  gcalendar::Register();
  gcontacts::Register();
  gmail::Register();
  gplaces::Register();
  gsheets::Register();
  gtasks::Register();
  livecalendar::Register();
  livecontacts::Register();
  outlookcalendar::Register();
  outlookcontacts::Register();
  outlookmail::Register();
  trello::Register();
  googlelookup::Register();
  pushover::Register();
  sms::Register();
  urlshortener::Register();
  weather::Register();
  cloudinary::Register();
  facebook::Register();
  flickr::Register();
  foursquare::Register();
  googlephotos::Register();
  imgur::Register();
  instagram::Register();
  linkedin::Register();
  picasa::Register();
  twitter::Register();
  youtube::Register();
  amazon::Register();
  box::Register();
  dropbox::Register();
  gdrive::Register();
  hidrive::Register();
  hubic::Register();
  onedrive::Register();
  yandex::Register();
  webdav::Register();
  cloudregde::Register();
  cloudimageregde::Register();
  cloudwebdavregde::Register();
  cloudtabuloregde::Register();
}

// Forwards each member to the shared lookups. PropertyEditors and ComponentEditors return copies
// of the tables, so a list the host holds does not change with later registrations.
class TPackage : public TDesignPackage {
 public:
  std::vector<TPropertyEditorRegistration> PropertyEditors() const override {
    return PropertyEditorTable();
  }
  std::vector<TComponentEditorRegistration> ComponentEditors() const override {
    return ComponentEditorTable();
  }
  std::unique_ptr<TPropertyEditor> GetPropertyEditor(IDesigner* Designer, TPersistent* Component,
                                                     const std::string& Name) override {
    return FindPropertyEditor(Designer, Component, Name);
  }
  std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* Component,
                                                       IDesigner* Designer) override {
    return FindComponentEditor(Component, Designer);
  }
};

}  // namespace
}  // namespace nephora::design

// extern "C" keeps the symbol unmangled so the host's lookup by kDesignEntryPoint finds it.
// Default visibility exports it even when the build hides symbols by default.
extern "C" __attribute__((visibility("default"))) nephora::design::TDesignPackage*
NephoraDesignPackage() {
  // Built on the first call and kept until unload; every call returns the same address.
  static nephora::design::TPackage package;
  // The comma expression runs RegisterAll on the first call only, so repeated calls by the host do
  // not append duplicate registrations. Initialization of a function-local static runs once even
  // under concurrent first calls.
  static const bool registered = (nephora::design::RegisterAll(), true);
  (void)registered;
  return &package;
}
