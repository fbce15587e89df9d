/*
 * Checks the environment routines for time, ticks, random bytes and GUIDs, first against the
 * system sources and then with replaced sources. A test FixedClock installs predictable sources
 * for its lifetime and puts the previous ones back when it is destroyed. SetRandomSource and
 * SetGUIDSource install single sources, and passing nullptr restores the system one. The last
 * tests call back into the routines from inside a source, and swap sources while other threads
 * keep reading.
 */
#include "platform/system/Environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "platform/values/DateUtils.h"
#include "support/FixedClock.h"

namespace nephora {
namespace {

// "{XXXXXXXX-XXXX-4XXX-[89AB]XXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
bool IsGuidV4(const std::string& s) {
  // An h marks an upper-case hexadecimal digit and a v the variant digit (8, 9, A or B). The 4 is
  // the version digit, and every other character must match exactly.
  const std::string shape = "{hhhhhhhh-hhhh-4hhh-vhhh-hhhhhhhhhhhh}";
  if (s.size() != shape.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (shape[i] == 'h'   ? !hex
        : shape[i] == 'v' ? std::string("89AB").find(c) == std::string::npos
                          : c != shape[i])
      return false;
  }
  return true;
}

TEST(Environment, SystemSourcesByDefault) {
  using namespace std::chrono;
  const auto diff = CurrentTime() - system_clock::now();
  EXPECT_LT(std::chrono::abs(diff), seconds(5));

  // Two 32-byte draws match by chance with negligible probability. A zero-length draw is empty.
  EXPECT_NE(RandomBytes(32), RandomBytes(32));
  EXPECT_EQ(RandomBytes(0), "");

  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string g = NewGUIDString();
    EXPECT_TRUE(IsGuidV4(g)) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 20u);
  const std::string bare = NewGUIDStringNoBraces();
  EXPECT_TRUE(IsGuidV4("{" + bare + "}")) << bare;

  const std::uint64_t t1 = GetTickCount64();
  std::this_thread::sleep_for(milliseconds(20));
  const std::uint64_t t2 = GetTickCount64();
  // A 20 ms sleep must show at least 15 ticks, which leaves room for timer granularity, and far
  // fewer than 5000.
  EXPECT_GE(t2 - t1, 15u);
  EXPECT_LT(t2 - t1, 5000u);
}

TEST(Environment, GUIDTextLayout) {
  TGUID g;
  g.D1 = 0x0A0B0C0D;
  g.D2 = 0x00EF;
  g.D3 = 0x4001;
  // Each field is printed as upper-case hexadecimal, zero-padded to its width: D2 0x00EF gives
  // 00EF, and the first two D4 bytes form the fourth group.
  const std::uint8_t d4[8] = {0x80, 0x01, 0xAB, 0xCD, 0xEF, 0x00, 0x10, 0xFF};
  std::copy(std::begin(d4), std::end(d4), g.D4);
  EXPECT_EQ(GUIDToString(g), "{0A0B0C0D-00EF-4001-8001-ABCDEF0010FF}");
}

TEST(Environment, FixedClockInstallsAndRestoresTheSources) {
  {
    test::FixedClock clock(EncodeDateTime(2040, 1, 2, 3, 4, 5, 6));
    EXPECT_EQ(DateTimeToUnixMs(NowUTC()), DateTimeToUnixMs(EncodeDateTime(2040, 1, 2, 3, 4, 5, 6)));
    const std::uint64_t tick = GetTickCount64();
    clock.Advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(GetTickCount64() - tick, 1500u);

    // The fixed random source counts up from byte 0 across calls, and its GUIDs count up in the
    // first field.
    EXPECT_EQ(RandomBytes(3), std::string("\x00\x01\x02", 3));
    EXPECT_EQ(RandomBytes(2), std::string("\x03\x04", 2));
    EXPECT_EQ(NewGUIDString(), "{00000001-0000-0000-0000-000000000000}");
    EXPECT_EQ(NewGUIDStringNoBraces(), "00000002-0000-0000-0000-000000000000");
  }
  EXPECT_LT(std::chrono::abs(CurrentTime() - std::chrono::system_clock::now()),
            std::chrono::seconds(5));
  EXPECT_TRUE(IsGuidV4(NewGUIDString()));
  // The fixed source would have continued with bytes 5 to 12, so a different answer shows the
  // system source is back.
  EXPECT_NE(RandomBytes(8), std::string("\x05\x06\x07\x08\x09\x0A\x0B\x0C", 8));
}

TEST(Environment, RandomRangeRejectsTheBiasedTail) {
  // The first draw (0xFFFFFFFF) lies in the incomplete last block for a range of 3.
  std::vector<unsigned char> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x05};
  std::size_t next = 0;
  SetRandomSource([&](unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) data[i] = bytes[next++ % bytes.size()];
  });
  // 2^32 = 4294967296 leaves a remainder of 1 when divided by 3, so 0xFFFFFFFF is the one value
  // past the last complete block of three and is drawn again. next == 8 shows that exactly two
  // 4-byte draws were taken.
  EXPECT_EQ(Random(3), 2u);
  EXPECT_EQ(next, 8u);
  SetRandomSource(nullptr);

  EXPECT_EQ(Random(0), 0u);
  EXPECT_EQ(Random(1), 0u);
  for (int i = 0; i < 200; ++i) EXPECT_LT(Random(50000), 50000u);
}

TEST(Environment, SourcesMayCallBackIntoTheRoutines) {
  // A GUID source that draws random bytes must not deadlock on the sources' lock.
  SetGUIDSource([] {
    TGUID g;
    unsigned char b[4];
    RandomBytes(b, sizeof b);
    g.D1 = b[0];
    return g;
  });
  EXPECT_EQ(CreateGUID().D2, 0u);
  SetGUIDSource(nullptr);
}

TEST(Environment, ConcurrentReadsWhileSourcesChange) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&stop] {
      while (!stop) {
        (void)CurrentTime();
        (void)NewGUIDString();
        (void)Random(10);
      }
    });
  // Each iteration installs and removes a FixedClock while four readers keep calling the routines.
  // The test passes when nothing crashes or hangs.
  for (int i = 0; i < 200; ++i) {
    test::FixedClock clock;
    std::this_thread::yield();
  }
  stop = true;
  for (auto& r : readers) r.join();
}

}  // namespace
}  // namespace nephora
