/*
 * Feeds gzip fixtures from the test data folder to GzipInflate. Whole members must come out byte
 * for byte. Empty, foreign, truncated, trailing-junk, checksum-damaged and over-limit inputs must
 * each return false and leave the output empty. The limit is inclusive: a body of exactly the
 * limit still inflates.
 */
#include "platform/net/Gzip.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system/Files.h"

namespace nephora {
namespace {

std::string GzipFixture(const std::string& Name) {
  return ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/webdav/" + Name);
}

TEST(GzipInflateTest, InflatesOneWholeMember) {
  std::string out;
  ASSERT_TRUE(GzipInflate(GzipFixture("hello.gz"), out));
  EXPECT_EQ(out,
            "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">Gr\xC3\xBC\xC3\x9F"
            "e</d:multistatus>");

  ASSERT_TRUE(GzipInflate(GzipFixture("zeros-1mib.gz"), out));
  EXPECT_EQ(out, std::string(1 << 20, '\0'));
}

TEST(GzipInflateTest, RefusesDamagedInputAndBodiesPastTheLimit) {
  const std::string hello = GzipFixture("hello.gz");
  std::string badCrc = hello;
  // The gzip trailer ends with a CRC-32 and then a four-byte length, so this flips bits inside the
  // stored checksum, which only the check can catch.
  badCrc[badCrc.size() - 6] ^= 0x55;
  struct Case {
    const char* name;
    std::string packed;
    std::size_t limit;
  } const cases[] = {
      {"empty", "", kGzipInflateLimit},
      {"not gzip", "<d:multistatus/>", kGzipInflateLimit},
      {"cut short", hello.substr(0, hello.size() - 4), kGzipInflateLimit},
      {"bytes after the member", hello + "junk", kGzipInflateLimit},
      {"checksum wrong", badCrc, kGzipInflateLimit},
      // A small body that inflates far past the limit stops at the limit.
      {"past the limit", GzipFixture("zeros-1mib.gz"), 64 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The output starts non-empty so the test can see that a failure clears it.
    std::string out = "stale";
    EXPECT_FALSE(GzipInflate(c.packed, out, c.limit));
    EXPECT_TRUE(out.empty());
  }
  std::string out;
  EXPECT_TRUE(GzipInflate(GzipFixture("zeros-1mib.gz"), out, 1 << 20));  // exactly the limit
}

}  // namespace
}  // namespace nephora
