/*
 * Tests parse_bridge_call against hostile and edge-case messages. The cases cover nesting beyond
 * MaxMessageDepth, unpaired UTF-16 surrogates in escaped or raw form, text that is not JSON, and
 * JSON of the wrong shape. Refused messages run as one parameterized test that checks only the
 * start of the error. Separate tests cover the exact depth limit, missing or null arguments, and a
 * valid surrogate pair.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/bridge_router.h"

namespace quorble {
namespace {

// `levels` arrays inside each other, the outermost holding the rest.
std::string nested_arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// A whole message whose arguments bring it to `levels` levels in all.
std::string message_nested(std::size_t levels) {
  // The outer object is level 1 and "args" is level 2, so levels - 2 arrays make the total
  // `levels`. `levels` must be at least 2.
  return R"({"id":1,"name":"js_log","args":{"deep":)" + nested_arrays(levels - 2) + "}}";
}

struct RefusedCase {
  std::string name;
  std::string text;
  // Only this prefix is checked, since the message may go on with details.
  std::string error_start;
};

class RefusedMessage : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedMessage, FailsWithAReasonAndBuildsNothing) {
  auto const& c = GetParam();
  auto const call = parse_bridge_call(c.text);
  ASSERT_FALSE(call);
  EXPECT_TRUE(call.error().message.starts_with(c.error_start)) << call.error().message;
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, RefusedMessage,
    ::testing::Values(
        RefusedCase{"NestedAHundredThousandDeep", message_nested(100000),
                    "malformed bridge message: nested deeper than 64 levels"},
        RefusedCase{"OneLevelTooDeep", message_nested(MaxMessageDepth + 1),
                    "malformed bridge message: nested deeper than 64 levels"},
        RefusedCase{"LoneHighSurrogate", R"({"id":1,"name":"js_log","args":{"message":"a\ud800b"}})",
                    "malformed bridge message: parse error"},
        RefusedCase{"LoneLowSurrogate", R"({"id":1,"name":"js_log","args":{"message":"\udc00"}})",
                    "malformed bridge message: parse error"},
        RefusedCase{"SurrogateAsRawBytes", "{\"id\":1,\"name\":\"js_log\",\"args\":{\"message\":\"\xED\xA0\x80\"}}",
                    "malformed bridge message: parse error"},
        RefusedCase{"NotJson", "{\"id\":1,", "malformed bridge message: parse error"},
        RefusedCase{"NotAnObject", "[1,2]", "malformed bridge message: expected an object with a name"},
        RefusedCase{"NameNotAString", R"({"id":1,"name":7})", "malformed bridge message: expected an object with a name"}),
    [](auto const& info) { return info.param.name; });

// Exactly MaxMessageDepth levels is still accepted, and the innermost structure is kept as an
// array.
TEST(BridgeMessage, AtTheDepthLimitTheCallIsRead) {
  auto const call = parse_bridge_call(message_nested(MaxMessageDepth));
  ASSERT_TRUE(call) << call.error().message;
  EXPECT_EQ(call.value().name, "js_log");
  EXPECT_TRUE(call.value().args.at("deep").is_array());
}

TEST(BridgeMessage, MissingOrNullArgumentsReadAsAnEmptyObject) {
  // Absent "args" and "args": null both read as an empty object.
  for (auto const* text : {R"({"id":1,"name":"llm_status"})", R"({"id":1,"name":"llm_status","args":null})"}) {
    SCOPED_TRACE(text);
    auto const call = parse_bridge_call(text);
    ASSERT_TRUE(call) << call.error().message;
    EXPECT_EQ(call.value().args, json::object());
  }
}

TEST(BridgeMessage, PairedSurrogatesAreOneCharacter) {
  auto const call = parse_bridge_call(R"({"id":1,"name":"js_log","args":{"message":"\ud83d\ude00"}})");
  ASSERT_TRUE(call) << call.error().message;
  // The escaped pair must become one four-byte UTF-8 sequence, not two encoded halves.
  EXPECT_EQ(call.value().args.at("message"), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace quorble
