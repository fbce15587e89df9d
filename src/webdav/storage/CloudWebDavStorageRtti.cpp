// Published properties and events of the sync storages, their targets and the synchronisers.

#include "platform/objects/Rtti.h"
#include "webdav/storage/CloudWebDavStorage.h"
#include "webdav/storage/CloudWebDavStorageTarget.h"

namespace nephora::webdav {
namespace {

// Registers the value names of TWDComponentType, the type that SupportedComponents holds and that
// the storage calls pass.
[[maybe_unused]] const TTypeInfo* const WDComponentTypeType =
    RegisterEnum<TWDComponentType>("TWDComponentType", {"wdctWebDav", "wdctCalDav", "wdctCardDav"});
// Value names of TWebDavStorageObject, the kind of store that a target's StorageObject property
// selects.
[[maybe_unused]] const TTypeInfo* const WebDavStorageObjectType =
    RegisterEnum<TWebDavStorageObject>("TWebDavStorageObject",
                                       {"wdssInMemory", "wdssXmlFile", "wdssDB", "wdssCustom"});

// Each Default(...) follows the property it belongs to: IsDefault defaults to false and
// StorageObject to wdssInMemory. IsDefault and Location are written through their setters; every
// other property binds to the single member given.
[[maybe_unused]] const TClass* const StorageTargetClass =
    RegisterClass<TWebDavSyncStorageTarget, TCollectionItem>("TWebDavSyncStorageTarget")
        .Property("DBFieldMapping", &TWebDavSyncStorageTarget::DBFieldMapping)
        .Property("OnExists", &TWebDavSyncStorageTarget::OnExists)
        .Property("OnClear", &TWebDavSyncStorageTarget::OnClear)
        .Property("OnQueryItems", &TWebDavSyncStorageTarget::OnQueryItems)
        .Property("OnInsert", &TWebDavSyncStorageTarget::OnInsert)
        .Property("OnUpdate", &TWebDavSyncStorageTarget::OnUpdate)
        .Property("OnDelete", &TWebDavSyncStorageTarget::OnDelete)
        .Property("OnDataSetExists", &TWebDavSyncStorageTarget::OnDataSetExists)
        .Property("OnDataSetQueryItems", &TWebDavSyncStorageTarget::OnDataSetQueryItems)
        .Property("OnDataSetInsert", &TWebDavSyncStorageTarget::OnDataSetInsert)
        .Property("OnDataSetUpdate", &TWebDavSyncStorageTarget::OnDataSetUpdate)
        .Property("OnDataSetDelete", &TWebDavSyncStorageTarget::OnDataSetDelete)
        .Property("IsDefault", &TWebDavSyncStorageTarget::IsDefault,
                  &TWebDavSyncStorageTarget::SetIsDefault)
        .Default(false)
        .Property("SupportedComponents", &TWebDavSyncStorageTarget::SupportedComponents)
        .Property("StorageObject", &TWebDavSyncStorageTarget::StorageObject)
        .Default(wdssInMemory)
        .Property("Location", &TWebDavSyncStorageTarget::Location,
                  &TWebDavSyncStorageTarget::SetLocation)
        .Property("OnSetSyncToken", &TWebDavSyncStorageTarget::OnSetSyncToken)
        .Property("OnGetSyncToken", &TWebDavSyncStorageTarget::OnGetSyncToken)
        .Property("OnCheckForCategory", &TWebDavSyncStorageTarget::OnCheckForCategory);

// The collection adds no properties; its items are registered as TWebDavSyncStorageTarget above.
[[maybe_unused]] const TClass* const StorageTargetCollectionClass =
    RegisterClass<TWebDavSyncStorageTargetCollection, TCollection>(
        "TWebDavSyncStorageTargetCollection");

// The base and custom storages publish nothing; only TWexWebDavStorage exposes StorageTargets.
[[maybe_unused]] const TClass* const SyncStorageBaseClass =
    RegisterClass<TWebDavSyncStorageBase, TBaseConnectedComponent>("TWebDavSyncStorageBase");
[[maybe_unused]] const TClass* const CustomStorageClass =
    RegisterClass<TCustomWebDavStorage, TWebDavSyncStorageBase>("TCustomWebDavStorage");
// StorageTargets is written through SetStorageTargets, which copies the loaded collection into the
// storage's own.
[[maybe_unused]] const TClass* const WexStorageClass =
    RegisterClass<TWexWebDavStorage, TCustomWebDavStorage>("TWexWebDavStorage")
        .Property("StorageTargets", &TWebDavSyncStorageBase::StorageTargets,
                  &TWebDavSyncStorageBase::SetStorageTargets);

// The custom synchroniser publishes nothing of its own.
[[maybe_unused]] const TClass* const CustomSyncClass =
    RegisterClass<TCustomWebDavSync, TWebDavSyncBase>("TCustomWebDavSync");
// Storage is read through PublishedStorage, the storage the application set, rather than
// Storage(), which falls back to the internal one. Writes go through SetStorage, which connects
// the synchroniser to the new storage.
[[maybe_unused]] const TClass* const WexSyncClass =
    RegisterClass<TWexWebDavSync, TCustomWebDavSync>("TWexWebDavSync")
        .Property("Storage", &TWexWebDavSync::PublishedStorage, &TWebDavSyncBase::SetStorage);

}  // namespace
}  // namespace nephora::webdav
