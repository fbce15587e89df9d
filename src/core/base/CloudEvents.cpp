/*
 * Creates a receiver component that asks for the watched component's free notification. When that
 * component reports opRemove, the receiver clears its Watched pointer, so Freed reduces to testing
 * that pointer for null. Other notifications pass to the base handler unchanged.
 */
#include "core/base/CloudEvents.h"

#include "platform/objects/Classes.h"

namespace nephora {

class TFreedWatch::TReceiver : public TComponent {
 public:
  TReceiver(TComponent* AOwner, TComponent* AWatched) : TComponent(AOwner), Watched(AWatched) {}
  std::string ClassName() const override { return "TFreedWatch"; }

  TComponent* Watched;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove && AComponent == Watched) Watched = nullptr;
    TComponent::Notification(AComponent, Operation);
  }
};

TFreedWatch::TFreedWatch(TComponent& Component) : FReceiver(MakeComponent<TReceiver>(&Component)) {
  FReceiver->FreeNotification(&Component);
}

TFreedWatch::~TFreedWatch() = default;

bool TFreedWatch::Freed() const noexcept {
  return FReceiver->Watched == nullptr;
}

}  // namespace nephora
