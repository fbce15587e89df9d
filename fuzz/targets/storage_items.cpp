// The storage services' item readers, each given every object of a reply (the reply itself
// and the objects it holds, breadth first, at most 256): any text fills items or raises the
// library's own exception (a date that is no date), nothing else. Each storage reads into
// its own root collection, as a listing does.

#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "storage/amazon/CloudAmazonCloudDrive.h"
#include "storage/box/CloudBoxNet.h"
#include "storage/dropbox/CloudDropBox.h"
#include "storage/gdrive/CloudGDrive.h"
#include "storage/hidrive/CloudHiDrive.h"
#include "storage/hubic/CloudHubic.h"
#include "storage/onedrive/CloudCustomWinLive_p.h"
#include "storage/onedrive/CloudWinLive.h"
#include "storage/openstack/CloudCustomOpenStack.h"
#include "storage/yandex/CloudCustomYandexDisk_p.h"
#include "storage/yandex/CloudYandexDisk.h"

namespace {

using namespace nephora;
using fuzz::ObjectsOf;

// Dropbox's entry reader is a protected static member of the storage.
struct TDropBoxReader : dropbox::TWexCustomDropBox {
  using TWexCustomDropBox::ReadEntry;
};

template <class TStorage, class F>
void ReadInto(const std::vector<const TJSONObject*>& Objects, F&& Read) {
  auto storage = MakeComponent<TStorage>();
  for (const TJSONObject* o : Objects) {
    try {
      Read(o, storage->Drive()->Add());
    } catch (const Exception&) {
    }
  }
}

}  // namespace

NEPHORA_FUZZ_TARGET(storage_items, "fuzz/seeds/storage") {
  const std::unique_ptr<TJSONValue> reply = ParseJSONValue(Data);
  if (!reply) return;
  const std::vector<const TJSONObject*> objects = ObjectsOf(*reply);
  ReadInto<dropbox::TWexDropBox>(
      objects, [](const TJSONObject* O, TCloudItem* Item) { TDropBoxReader::ReadEntry(O, Item); });
  ReadInto<gdrive::TWexGDrive>(objects, [](const TJSONObject* O, TCloudItem* Item) {
    static_cast<gdrive::TGDriveItem*>(Item)->FromJSON(O);
    gdrive::TGoogleProfile().FromJSON(O);
  });
  ReadInto<onedrive::TWexOneDrive>(objects, onedrive::internal::ReadEntry);
  ReadInto<box::TWexBoxNetDrive>(objects, [](const TJSONObject* O, TCloudItem* Item) {
    static_cast<box::TBoxNetItem*>(Item)->LoadFileInfo(O);
  });
  ReadInto<amazon::TWexAmazonCloudDrive>(objects, [](const TJSONObject* O, TCloudItem* Item) {
    static_cast<amazon::TAmazonCloudDriveItem*>(Item)->FromJSON(O);
  });
  ReadInto<hidrive::TWexHiDrive>(objects, [](const TJSONObject* O, TCloudItem* Item) {
    static_cast<hidrive::THiDriveItem*>(Item)->FromJSON(O);
  });
  ReadInto<openstack::TWexCustomOpenStack>(objects, [](const TJSONObject* O, TCloudItem* Item) {
    static_cast<openstack::TOpenStackItem*>(Item)->LoadFileInfo(O);
  });
  ReadInto<hubic::TWexHubic>(objects, [](const TJSONObject* O, TCloudItem* Item) {
    static_cast<openstack::TOpenStackItem*>(Item)->LoadFileInfo(O);
  });
  ReadInto<yandex::TWexYandexDisk>(objects, yandex::internal::ReadResource);
}
