// The server's parts on their own: the names a run may have, the query's
// decoding, the reading of the game's verdict, the page's escaping, the
// rate of submissions, the places of the verdicts and the command line.

#include <gtest/gtest.h>

#include <thread>

#include "server/addresses.h"
#include "server/names.h"
#include "server/page.h"
#include "server/pool.h"
#include "server/rate_limit.h"
#include "server/server_options.h"
#include "server/service.h"
#include "server/verdict.h"

namespace orv::server {
namespace {

// NameProblem gives a reason when it refuses a name and nothing when it accepts one, so the loop
// negates has_value() to compare it with taken. The limit counts characters, not bytes: twenty
// two-byte letters pass with 40 bytes, while 21 plain letters fail.
TEST(NamesTest, ANameIsOneToTwentyCharactersThatTheNameEntryCanType) {
  struct Case {
    const char* name;
    bool taken;
  };
  // The cases sit on both sides of each limit: code 175 passes and 176 fails, 20 characters pass
  // and 21 fail. Broken UTF-8 is refused as a whole, never repaired or shortened.
  const Case cases[] = {
      {"ACE", true},
      {"a b", true},
      {"<script>", true},
      {"\"'&", true},
      {"~!@#$%^*()_+{}|:?", true},
      {"\xC3\x87\xC3\xBC\xC3\xA9", true},    // Çüé: codes 128 to 130
      {"\xC2\xBB", true},                    // »: code 175, the last one
      {"\xE2\x8C\x82", true},                // ⌂: code 127
      {"\xE2\x96\x91", false},               // ░: code 176
      {"\xE2\x98\xBA", false},               // ☺: code 1
      {"\x7F", false},                       // DEL is no character of the code page
      {"\t", false},
      {"", false},
      {"AAAAAAAAAAAAAAAAAAAA", true},        // 20
      {"AAAAAAAAAAAAAAAAAAAAA", false},      // 21
      {"\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87"
       "\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87", true},  // 20 characters, 40 bytes
      {"\xC3", false},                       // cut in a character
      {"\xC0\xA0", false},                   // an overlong blank
      {"\xED\xA0\x80", false},               // a surrogate
      {"\xE2\x82\xAC", false},               // € is not in the code page
  };
  for (const Case& c : cases)
    EXPECT_EQ(!NameProblem(c.name).has_value(), c.taken) << '"' << c.name << '"';
}

// One bad escape spoils the whole query: the decoder returns nullopt and no pairs, not the pairs
// it had read so far.
TEST(NamesTest, AQueryIsDecodedStrictly) {
  struct Case {
    const char* query;
    // nullopt means the query is refused. An empty list is a good query that holds no pairs, as
    // for the empty string.
    std::optional<std::vector<std::pair<std::string, std::string>>> decoded;
  };
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // In "a&&b=" the empty piece between the ampersands is skipped, and both a key without "=" and a
  // key with nothing after it get an empty value. Hex digits may be in either case, as %3C and %3e
  // show, but an encoded zero byte is refused.
  const Case cases[] = {
      {"name=ACE", Pairs{{"name", "ACE"}}},
      {"name=A+B&x=%3Cp%3e", Pairs{{"name", "A B"}, {"x", "<p>"}}},
      {"a&&b=", Pairs{{"a", ""}, {"b", ""}}},
      {"", Pairs{}},
      {"name=%2", std::nullopt},
      {"name=%", std::nullopt},
      {"name=%zz", std::nullopt},
      {"name=%00", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseQuery(c.query), c.decoded) << c.query;
  // Only the first question mark starts the query; a later one belongs to the value.
  EXPECT_EQ(QueryOf("/api/v1/runs?name=A?B"), "name=A?B");
  EXPECT_EQ(QueryOf("/api/v1/runs"), "");
  // The second argument is the largest count allowed, itself included: 100 passes and 101 does
  // not.
  EXPECT_EQ(ParseCount("100", 100), 100);
  // Digits alone make a count, so signs, blanks and exponents fail. The last case has twenty
  // digits and is too large even for 64 bits, so it must be refused and not wrap round to a small
  // number.
  for (const char* bad : {"101", "-1", "+1", " 1", "", "1e3", "99999999999999999999"})
    EXPECT_EQ(ParseCount(bad, 100), std::nullopt) << bad;
}

// The exit status and the output have to agree: 0 goes with a list of games, 3 with a reason for
// refusal. Any mismatch gives nullopt, which differs from a refusal that was read properly.
TEST(ServerVerdictTest, OnlyTheVerdictThatTheStatusPromisesIsBelieved) {
  const std::string good =
      R"({"format": 3, "game": "1.0.0", "games": [{"score": 30, "level": 1, "kills": 6, "bombs": 3,)"
      R"( "seconds": 41.2, "name": "ACE"}, {"score": 50, "level": 2, "kills": 9, "bombs": 0, "seconds": 60}],)"
      R"( "ended": "program"})";
  const std::optional<Verdict> verdict = ReadVerdict(0, good);
  ASSERT_TRUE(verdict);
  EXPECT_TRUE(verdict->accepted());
  ASSERT_EQ(verdict->games.size(), 2u);
  EXPECT_EQ(verdict->games[0].name, "ACE");
  EXPECT_EQ(verdict->games[1].name, std::nullopt);
  // best() is an index into games, not a score: 50 at index 1 beats 30 at index 0.
  EXPECT_EQ(verdict->best(), 1u);
  // Writing the verdict out and parsing it again must keep the games and their order.
  EXPECT_EQ(ParseVerdictJson(VerdictJson(*verdict))->games[1].score, 50);

  const std::optional<Verdict> refused = ReadVerdict(3, R"({"refused": "cut short"})");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->refused, "cut short");

  struct Case {
    const char* what;
    int status;
    std::string output;
  };
  // The second and third cases reuse the good output, so only the status can be what fails them.
  // The others pair a fitting status with output that is missing, malformed or incomplete; two
  // good objects in a row do not count as one verdict.
  const Case unbelieved[] = {
      {"a refusal with status 0", 0, R"({"refused": "x"})"},
      {"a verdict with status 3", 3, good},
      {"another status", 1, good},
      {"no game", 0, R"({"format": 3, "game": "1.0.0", "games": [], "ended": "program"})"},
      {"a negative score", 0, R"({"format": 3, "game": "1", "games": [{"score": -1, "level": 1, "kills": 0, "bombs": 0, "seconds": 1}], "ended": "program"})"},
      {"a score in words", 0, R"({"format": 3, "game": "1", "games": [{"score": "30", "level": 1, "kills": 0, "bombs": 0, "seconds": 1}], "ended": "program"})"},
      {"no level", 0, R"({"format": 3, "game": "1", "games": [{"score": 1, "kills": 0, "bombs": 0, "seconds": 1}], "ended": "program"})"},
      {"an empty reason", 3, R"({"refused": ""})"},
      {"a reason not in UTF-8", 3, "{\"refused\": \"\xff\"}"},
      {"two objects", 0, good + good},
      {"not JSON", 0, "score 30"},
      {"nothing", 0, ""},
  };
  for (const Case& c : unbelieved) EXPECT_EQ(ReadVerdict(c.status, c.output), std::nullopt) << c.what;
}

TEST(PageTest, NamesAreEscapedAndTheWatchLinksPointAtTheSite) {
  EXPECT_EQ(EscapeHtml("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  const std::string page = HallOfFamePage({{1, 7, "<b>\"'&", 30, 2, 1766678400}}, 1);
  // Absence alone would also hold if the page dropped the name, so the next check looks for its
  // escaped form as well.
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;&quot;&#39;&amp;"), std::string::npos);
  EXPECT_NE(page.find("href=\"/play/?watch=7\""), std::string::npos);
  EXPECT_NE(page.find("2025-12-25"), std::string::npos);
  // The tag is left open in the search so that a script element with attributes would be found
  // too.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(TimeOf(1766678400), "2025-12-25T16:00:00Z");
}

// Take returns 0 when the submission may go ahead, otherwise the seconds left to wait. Times are
// passed in, so the test moves the clock without sleeping.
TEST(RateLimitTest, AnAddressHasItsBurstThenOneSubmissionAPeriod) {
  RateLimit limit(3, std::chrono::seconds(10));
  const auto t0 = RateLimit::Clock::now();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(limit.Take("192.0.2.1", t0), 0) << i;
  EXPECT_EQ(limit.Take("192.0.2.1", t0), 10);
  EXPECT_EQ(limit.Take("192.0.2.2", t0), 0);
  // Four of the ten seconds have passed, so six remain. The refused tries at 0 and 4 seconds do
  // not lengthen the wait: the next line gets its turn at exactly 10.
  EXPECT_EQ(limit.Take("192.0.2.1", t0 + std::chrono::seconds(4)), 6);
  EXPECT_EQ(limit.Take("192.0.2.1", t0 + std::chrono::seconds(10)), 0);
  // One client's IPv6 network is one client.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(limit.Take("2001:db8::" + std::to_string(i + 1), t0), 0);
  // The addresses ending in 1, 2 and 3 have used up the burst that their shared /64 has, so a
  // fourth address from it must wait.
  EXPECT_GT(limit.Take("2001:db8::ffff", t0), 0);
  EXPECT_EQ(ClientOf("::ffff:192.0.2.9"), "192.0.2.9");
  // The first four groups make up the 64 bits that are kept; the rest is cleared.
  EXPECT_EQ(ClientOf("2001:db8:1:2:3:4:5:6"), "2001:db8:1:2::/64");
}

TEST(AddressesTest, TrustedProxiesAndTheClientsTheyName) {
  for (const char* good : {"10.0.0.5", "10.0.0.0/8", "192.0.2.0/25", "2001:db8::/32", "[::1]", "::ffff:10.0.0.1", "0.0.0.0/0"})
    EXPECT_TRUE(ParseNetwork(good)) << good;
  // The prefix may be at most 32 for IPv4 and 128 for IPv6, and the whole text must parse: a blank
  // or a missing number fails it. Host names are refused too.
  for (const char* bad : {"", "x", "10.0.0.0/33", "10.0.0/8", "10.0.0.1/", "::1/129", "10.0.0.1/-1", "10.0.0.1/ 8",
                          "10.0.0.1 ", "example.org"})
    EXPECT_FALSE(ParseNetwork(bad)) << bad;

  Networks trusted;
  for (const char* network : {"10.0.0.0/8", "192.0.2.7", "192.0.2.128/25", "2001:db8:1::/48"})
    trusted.Add(*ParseNetwork(network));
  struct Case {
    const char* address;
    bool in;
  };
  const Case cases[] = {
      {"10.1.2.3", true},         {"11.0.0.1", false},          {"::ffff:10.9.9.9", true},
      {"192.0.2.7", true},        {"192.0.2.8", false},         {"192.0.2.200", true},
      {"192.0.2.127", false},     {"2001:db8:1:ffff::1", true}, {"2001:db8:2::1", false},
      {"junk", false},            {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(trusted.Contains(c.address), c.in) << c.address;
  EXPECT_FALSE(Networks().Contains("10.0.0.1"));

  struct Forwarded {
    const char* peer;
    std::vector<std::string> headers;
    const char* client;
  };
  // The header counts only when the peer is a trusted proxy. The last entry is then the client,
  // since earlier ones may have come from the client itself; several headers read as one list. If
  // the last entry is no address, the peer is the answer, not the entry before it.
  const Forwarded forwarded[] = {
      {"10.0.0.1", {"203.0.113.9"}, "203.0.113.9"},
      {"10.0.0.1", {"1.2.3.4, 203.0.113.9"}, "203.0.113.9"},
      {"10.0.0.1", {"1.2.3.4", "203.0.113.9"}, "203.0.113.9"},
      {"10.0.0.1", {"203.0.113.9,\t203.0.113.10 "}, "203.0.113.10"},
      {"10.0.0.1", {"2001:DB8::1"}, "2001:db8::1"},
      {"10.0.0.1", {"[2001:db8::1]"}, "2001:db8::1"},
      {"10.0.0.1", {"::ffff:203.0.113.9"}, "203.0.113.9"},
      {"::ffff:10.0.0.1", {"203.0.113.9"}, "203.0.113.9"},
      {"10.0.0.1", {"203.0.113.9, unknown"}, "10.0.0.1"},
      {"10.0.0.1", {"203.0.113.9,"}, "10.0.0.1"},
      {"10.0.0.1", {}, "10.0.0.1"},
      {"11.0.0.1", {"203.0.113.9"}, "11.0.0.1"},
  };
  for (const Forwarded& f : forwarded)
    EXPECT_EQ(ForwardedClient(f.peer, f.headers, trusted), f.client) << f.peer << " " << f.headers.size();
  EXPECT_EQ(NormalAddress("2001:0DB8:0000::0001"), "2001:db8::1");
  EXPECT_EQ(NormalAddress("1.2.3"), std::nullopt);
}

// The pool has one place to run in and one to wait in. The first Enter takes the running place,
// the thread's Enter blocks in the queue, and a third finds both taken.
TEST(VerdictPlacesTest, AFullQueueIsRefusedAtOnceAndAFreedPlaceTakesTheNextInLine) {
  VerdictPlaces places(1, 1);
  std::optional<VerdictPlaces::Place> first = places.Enter();
  ASSERT_TRUE(first);
  std::atomic<bool> second_in = false;
  std::thread waiting([&] {
    auto second = places.Enter();
    second_in = second.has_value();
  });
  // The waiting one holds the queue's only place: a third is turned away.
  while (places.waiting() == 0) std::this_thread::yield();
  // This must return without blocking: the running place is held by this same thread, which could
  // then never free it.
  EXPECT_FALSE(places.Enter().has_value());
  // Giving up the place wakes the waiting thread. It has to come before join(), which would
  // otherwise wait for ever.
  first.reset();
  waiting.join();
  EXPECT_TRUE(second_in);
  // The thread's place was local to its lambda and was given back when that ended, so after join()
  // the pool is free again.
  EXPECT_TRUE(places.Enter().has_value());
}

TEST(ServerOptionsTest, TheCommandLineAndItsDefaults) {
  ServerOptions options;
  std::string error;
  const char* serve[] = {"orvantis-server", "--listen", "[::1]:0", "--state", "/s", "--database",
                         "postgresql://h/db", "--site", "/site", "--game", "/g", "--allow-origin", "https://o",
                         "--connections", "200", "--client-connections", "4"};
  // The count is written by hand and must match the array, program name included.
  ASSERT_TRUE(ParseServerOptions(17, serve, options, error)) << error;
  EXPECT_EQ(options.connections, 200);
  EXPECT_EQ(options.client_connections, 4);

  ServerOptions proxied;
  // Comma lists and repeated options add up: all three entries end in one set.
  const char* proxies[] = {"orvantis-server", "--trusted-proxy", "10.0.0.0/24,192.0.2.1", "--trusted-proxy", "::1"};
  ASSERT_TRUE(ParseServerOptions(5, proxies, proxied, error)) << error;
  for (const char* address : {"10.0.0.200", "192.0.2.1", "::1"})
    EXPECT_TRUE(proxied.trusted_proxies.Contains(address)) << address;
  EXPECT_FALSE(proxied.trusted_proxies.Contains("10.0.1.1"));
  // These checks go back to the first command line. The brackets around the IPv6 host are removed,
  // and port 0 is a valid value.
  EXPECT_EQ(options.host, "::1");
  EXPECT_EQ(options.port, 0);
  EXPECT_EQ(options.state, "/s");
  EXPECT_EQ(options.game, "/g");
  EXPECT_EQ(options.allow_origin, "https://o");

  ServerOptions removal;
  const char* remove[] = {"orvantis-server", "remove", "12", "--state", "/s"};
  ASSERT_TRUE(ParseServerOptions(5, remove, removal, error)) << error;
  EXPECT_EQ(removal.command, ServerOptions::Command::Remove);
  EXPECT_EQ(removal.remove, 12);

  // Each line breaks one rule: a listen address needs host and port, the port must fit in 16 bits,
  // and an IPv6 host needs brackets to tell its colons from the port's. Options for serving are
  // refused together with remove, and a trailing comma leaves an empty network.
  for (std::vector<const char*> bad : std::vector<std::vector<const char*>>{
           {"orvantis-server", "--listen", "8080"},
           {"orvantis-server", "--listen", "host:99999"},
           {"orvantis-server", "--listen", "::1:80"},
           {"orvantis-server", "--state"},
           {"orvantis-server", "remove"},
           {"orvantis-server", "remove", "x"},
           {"orvantis-server", "remove", "1", "--site", "/s"},
           {"orvantis-server", "--connections", "0"},
           {"orvantis-server", "--client-connections", "many"},
           {"orvantis-server", "--trusted-proxy", "10.0.0.1,"},
           {"orvantis-server", "--trusted-proxy", "proxy.example"},
           {"orvantis-server", "remove", "1", "--trusted-proxy", "10.0.0.1"},
           {"orvantis-server", "--admin"}}) {
    // Fresh options for each case keep one failed parse from affecting the next.
    ServerOptions o;
    EXPECT_FALSE(ParseServerOptions(static_cast<int>(bad.size()), bad.data(), o, error)) << bad.back();
  }

  // Paths relative to where the server starts: the verdicts run elsewhere.
  ServerOptions relative;
  const char* paths[] = {"orvantis-server", "--game", "build/game/orvantis", "--state", "state"};
  ASSERT_TRUE(ParseServerOptions(5, paths, relative, error)) << error;
  EXPECT_EQ(relative.game, std::filesystem::current_path() / "build/game/orvantis");
  EXPECT_EQ(relative.state, std::filesystem::current_path() / "state");

  ::setenv("XDG_STATE_HOME", "/xdg/state", 1);
  EXPECT_EQ(DefaultStateFolder(), "/xdg/state/orvantis-server");
  ::setenv("XDG_STATE_HOME", "relative", 1);
  ::setenv("HOME", "/home/p", 1);
  // A relative XDG_STATE_HOME is ignored and the folder under HOME is used instead. Both variables
  // stay changed for the rest of the process.
  EXPECT_EQ(DefaultStateFolder(), "/home/p/.local/state/orvantis-server");
}

// CheckSubmission returns the refusal to send, or nothing when the submission may go on; in that
// case it also fills in the decoded name.
TEST(SubmissionTest, ABodyThatIsNoRecordingIsRefusedWithoutAVerdict) {
  std::string name;
  // A body with the wrong content gets 422, an empty one 400.
  EXPECT_EQ(CheckSubmission("/api/v1/runs?name=ACE", "GIF89a", name)->status, 422);
  EXPECT_EQ(CheckSubmission("/api/v1/runs?name=ACE", "", name)->status, 400);
  // The recording's first line is enough to pass here; whether the rest is sound is not decided by
  // this check.
  EXPECT_FALSE(CheckSubmission("/api/v1/runs?name=A%20B", "orvantis-recording 3\n", name).has_value());
  EXPECT_EQ(name, "A B");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace orv::server
