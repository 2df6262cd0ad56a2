// The update check: asks the project's web host whether a newer version
// exists, at start-up about once a week (quietly) and from Help > Check for
// Update.
//
// The exchange is an ordinary HTTPS GET through libcurl with the peer's
// certificate and host name checked, no plain http and no redirects, a
// 5-second connect and 15-second whole time limit and a reply cap of 64 KiB.
// The host comes from the setting "UpdateCheckHost" of "VEZudiriz" (a host
// name with an optional ":port"; empty until the project has a host: the
// weekly check then does nothing and the command names the setting).
// "UpdateCACertFile" names a further trusted certificate file (tests use
// one of their own). The reply's text never reaches a command, a path or
// the network again: it is only parsed for numbers, and a reply that holds a
// DTD or declares entities is refused before parsing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CMlXMLNode;

namespace qv {

// This program as the reply's products name it.
constexpr const char* kUpdateOs = "win";
constexpr const char* kUpdateProduct = "Quillvane Sorrel Edition";
constexpr int kOwnVersion = 832;  // version x 100
constexpr int kOwnBuild = 28;
constexpr const char* kOwnVersionText = "v8.32";
constexpr const char* kOwnReleaseText = "Sept. 18, 2017";
constexpr const char* kUpdatePath = "/verschk/versionwin.xml";

constexpr long kUpdateConnectTimeoutSeconds = 5;
constexpr long kUpdateTotalTimeoutSeconds = 15;
constexpr size_t kUpdateReplyCap = size_t{64} << 10;
// Seconds between weekly checks.
constexpr int64_t kWeeklyCheckSeconds = int64_t{7} * 24 * 60 * 60;

// Message ids and their texts.
constexpr int kMsgUpToDate = 57505;
constexpr int kMsgNoConnection = 57509;
constexpr int kMsgNoVersionInfo = 57510;

// The values of a product entry; -1 where not found. The release date
// "MMDDYYYY" gives month, day and year.
struct VersionInfo {
  int version = -1;
  int build = -1;
  int year = -1;
  int month = -1;
  int day = -1;
};

// The five values of a product element; true only when all were found. A
// release date shorter than eight characters ends the read with false.
bool ReadVersionElements(const CMlXMLNode& product, VersionInfo& out);
// The first product whose "os" and "name" match, from the first "<?xml" of
// the reply on; false when there is none or the text is refused.
bool ParseVersionXml(const std::string& reply, const std::string& os, const std::string& product,
                     VersionInfo& out);

// What a fetch gave.
enum class FetchResult { NoConnection = 0, NoVersionInfo = 1, Found = 2 };

// The transport: GETs an https address into `body`. Returns NoConnection
// when no reply came (refused, unresolved, untrusted, timed out),
// NoVersionInfo when the reply was refused (beyond the cap), Found when a
// whole reply was read.
using HttpsGetter = std::function<FetchResult(const std::string& url, std::string& body)>;
// The limits are the program's own unless a caller asks for others.
FetchResult CurlHttpsGet(const std::string& url, std::string& body,
                         long connect_timeout_seconds = kUpdateConnectTimeoutSeconds,
                         long total_timeout_seconds = kUpdateTotalTimeoutSeconds);
// Tests may install another transport (null: libcurl).
void set_https_getter(HttpsGetter getter);

// "https://<host><path>" from the setting, or "" when no valid host is set.
std::string UpdateCheckUrl();

FetchResult FetchVersionInfo(const std::string& os, const std::string& product, VersionInfo& out);

// Runs the check and shows its one message box; with `quiet`, an up-to-date
// answer, or no host to ask, shows nothing. Returns the text shown ("" when
// none).
std::string ReportUpdateCheck(bool quiet);

// "LastCheckUpdate2": the local time "%m/%d/%Y %H:%M:%S"; false when the
// text is not a valid time.
bool ParseCheckTime(const std::string& text, int64_t& seconds);
std::string FormatCheckTime(int64_t seconds);

// The start's weekly check: when "AutoCheckUpdate2" is 1 and a week has
// passed since "LastCheckUpdate2", runs the quiet check and writes the
// time. A missing or unreadable time is written as now, so that the first
// check comes a week later (rather than never). True when a check ran.
bool RunWeeklyUpdateCheck(int64_t now);

}  // namespace qv
