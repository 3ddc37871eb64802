/*
 * Checks parse_version, compare and is_newer against semantic-version precedence. The first test
 * pairs two texts with the expected sign of their comparison and checks both orders, so compare
 * must flip its sign when the operands are swapped. The second test requires each malformed text
 * to fail with one fixed message that quotes the input. The third test checks is_newer against a
 * fixed current version of 1.3.3.
 */
#include <gtest/gtest.h>

#include <string>

#include "update/version.h"

namespace quorble::update {
namespace {

// Collapses a std::strong_ordering to -1, 0 or 1 so the table can hold plain ints; for example, a
// less-than result gives -1.
int sign(std::strong_ordering order) { return order < 0 ? -1 : order > 0 ? 1 : 0; }

TEST(UpdateVersion, PrecedenceFollowsSemanticVersioning) {
  struct Case {
    char const* a;
    char const* b;
    int expected;  // sign of a compared with b
  };
  Case const cases[] = {
      {"1.4.0", "1.3.3", 1},
      {"1.3.3", "1.3.3", 0},
      {"1.3.10", "1.3.9", 1},  // numbers, not text
      {"2.0.0", "1.99.99", 1},
      {"1.10.0", "1.9.0", 1},
      {"1.4.0-beta.1", "1.4.0", -1},  // a pre-release precedes its release
      {"1.4.0-beta.1", "1.3.3", 1},
      {"1.4.0-alpha", "1.4.0-alpha.1", -1},
      {"1.4.0-alpha.1", "1.4.0-alpha.beta", -1},  // numeric identifiers before alphanumeric
      {"1.4.0-beta.2", "1.4.0-beta.11", -1},
      {"1.4.0-rc.1", "1.4.0-beta.11", 1},
      {"1.0.0-1", "1.0.0-alpha", -1},
      {"v1.4.0", "1.4.0", 0},
      {"1.4.0+build.7", "1.4.0", 0},  // build metadata has no precedence
      {"18446744073709551615.0.0", "18446744073709551614.0.0", 1},
  };
  for (auto const& c : cases) {
    auto a = parse_version(c.a);
    auto b = parse_version(c.b);
    ASSERT_TRUE(a && b) << c.a << " / " << c.b;
    EXPECT_EQ(sign(compare(a.value(), b.value())), c.expected) << c.a << " vs " << c.b;
    // Swapping the operands must negate the sign; for an equal pair the negation is still 0, so
    // one row checks both directions.
    EXPECT_EQ(sign(compare(b.value(), a.value())), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(UpdateVersion, RefusesWhatIsNotASemanticVersion) {
  char const* const bad[] = {
      "",        "1.4",        "1.4.0.1",  "01.4.0",   "1.4.x",     "1.4.0-",
      "1.4.0-beta..1", "1.4.0-01", "v",    "1.4.0+",   " 1.4.0",    "1.4.0 ",
      "1.-4.0",  "18446744073709551616.0.0", "1.4.0-beta_1",
  };
  for (char const* text : bad) {
    auto parsed = parse_version(text);
    ASSERT_FALSE(parsed) << '"' << text << '"';
    EXPECT_EQ(parsed.error().message, "\"" + std::string(text) + "\" is not a semantic version");
  }
}

TEST(UpdateVersion, AnUpdateExistsOnlyForAHigherVersion) {
  struct Case {
    char const* offered;
    bool newer;
  };
  Case const cases[] = {{"1.4.0", true}, {"v1.3.4", true}, {"1.3.3", false}, {"1.3.2", false},
                        {"1.3.3-rc.1", false}, {"1.3.3+rebuild", false}};
  for (auto const& c : cases) {
    // A pre-release of 1.3.3 sorts below it, and build metadata is ignored, so neither counts as
    // newer than 1.3.3.
    auto newer = is_newer(c.offered, "1.3.3");
    ASSERT_TRUE(newer) << c.offered;
    EXPECT_EQ(newer.value(), c.newer) << c.offered;
  }
  // "latest" does not parse, so is_newer yields an error rather than false; EXPECT_FALSE checks
  // that no value is held.
  EXPECT_FALSE(is_newer("latest", "1.3.3"));
}

}  // namespace
}  // namespace quorble::update
