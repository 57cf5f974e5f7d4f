// Text unscrambling against texts the fixture generator scrambled with its own copy of the key.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/TextScramble.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace {

TEST(TextScramble, RestoresGeneratorScrambledText) {
  vortan::testing::TempDir dir;
  // Longer than the key, so the key's wrap-around is exercised.
  std::string plain;
  for (int i = 0; i < 150; ++i) plain += char('A' + i % 26);
  ASSERT_EQ(vortan::testing::RunFixtureGen({"text", dir / "s.txt", "--scramble", "--content", plain}), 0);
  auto bytes = vortan::testing::ReadFile(dir / "s.txt");
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), plain.size() + 2);
  EXPECT_TRUE(vortan::IsScrambledText(bytes->data(), bytes->size()));
  EXPECT_EQ(vortan::UnscrambleText(bytes->data(), bytes->size()), plain);
}

TEST(TextScramble, PrefixOnlyAndPlainText) {
  const uint8_t prefix[] = {0xFF, 0xFF};
  EXPECT_EQ(vortan::UnscrambleText(prefix, 2), "");
  const uint8_t one[] = {0xFF};
  EXPECT_EQ(vortan::UnscrambleText(one, 1), "\xFF");  // too short to carry the prefix
  const uint8_t plain[] = {'a', 0, 'b'};
  EXPECT_EQ(vortan::UnscrambleText(plain, 3), std::string("a\0b", 3));
  EXPECT_EQ(vortan::UnscrambleText(nullptr, 5), "");
}

}  // namespace
