/*
 * Exercises navigation::Policy, which judges each address the web view asks for as Show,
 * OpenInBrowser, Refuse or LoadApp. Policy keeps state across calls: the page last shown, the
 * request the main frame's load started from, and whether a sign-in runs. A sign-in starts only
 * when the app's main frame follows a user link to the authorization address naming the desktop
 * callback. It ends with LoadApp when the callback redirects to an app address, or when an app
 * page shows again. The tests make calls in the order the shell reports them: request,
 * main_frame_started, main_frame_at, main_frame_response, shown.
 */
#include "lib/navigation.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quorble::navigation {
namespace {

// The authorization address, and the service's desktop callback that it must name as its
// redirect_uri.
SignInPages const Pages{"https://accounts.example/o/oauth2/v2/auth",
                        "https://service.example/app/api/auth/google/native-callback"};
// Its redirect_uri decodes to the callback in Pages, which is what lets a main frame load of it
// start a sign-in.
std::string const SignInStart =
    "https://accounts.example/o/oauth2/v2/auth?client_id=abc&redirect_uri="
    "https%3A%2F%2Fservice.example%2Fapp%2Fapi%2Fauth%2Fgoogle%2Fnative-callback&response_type=code&state=desktop";
std::string const Callback = "https://service.example/app/api/auth/google/native-callback?code=c1&state=desktop";
// An app address with tokens: during a sign-in it gets LoadApp only as a redirect from the
// callback.
std::string const TokensBack = "quorble://app/?access_token=a&refresh_token=r&expires_in=300";

// The main frame as the shell reports it: asks, starts, moves through
// redirects (the address changes before the redirect is asked for) and shows.
void main_frame_loads(Policy& policy, std::string const& uri, Step step = Step::UserLink) {
  // main_frame_started refers to the last request judged; another request in between keeps this
  // one from starting a sign-in.
  policy.request(uri, step);
  policy.main_frame_started();
}

Verdict main_frame_redirect(Policy& policy, std::string const& uri) {
  // Returns the verdict on the redirect itself, so callers can check LoadApp or Refuse for the
  // step into the app.
  policy.main_frame_at(uri);
  return policy.request(uri, Step::Redirect);
}

TEST(Address, SplitsTheParts) {
  // Scheme and host come out in lower case, user info and fragment are dropped, and query_value
  // decodes percent escapes and '+' to spaces.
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

  // A bracketed IPv6 host keeps its brackets and origin leaves out the default https port. An
  // address without slashes still has a scheme, and a scheme must begin with a letter.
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
  Verdict request;        // the user follows it in the app page, before the answer
  Verdict main_frame;     // the main frame got its answer
};

// Names the case in test output instead of dumping its fields.
void PrintTo(LinkCase const& c, std::ostream* out) { *out << c.name; }

class OutsideASignIn : public ::testing::TestWithParam<LinkCase> {};

TEST_P(OutsideASignIn, KeepsTheAppInTheWindow) {
  Policy policy(Pages);
  auto const& c = GetParam();
  // Each link is judged first as the user's link from the app page, then as the main frame's
  // answer; neither may start a sign-in.
  EXPECT_EQ(policy.request(c.uri, Step::UserLink), c.request);
  EXPECT_EQ(policy.main_frame_response(c.uri), c.main_frame);
  policy.main_frame_started();
  EXPECT_FALSE(policy.signing_in());
}

// about: and data: frames are shown when asked for, but the main frame may never answer with them.
// Outside a sign-in, every web address goes to the browser, the sign-in pages included.
INSTANTIATE_TEST_SUITE_P(
    Links, OutsideASignIn,
    ::testing::Values(
        LinkCase{"AppPage", "quorble://app/chat/1", Verdict::Show, Verdict::Show},
        // The first hop goes to the browser: nothing it redirects to reaches the window.
        LinkCase{"HttpLink", "http://elsewhere.example/page", Verdict::OpenInBrowser, Verdict::OpenInBrowser},
        LinkCase{"HttpsLink", "https://elsewhere.example/", Verdict::OpenInBrowser, Verdict::OpenInBrowser},
        // Google's own pages are no sign-in page unless a sign-in runs.
        LinkCase{"GooglePageWithoutSignIn", "https://accounts.example/o/oauth2/v2/auth?x=1", Verdict::OpenInBrowser,
                 Verdict::OpenInBrowser},
        LinkCase{"NativeCallbackWithoutSignIn", Callback, Verdict::OpenInBrowser, Verdict::OpenInBrowser},
        LinkCase{"Mailto", "mailto:someone@example.org", Verdict::Refuse, Verdict::Refuse},
        LinkCase{"MobileAppLink", "quorblemobile://email-verified", Verdict::Refuse, Verdict::Refuse},
        LinkCase{"File", "file:///etc/passwd", Verdict::Refuse, Verdict::Refuse},
        LinkCase{"AnotherHostOfTheAppScheme", "quorble://evil/", Verdict::Refuse, Verdict::Refuse},
        LinkCase{"BlankFrame", "about:blank", Verdict::Show, Verdict::Refuse},
        LinkCase{"DataFrame", "data:text/html,hi", Verdict::Show, Verdict::Refuse}),
    [](auto const& info) { return info.param.name; });

TEST(FramesAndScripts, LoadTheWebAndTheMainFramesAnswerDecides) {
  // An iframe's src or a script's location.assign: the frame is not known
  // here, and a frame of the page may show it.
  Policy policy(Pages);
  EXPECT_EQ(policy.request("https://elsewhere.example/frame", Step::Load), Verdict::Show);
  EXPECT_EQ(policy.main_frame_response("https://elsewhere.example/frame"), Verdict::OpenInBrowser);
}

TEST(SignIn, LinksOfItsPagesToOtherSitesGoToTheBrowserAtTheFirstHop) {
  Policy policy(Pages);
  main_frame_loads(policy, SignInStart);
  policy.shown(SignInStart);
  EXPECT_EQ(policy.request("https://accounts.example/signin/choose", Step::UserLink), Verdict::Show);
  EXPECT_EQ(policy.request("https://elsewhere.example/privacy", Step::UserLink), Verdict::OpenInBrowser);
}

struct RedirectCase {
  std::string name;
  std::string uri;
  Verdict verdict;
};

void PrintTo(RedirectCase const& c, std::ostream* out) { *out << c.name; }

class RedirectsOfASignInPage : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(RedirectsOfASignInPage, GoOnlyToTheWeb) {
  Policy policy(Pages);
  main_frame_loads(policy, SignInStart);
  policy.shown(SignInStart);
  // Inside a sign-in only the https redirect is shown; file, data, about, blob and mailto are
  // refused.
  EXPECT_EQ(policy.request(GetParam().uri, Step::Redirect), GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, RedirectsOfASignInPage,
    ::testing::Values(RedirectCase{"Https", "https://accounts.example/signin/choose", Verdict::Show},
                      RedirectCase{"File", "file:///etc/passwd", Verdict::Refuse},
                      RedirectCase{"Data", "data:text/html,hi", Verdict::Refuse},
                      RedirectCase{"Blank", "about:blank", Verdict::Refuse},
                      RedirectCase{"Blob", "blob:quorble://app/1", Verdict::Refuse},
                      RedirectCase{"Mailto", "mailto:x@y", Verdict::Refuse}),
    [](auto const& info) { return info.param.name; });

TEST(SignIn, RunsFromTheAuthorizationAddressThroughTheCallbackBackToTheApp) {
  Policy policy(Pages);
  // Showing the app's login page first is what lets the user link below start a sign-in.
  policy.shown("quorble://app/login");
  EXPECT_EQ(policy.request(SignInStart, Step::UserLink), Verdict::Show);
  policy.main_frame_started();
  EXPECT_TRUE(policy.signing_in());
  EXPECT_EQ(policy.main_frame_response(SignInStart), Verdict::Show);
  // shown reports true here, while the sign-in runs, and false once an app page is shown.
  EXPECT_TRUE(policy.shown(SignInStart));
  // Google's further pages on its own site.
  EXPECT_EQ(policy.main_frame_response("https://accounts.example/signin/choose?x=1"), Verdict::Show);
  main_frame_loads(policy, "https://accounts.example/approve");
  EXPECT_EQ(main_frame_redirect(policy, Callback), Verdict::Show);
  EXPECT_EQ(policy.main_frame_response(Callback), Verdict::Show);
  // The service's own other pages and any other site are not part of it.
  EXPECT_EQ(policy.main_frame_response("https://service.example/app/api/other"), Verdict::OpenInBrowser);
  EXPECT_EQ(policy.main_frame_response("https://elsewhere.example/"), Verdict::OpenInBrowser);

  // The callback's redirect to the tokens address ends the sign-in with LoadApp; the app then
  // loads that address as a Load, which is shown.
  EXPECT_EQ(main_frame_redirect(policy, TokensBack), Verdict::LoadApp);
  EXPECT_FALSE(policy.signing_in()) << "a sign-in ends once";
  EXPECT_EQ(policy.request(TokensBack, Step::Load), Verdict::Show);
  EXPECT_FALSE(policy.shown(TokensBack));
  EXPECT_FALSE(policy.signing_in());
  // With the sign-in over, the authorization address goes back to the browser.
  EXPECT_EQ(policy.main_frame_response(SignInStart), Verdict::OpenInBrowser);
}

TEST(SignIn, TakesTheAppAddressAlsoWhenTheRedirectIsAskedBeforeTheAddressMoves) {
  Policy policy(Pages);
  main_frame_loads(policy, SignInStart);
  policy.shown(SignInStart);
  main_frame_loads(policy, "https://accounts.example/approve");
  // The address stays at the callback while the tokens address is asked for as a redirect, and
  // LoadApp is still given.
  main_frame_redirect(policy, Callback);
  EXPECT_EQ(policy.request(TokensBack, Step::Redirect), Verdict::LoadApp);
}

struct ForeignEnd {
  std::string name;
  std::function<void(Policy&)> before_redirect;
};

void PrintTo(ForeignEnd const& c, std::ostream* out) { *out << c.name; }

class DuringASignIn : public ::testing::TestWithParam<ForeignEnd> {};

TEST_P(DuringASignIn, OnlyTheCallbackEndsItWithTokens) {
  Policy policy(Pages);
  main_frame_loads(policy, SignInStart);
  policy.shown(SignInStart);
  // Each case moves the main frame or a frame somewhere other than the callback, so the tokens
  // redirect that follows is refused.
  GetParam().before_redirect(policy);
  EXPECT_EQ(policy.request(TokensBack, Step::Redirect), Verdict::Refuse);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DuringASignIn,
    ::testing::Values(
        ForeignEnd{"AForeignPageInTheMainFrame",
                   [](Policy& p) {
                     // A page of another site loads in the main frame, then moves to the tokens
                     // address itself.
                     main_frame_loads(p, "https://evil.example/give-tokens", Step::Load);
                     p.main_frame_at("https://evil.example/give-tokens");
                     p.main_frame_at(TokensBack);
                   }},
        ForeignEnd{"AFrameOfTheGooglePage", [](Policy& p) { p.request("https://evil.example/frame", Step::Load); }},
        ForeignEnd{"TheServicesOtherPage",
                   [](Policy& p) {
                     // A page under the same auth path on the service host is still not the
                     // callback.
                     main_frame_loads(p, "https://service.example/app/api/auth/google/other", Step::Load);
                     main_frame_redirect(p, "https://service.example/app/api/auth/google/other");
                     p.main_frame_at(TokensBack);
                   }},
        ForeignEnd{"TheCallbackPathOnAnotherSite",
                   [](Policy& p) {
                     // Same path and query as the callback, but on another host.
                     main_frame_redirect(p, "https://evil.example/app/api/auth/google/native-callback?code=x");
                     p.main_frame_at(TokensBack);
                   }}),
    [](auto const& info) { return info.param.name; });

TEST(SignIn, EndsWithTokensOnlyOnce) {
  Policy policy(Pages);
  main_frame_loads(policy, SignInStart);
  policy.shown(SignInStart);
  main_frame_redirect(policy, Callback);
  ASSERT_EQ(main_frame_redirect(policy, TokensBack), Verdict::LoadApp);
  // The same callback answering again, before the app has shown.
  main_frame_redirect(policy, Callback);
  EXPECT_EQ(main_frame_redirect(policy, TokensBack + "&again=1"), Verdict::Refuse);
}

TEST(SignIn, IsStartedOnlyByTheMainFramesOwnLoadFromTheApp) {
  Policy policy(Pages);
  policy.shown("quorble://app/login");
  // A frame of the app page loads the authorization address; the main frame
  // then loads something else.
  EXPECT_EQ(policy.request(SignInStart, Step::UserLink), Verdict::Show);
  // This later Load is the request main_frame_started refers to, so the earlier authorization link
  // starts nothing.
  EXPECT_EQ(policy.request("quorble://app/chat/1", Step::Load), Verdict::Show);
  policy.main_frame_started();
  EXPECT_FALSE(policy.signing_in());
  // The frame asks, and nothing else: no main frame load follows it.
  policy.request(SignInStart, Step::Load);
  EXPECT_FALSE(policy.signing_in());
  EXPECT_EQ(policy.main_frame_response(SignInStart), Verdict::OpenInBrowser);
  // A page other than the app's starts none.
  policy.shown("https://accounts.example/o/oauth2/v2/auth?x=1");
  main_frame_loads(policy, SignInStart);
  EXPECT_FALSE(policy.signing_in());
}

TEST(SignIn, OnlyTheDesktopRedirectAddressStartsOne) {
  // Each address lacks one condition: the desktop callback as redirect_uri, the authorization
  // path, or the authorization host.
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
    main_frame_loads(policy, uri);
    EXPECT_FALSE(policy.signing_in()) << uri;
  }
  Policy policy(Pages);
  // The right address as a Redirect step rather than a user link starts nothing.
  policy.request(SignInStart, Step::Redirect);
  policy.main_frame_started();
  EXPECT_FALSE(policy.signing_in()) << "a redirect does not start a sign-in";
}

TEST(SignIn, EndsWhenTheAppShowsAgain) {
  Policy policy(Pages);
  main_frame_loads(policy, SignInStart);
  EXPECT_TRUE(policy.shown(SignInStart));
  // "Back to Quorble"
  EXPECT_EQ(policy.request("quorble://app/", Step::Load), Verdict::Show);
  EXPECT_FALSE(policy.shown("quorble://app/"));
  EXPECT_FALSE(policy.signing_in());
  main_frame_redirect(policy, Callback);
  EXPECT_EQ(main_frame_redirect(policy, TokensBack), Verdict::Refuse);

  // Coming from the app page, this load starts a sign-in, and showing an app page again ends it.
  main_frame_loads(policy, SignInStart);
  // The authorization page never loaded: the app is still what the window shows.
  EXPECT_FALSE(policy.shown("quorble://app/login"));
  EXPECT_FALSE(policy.signing_in());
}

TEST(Redirects, ToTheAppAreRefusedOutsideASignIn) {
  Policy policy(Pages);
  // With no sign-in, the callback's redirect to an app address is refused.
  main_frame_redirect(policy, Callback);
  EXPECT_EQ(main_frame_redirect(policy, TokensBack), Verdict::Refuse);
}

TEST(NewWindows, OpenWebAddressesInTheBrowserAndNothingElse) {
  // new_window is static and uses no sign-in state; it sends web addresses to the browser and
  // refuses everything else.
  EXPECT_EQ(Policy::new_window("https://elsewhere.example/"), Verdict::OpenInBrowser);
  EXPECT_EQ(Policy::new_window("quorble://app/"), Verdict::Refuse);
  EXPECT_EQ(Policy::new_window("mailto:x@y"), Verdict::Refuse);
  EXPECT_EQ(Policy::new_window("about:blank"), Verdict::Refuse);
}

TEST(FailedLoads, OfAWebAddressGoToTheBrowserUnlessTheyAreSignInPages) {
  Policy policy(Pages);
  // A failed web load goes to the browser and a failed app load is refused, as is a failed sign-in
  // page while the sign-in runs.
  EXPECT_EQ(policy.main_frame_failed("https://unreachable.example/"), Verdict::OpenInBrowser);
  EXPECT_EQ(policy.main_frame_failed("quorble://app/"), Verdict::Refuse);
  main_frame_loads(policy, SignInStart);
  EXPECT_EQ(policy.main_frame_failed(SignInStart), Verdict::Refuse);
}

}  // namespace
}  // namespace quorble::navigation
