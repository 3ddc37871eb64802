#include "lib/navigation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quorble::navigation {
namespace {

SignInPages const Pages{"https://accounts.example/o/oauth2/v2/auth",
                        "https://service.example/app/api/auth/google/native-callback"};
std::string const SignInStart =
    "https://accounts.example/o/oauth2/v2/auth?client_id=abc&redirect_uri="
    "https%3A%2F%2Fservice.example%2Fapp%2Fapi%2Fauth%2Fgoogle%2Fnative-callback&response_type=code&state=desktop";
std::string const Callback = "https://service.example/app/api/auth/google/native-callback?code=c1&state=desktop";
std::string const TokensBack = "quorble://app/?access_token=a&refresh_token=r&expires_in=300";

TEST(Address, SplitsTheParts) {
  auto const a = Address::parse("HTTPS://user:pw@Service.Example:8443/app/x?redirect_uri=a%20b+c&x=1#frag");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->scheme, "https");
  EXPECT_EQ(a->host, "service.example");
  EXPECT_EQ(a->port, "8443");
  EXPECT_EQ(a->path, "/app/x");
  EXPECT_EQ(a->query, "redirect_uri=a%20b+c&x=1");
  EXPECT_EQ(a->origin(), "https://service.example:8443");
  EXPECT_EQ(a->query_value("redirect_uri"), "a b c");
  EXPECT_EQ(a->query_value("missing"), std::nullopt);

  EXPECT_EQ(Address::parse("http://[::1]:8080/")->host, "[::1]");
  EXPECT_EQ(Address::parse("https://a.example:443/p")->origin(), "https://a.example");
  EXPECT_EQ(Address::parse("mailto:someone@example.org")->scheme, "mailto");
  EXPECT_FALSE(Address::parse("no scheme here"));
  EXPECT_FALSE(Address::parse("1http://x/"));
}

TEST(Address, TellsAppAndWebAddresses) {
  EXPECT_TRUE(is_app_address("quorble://app/login"));
  EXPECT_FALSE(is_app_address("quorble://other/"));
  EXPECT_FALSE(is_app_address("https://app/"));
  EXPECT_TRUE(is_web_address("http://127.0.0.1:1/"));
  EXPECT_FALSE(is_web_address("https:///nohost"));
  EXPECT_FALSE(is_web_address("quorblemobile://email-verified"));
  EXPECT_EQ(scheme_of("MailTo:x@y"), "mailto");
}

struct LinkCase {
  std::string name;
  std::string uri;
  Verdict request;        // any frame asks, before the answer
  Verdict main_frame;     // the main frame got its answer
};

void PrintTo(LinkCase const& c, std::ostream* out) { *out << c.name; }

class OutsideASignIn : public ::testing::TestWithParam<LinkCase> {};

TEST_P(OutsideASignIn, KeepsTheAppInTheWindow) {
  Policy policy(Pages);
  auto const& c = GetParam();
  EXPECT_EQ(policy.request(c.uri, false), c.request);
  EXPECT_EQ(policy.main_frame_response(c.uri), c.main_frame);
  EXPECT_FALSE(policy.signing_in());
}

INSTANTIATE_TEST_SUITE_P(
    Links, OutsideASignIn,
    ::testing::Values(
        LinkCase{"AppPage", "quorble://app/chat/1", Verdict::Show, Verdict::Show},
        LinkCase{"HttpLink", "http://elsewhere.example/page", Verdict::Show, Verdict::OpenInBrowser},
        LinkCase{"HttpsLink", "https://elsewhere.example/", Verdict::Show, Verdict::OpenInBrowser},
        // Google's own pages are no sign-in page unless a sign-in runs.
        LinkCase{"GooglePageWithoutSignIn", "https://accounts.example/o/oauth2/v2/auth?x=1", Verdict::Show,
                 Verdict::OpenInBrowser},
        LinkCase{"NativeCallbackWithoutSignIn", Callback, Verdict::Show, Verdict::OpenInBrowser},
        LinkCase{"Mailto", "mailto:someone@example.org", Verdict::Refuse, Verdict::Refuse},
        LinkCase{"MobileAppLink", "quorblemobile://email-verified", Verdict::Refuse, Verdict::Refuse},
        LinkCase{"File", "file:///etc/passwd", Verdict::Refuse, Verdict::Refuse},
        LinkCase{"AnotherHostOfTheAppScheme", "quorble://evil/", Verdict::Refuse, Verdict::Refuse},
        LinkCase{"BlankFrame", "about:blank", Verdict::Show, Verdict::Refuse},
        LinkCase{"DataFrame", "data:text/html,hi", Verdict::Show, Verdict::Refuse}),
    [](auto const& info) { return info.param.name; });

