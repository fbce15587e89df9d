#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/signin/CloudOAuth2.h"
#include "platform/net/HttpServer.h"
#include "platform/objects/Classes.h"
#include "support/ServiceTest.h"
#include "support/SignInTest.h"

namespace nephora {
namespace {

// A component that keeps a passive listener, as the navigation sign-ins do.
class PassiveHolder : public TComponent {
 public:
  using TComponent::TComponent;
  TOAuth2PassiveListener Listener{*this};
};

// One that holds the server itself, as the window sign-ins' loopback listener does.
class HeldHolder : public TComponent {
 public:
  using TComponent::TComponent;
  TOAuth2PassiveListener Listener{*this, TOAuth2PassiveListener::soListener};
};

class PassiveListener : public ::testing::Test {
 protected:
  void SetUp() override { internal::SetPassiveListenerPort(port_); }
  void TearDown() override { internal::SetPassiveListenerPort(8888); }
  // Whether something still listens on the port.
  bool Listening() const { return test::LoopbackGet(port_, "/") != "<no connection>"; }

  const int port_ = test::ClosedLoopbackPort();
};

TEST_F(PassiveListener, TheFixedRedirectFollowsThePort) {
  EXPECT_EQ(FixedLoopbackRedirect(), "http://127.0.0.1:" + std::to_string(port_));
  internal::SetPassiveListenerPort(8888);
  EXPECT_EQ(FixedLoopbackRedirect(), "http://127.0.0.1:8888");
}

// Without an owner the listener holds the server: one server for every sign-in, answering
// with an empty page while started, freed with the component.
TEST_F(PassiveListener, AComponentWithoutOwnerHoldsTheServer) {
  auto holder = MakeComponent<PassiveHolder>();
  EXPECT_EQ(holder->Listener.Server(), nullptr);
  holder->Listener.Stop();  // nothing to stop yet
  holder->Listener.Start();
  TIdHTTPServer* server = holder->Listener.Server();
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->Owner(), nullptr);
  EXPECT_EQ(server->BoundPort(), port_);
  EXPECT_EQ(test::LoopbackGet(port_, "/?code=c&state=s"), "");
  holder->Listener.Stop();
  EXPECT_FALSE(server->Active());
  EXPECT_FALSE(Listening());
  holder->Listener.Start();
  EXPECT_EQ(holder->Listener.Server(), server);
  EXPECT_TRUE(server->Active());
  holder.reset();
  EXPECT_FALSE(Listening());
}

// With an owner the server belongs to the owner. A server the owner frees is forgotten (the
// next start makes another); a component freed first stops the server it leaves behind.
TEST_F(PassiveListener, TheOwnerOwnsTheServer) {
  auto owner = MakeComponent<TComponent>();
  auto* holder = CreateComponent<PassiveHolder>(owner.get());
  holder->Listener.Start();
  TIdHTTPServer* server = holder->Listener.Server();
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->Owner(), owner.get());
  delete server;  // the owner's to free
  EXPECT_EQ(holder->Listener.Server(), nullptr);
  holder->Listener.Stop();
  EXPECT_FALSE(Listening());
  holder->Listener.Start();
  ASSERT_NE(holder->Listener.Server(), nullptr);
  EXPECT_TRUE(Listening());
  delete holder;
  ASSERT_EQ(owner->ComponentCount(), 1);
  EXPECT_FALSE(dynamic_cast<TIdHTTPServer*>(owner->Components(0))->Active());
  EXPECT_FALSE(Listening());
}

// The owner frees the component and the server in either order without one touching the
// other after it is gone (AddressSanitizer checks).
TEST_F(PassiveListener, AnOwnerFreesBothInEitherOrder) {
  for (const bool componentLast : {false, true}) {
    // The owner frees its components from the last one made.
    SCOPED_TRACE(componentLast ? "the component goes first" : "the server goes first");
    auto owner = MakeComponent<TComponent>();
    auto* holder = CreateComponent<PassiveHolder>(owner.get());
    holder->Listener.Start();
    if (componentLast) {
      // Puts the component after the server among the owner's components.
      owner->RemoveComponent(holder);
      owner->InsertComponent(holder);
    }
    owner.reset();
    EXPECT_FALSE(Listening());
  }
}

// A server the listener holds is never its component's owner's; each start takes the port
// (and ::1 besides 127.0.0.1) it is given, and freeing the component frees the port.
TEST_F(PassiveListener, AHeldServerGoesWithTheComponent) {
  auto owner = MakeComponent<TComponent>();
  auto* holder = CreateComponent<HeldHolder>(owner.get());
  holder->Listener.Start(port_, true);
  TIdHTTPServer* server = holder->Listener.Server();
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->Owner(), nullptr);
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_TRUE(server->ListenIPv6);
  EXPECT_EQ(test::LoopbackGet(port_, "/?code=c&state=s"), "");

  const int other = test::ClosedLoopbackPort();
  holder->Listener.Start(other);
  EXPECT_EQ(holder->Listener.Server(), server);
  EXPECT_EQ(server->BoundPort(), other);
  EXPECT_FALSE(server->ListenIPv6);
  EXPECT_FALSE(Listening());
  delete holder;
  EXPECT_EQ(test::LoopbackGet(other, "/"), "<no connection>");
}

// A port in use: Start raises and leaves the server inactive; a later start may succeed.
TEST_F(PassiveListener, APortInUseRaises) {
  auto other = MakeComponent<TIdHTTPServer>();
  other->DefaultPort = port_;
  other->SetActive(true);
  auto holder = MakeComponent<PassiveHolder>();
  EXPECT_THROW(holder->Listener.Start(), EIdCouldNotBindSocket);
  ASSERT_NE(holder->Listener.Server(), nullptr);
  EXPECT_FALSE(holder->Listener.Server()->Active());
  other.reset();
  holder->Listener.Start();
  EXPECT_TRUE(holder->Listener.Server()->Active());
}

}  // namespace
}  // namespace nephora
