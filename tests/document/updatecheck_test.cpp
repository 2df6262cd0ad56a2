// The update check against a loopback HTTPS server (openssl s_server with a
// certificate made at test time): the four messages, the version rules, the
// reply refused for its form or its size, connections that fail, and the
// weekly schedule.
#include "document/updatecheck.h"

#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kNewer =
    "The latest version v8.33.1, released on 09/18/2017 is available.\n\n"
    "   (You are currently using v8.32, released on Sept. 18, 2017)\n\n"
    "Free Update available.\nPlease visit Download page and get this Free update.\n";
const std::string kUpToDate = "You are up to date.\n\n   (You are currently using v8.32, released on Sept. 18, 2017)\n";
const std::string kNoConnection = "Please check your internet connection. Or the server is not responding.";
const std::string kNoInfo = "Failed to retrieve the latest version info. Please try again later.";

std::string product(const std::string& os, int version, int build, const std::string& date,
                    const std::string& name = "Quillvane Sorrel Edition") {
  return "<product os=\"" + os + "\" name=\"" + name + "\"><version>" + std::to_string(version) +
         "</version><build>" + std::to_string(build) + "</build><releasedate>" + date + "</releasedate></product>";
}
std::string reply(const std::string& products) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<versioninfo>" + products + "</versioninfo>\n";
}

// How long a check against the local server may wait for it: long enough
// for any load, there only to end a hang.
constexpr long kPatientSeconds = 600;

// A port that nothing listens on now.
int free_port() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

class UpdateCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = (fs::temp_directory_path() / ("qvupdate-" + std::to_string(getpid()))).string();
    fs::create_directories(dir_ + "/www/verschk");
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext "
                            "subjectAltName=DNS:localhost -keyout '" +
                            dir_ + "/key.pem' -out '" + dir_ + "/cert.pem' >/dev/null 2>&1";
    have_openssl_ = std::system(cmd.c_str()) == 0;
    if (!have_openssl_) return;
    const std::string cert = dir_ + "/cert.pem", key = dir_ + "/key.pem";
    // Port 0: the server takes a port nothing listens on and names it in the
    // line "ACCEPT 127.0.0.1:<port>" once it listens, so the tests wait for
    // that line, however long a busy machine takes to start it, and no other
    // process can take the port between a look and the server's bind.
    const char* argv[] = {"openssl", "s_server", "-WWW", "-accept", "127.0.0.1:0", "-cert", cert.c_str(),
                          "-key", key.c_str(), nullptr};
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // The server serves files below its working folder.
    const std::string www = dir_ + "/www";
    const std::string here = fs::current_path().string();
    fs::current_path(www);
    posix_spawnp(&server_, "openssl", &fa, nullptr, const_cast<char**>(argv), environ);
    fs::current_path(here);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    // Read up to the port; the rest of what the server says stays unread in
    // the pipe (a line or two per request, far below what the pipe holds).
    std::string said;
    char c;
    while (said.find("ACCEPT ") == std::string::npos || said.back() != '\n') {
      if (read(out[0], &c, 1) != 1) break;  // the server ended
      said += c;
    }
    server_out_ = out[0];
    const size_t colon = said.rfind(':');
    if (said.find("ACCEPT ") != std::string::npos && colon != std::string::npos)
      port_ = std::atoi(said.c_str() + colon + 1);
  }
  static void TearDownTestSuite() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    if (server_out_ >= 0) close(server_out_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void SetUp() override {
    if (!have_openssl_) {
      if (std::getenv("CI")) FAIL() << "openssl is missing (tools/install-deps.sh installs it)";
      GTEST_SKIP() << "openssl is not installed";
    }
    ASSERT_GT(port_, 0) << "the test's HTTPS server did not start";
    qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
    qv::set_host(&host_);
    // libcurl as the program uses it, with limits that only end a hang: on
    // a busy machine the handshake with the local server may take longer
    // than the program's limits, which are for a server far away (the test
    // of a server that never answers keeps them).
    qv::set_https_getter([](const std::string& url, std::string& body) {
      return qv::CurlHttpsGet(url, body, kPatientSeconds, kPatientSeconds);
    });
    serve_at(port_);
    qv::profile().write_string(qv::kAppSection, "UpdateCACertFile", dir_ + "/cert.pem");
  }
  void TearDown() override {
    qv::set_https_getter(nullptr);
    qv::set_host(nullptr);
    qv::set_profile(nullptr);
  }
  void serve_at(int port) {
    qv::profile().write_string(qv::kAppSection, "UpdateCheckHost", "localhost:" + std::to_string(port));
  }
  void publish(const std::string& body) {
    std::ofstream(dir_ + "/www/verschk/versionwin.xml", std::ios::binary) << body;
  }
  // The one message the check showed ("" for none).
  std::string check(bool quiet) {
    host_.messages.clear();
    const std::string shown = qv::ReportUpdateCheck(quiet);
    EXPECT_LE(host_.messages.size(), 1u);
    if (host_.messages.empty()) return std::string();
    EXPECT_EQ(host_.messages[0].text, shown);
    EXPECT_EQ(host_.messages[0].caption, "Quillvane Sorrel : Check for Update");
    return host_.messages[0].text;
  }

  static std::string dir_;
  static int port_;
  static pid_t server_;
  static int server_out_;
  static bool have_openssl_;
  qv::RecordingHost host_;
};
std::string UpdateCheck::dir_;
int UpdateCheck::port_ = 0;
pid_t UpdateCheck::server_ = -1;
int UpdateCheck::server_out_ = -1;
bool UpdateCheck::have_openssl_ = false;