TEST(SignIn, RunsFromTheAuthorizationAddressThroughTheCallbackBackToTheApp) {
  Policy policy(Pages);
  EXPECT_EQ(policy.request(SignInStart, false), Verdict::Show);
  EXPECT_TRUE(policy.signing_in());
  EXPECT_EQ(policy.main_frame_response(SignInStart), Verdict::Show);
  EXPECT_TRUE(policy.shown(SignInStart));
  // Google's further pages on its own site.
  EXPECT_EQ(policy.main_frame_response("https://accounts.example/signin/choose?x=1"), Verdict::Show);
  EXPECT_EQ(policy.request(Callback, true), Verdict::Show);
  EXPECT_EQ(policy.main_frame_response(Callback), Verdict::Show);
  // The service's own other pages and any other site are not part of it.
  EXPECT_EQ(policy.main_frame_response("https://service.example/app/api/other"), Verdict::OpenInBrowser);
  EXPECT_EQ(policy.main_frame_response("https://elsewhere.example/"), Verdict::OpenInBrowser);

  EXPECT_EQ(policy.request(TokensBack, true), Verdict::LoadApp);
  EXPECT_EQ(policy.request(TokensBack, false), Verdict::Show);
  EXPECT_FALSE(policy.shown(TokensBack));
  EXPECT_FALSE(policy.signing_in());
  EXPECT_EQ(policy.main_frame_response(SignInStart), Verdict::OpenInBrowser);
}

TEST(SignIn, OnlyTheDesktopRedirectAddressStartsOne) {
  std::vector<std::string> const not_starts = {
      // the browser's callback page
      "https://accounts.example/o/oauth2/v2/auth?redirect_uri=quorble%3A%2F%2Fapp%2Foauth%2Fcallback",
      // another site's callback
      "https://accounts.example/o/oauth2/v2/auth?redirect_uri=https%3A%2F%2Fevil.example%2Fcb",
      // another path of Google's site
      "https://accounts.example/other?redirect_uri=https%3A%2F%2Fservice.example%2Fapp%2Fapi%2Fauth%2Fgoogle%2Fnative-"
      "callback",
      // the same path on another site
      "https://evil.example/o/oauth2/v2/auth?redirect_uri=https%3A%2F%2Fservice.example%2Fapp%2Fapi%2Fauth%2Fgoogle%"
      "2Fnative-callback",
  };
  for (auto const& uri : not_starts) {
    Policy policy(Pages);
    policy.request(uri, false);
    EXPECT_FALSE(policy.signing_in()) << uri;
  }
  Policy policy(Pages);
  policy.request(SignInStart, true);
  EXPECT_FALSE(policy.signing_in()) << "a redirect does not start a sign-in";
}

TEST(SignIn, EndsWhenTheAppShowsAgain) {
  Policy policy(Pages);
  policy.request(SignInStart, false);
  EXPECT_TRUE(policy.shown(SignInStart));
  // "Back to Quorble"
  EXPECT_EQ(policy.request("quorble://app/", false), Verdict::Show);
  EXPECT_FALSE(policy.shown("quorble://app/"));
  EXPECT_FALSE(policy.signing_in());
  EXPECT_EQ(policy.request(TokensBack, true), Verdict::Refuse);

  policy.request(SignInStart, false);
  // The authorization page never loaded: the app is still what the window shows.
  EXPECT_FALSE(policy.shown("quorble://app/login"));
  EXPECT_FALSE(policy.signing_in());
}

TEST(Redirects, ToTheAppAreRefusedOutsideASignIn) {
  Policy policy(Pages);
  EXPECT_EQ(policy.request(TokensBack, true), Verdict::Refuse);
}

TEST(NewWindows, OpenWebAddressesInTheBrowserAndNothingElse) {
  EXPECT_EQ(Policy::new_window("https://elsewhere.example/"), Verdict::OpenInBrowser);
  EXPECT_EQ(Policy::new_window("quorble://app/"), Verdict::Refuse);
  EXPECT_EQ(Policy::new_window("mailto:x@y"), Verdict::Refuse);
  EXPECT_EQ(Policy::new_window("about:blank"), Verdict::Refuse);
}

TEST(FailedLoads, OfAWebAddressGoToTheBrowserUnlessTheyAreSignInPages) {
  Policy policy(Pages);
  EXPECT_EQ(policy.main_frame_failed("https://unreachable.example/"), Verdict::OpenInBrowser);
  EXPECT_EQ(policy.main_frame_failed("quorble://app/"), Verdict::Refuse);
  policy.request(SignInStart, false);
  EXPECT_EQ(policy.main_frame_failed(SignInStart), Verdict::Refuse);
}

}  // namespace
}  // namespace quorble::navigation