TEST_F(UpdateCheck, VersionsOverHttps) {
  struct Case {
    std::string body;
    bool quiet;
    std::string want;
  } cases[] = {
      {reply(product("win", 833, 1, "09182017")), true, kNewer},
      {reply(product("win", 832, 29, "01022018")), true, ""},  // checked below: newer
      {reply(product("win", 832, 28, "09182017")), false, kUpToDate},
      {reply(product("win", 831, 99, "09182017")), false, kUpToDate},
      {reply(product("win", 832, 28, "09182017")), true, ""},
      // The first matching product wins; "mac" and other names are skipped.
      {reply(product("mac", 900, 1, "01012020") + product("win", 833, 1, "09182017", "Other") +
             product("win", 833, 1, "09182017") + product("win", 800, 1, "01012000")),
       true, kNewer},
  };
  for (const Case& c : cases) {
    publish(c.body);
    const std::string got = check(c.quiet);
    if (c.body.find("<build>29<") != std::string::npos) {
      EXPECT_EQ(got.rfind("The latest version v8.32.29, released on 01/02/2018 is available.", 0), 0u) << got;
    } else {
      EXPECT_EQ(got, c.want) << c.body;
    }
  }
}

TEST_F(UpdateCheck, RefusedRepliesShowTheRetrievalMessage) {
  const std::string entity =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE v [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>\n<v>"
      "<product os=\"win\" name=\"Quillvane Sorrel Edition\"><version>&e;</version><build>1</build>"
      "<releasedate>09182017</releasedate></product></v>";
  const std::string body[] = {
      "no xml here at all",
      "<?xml version=\"1.0\"?><v><product os=\"win\"",  // malformed
      entity,
      reply(product("win", 833, 1, "0918201")),  // short release date
      reply(product("win", 833, 1, "09182017") + std::string(size_t{1} << 20, ' ')),  // 1 MiB
      reply(product("mac", 833, 1, "09182017")),  // no product of ours
  };
  for (const std::string& b : body) {
    publish(b);
    EXPECT_EQ(check(true), kNoInfo) << b.substr(0, 120);
  }
}

TEST_F(UpdateCheck, FailedConnectionsShowTheConnectionMessage) {
  publish(reply(product("win", 833, 1, "09182017")));
  // Nothing listens.
  serve_at(free_port());
  EXPECT_EQ(check(true), kNoConnection);
  // A certificate nobody vouches for.
  serve_at(port_);
  qv::profile().write_string(qv::kAppSection, "UpdateCACertFile", "");
  EXPECT_EQ(check(true), kNoConnection);
  // No host set: nothing is asked; the command names the setting, the
  // start's quiet check says nothing.
  qv::profile().write_string(qv::kAppSection, "UpdateCheckHost", "");
  EXPECT_EQ(check(false), "The update check has no host to ask yet (setting \"UpdateCheckHost\").");
  EXPECT_EQ(check(true), "");
  // A host setting that tries to be more than a host is no host.
  for (const char* bad : {"localhost/evil", "user@localhost", "localhost:99999", "local host", "http://x"}) {
    qv::profile().write_string(qv::kAppSection, "UpdateCheckHost", bad);
    EXPECT_EQ(qv::UpdateCheckUrl(), "") << bad;
  }
}

TEST_F(UpdateCheck, AServerThatNeverAnswersTimesOut) {
  // Accepts connections (the kernel's backlog) and never says a word.
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(s, 4), 0);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  serve_at(ntohs(a.sin_port));
  // The program's own limits.
  qv::set_https_getter(nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(check(true), kNoConnection);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // It gave up at its limit: not sooner (the connection was made and the
  // server waited for), and not long after (a few times the whole limit:
  // a busy machine may run the process late, a missing limit waits for ever).
  EXPECT_GE(seconds, double(qv::kUpdateConnectTimeoutSeconds) - 0.5);
  EXPECT_LT(seconds, 4.0 * qv::kUpdateTotalTimeoutSeconds);
  close(s);
}

TEST_F(UpdateCheck, ReplyParser) {
  qv::VersionInfo v;
  ASSERT_TRUE(qv::ParseVersionXml("HTTP/1.0 200 ok\r\n\r\n" + reply(product("win", 833, 1, "09182017")),
                                  qv::kUpdateOs, qv::kUpdateProduct, v));
  EXPECT_EQ(v.version, 833);
  EXPECT_EQ(v.build, 1);
  EXPECT_EQ(v.month, 9);
  EXPECT_EQ(v.day, 18);
  EXPECT_EQ(v.year, 2017);
  // A missing value.
  EXPECT_FALSE(qv::ParseVersionXml(
      "<?xml version=\"1.0\"?><v><product os=\"win\" name=\"Quillvane Sorrel Edition\"><version>833</version>"
      "<releasedate>09182017</releasedate></product></v>",
      qv::kUpdateOs, qv::kUpdateProduct, v));
}

TEST_F(UpdateCheck, WeeklySchedule) {
  int fetches = 0;
  qv::set_https_getter([&](const std::string&, std::string& body) {
    ++fetches;
    body = reply(product("win", 832, 28, "09182017"));
    return qv::FetchResult::Found;
  });
  const int64_t t0 = 1767225600;  // 1 January 2026
  // Never checked: the time is written, the check comes a week later.
  EXPECT_FALSE(qv::RunWeeklyUpdateCheck(t0));
  int64_t stored = 0;
  ASSERT_TRUE(qv::ParseCheckTime(qv::profile().get_string("VEZudiriz", "LastCheckUpdate2"), stored));
  EXPECT_EQ(stored, t0);
  const int64_t hour = 3600, day = 24 * hour;
  EXPECT_FALSE(qv::RunWeeklyUpdateCheck(t0 + 6 * day + 23 * hour));
  EXPECT_EQ(fetches, 0);
  EXPECT_TRUE(qv::RunWeeklyUpdateCheck(t0 + 7 * day));
  EXPECT_EQ(fetches, 1);
  ASSERT_TRUE(qv::ParseCheckTime(qv::profile().get_string("VEZudiriz", "LastCheckUpdate2"), stored));
  EXPECT_EQ(stored, t0 + 7 * day);
  // Up to date and quiet: no message.
  EXPECT_TRUE(host_.messages.empty());
  // Switched off: no check.
  qv::profile().write_int("VEZudiriz", "AutoCheckUpdate2", 0);
  EXPECT_FALSE(qv::RunWeeklyUpdateCheck(t0 + 30 * day));
  // Unreadable times count as now.
  for (const char* bad : {"13/01/2026 00:00:00", "garbage", "02/30/2026 10:00:00", "01/01/2026 25:00:00"}) {
    int64_t t = 0;
    EXPECT_FALSE(qv::ParseCheckTime(bad, t)) << bad;
  }
  EXPECT_EQ(qv::FormatCheckTime(t0 + 7 * day).size(), std::string("01/08/2026 00:00:00").size());
}

}  // namespace
