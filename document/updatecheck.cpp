#include "document/updatecheck.h"

#include "convert/model/mlerror.h"
#include "convert/model/mlxml.h"
#include "platform/appsettings.h"
#include "platform/dynlib.h"
#include "platform/host.h"
#include "platform/profile.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace qv {
namespace {

HttpsGetter& getter_slot() {
  static HttpsGetter g;
  return g;
}

constexpr const char* kMsgUpToDateText = "You are up to date.";
constexpr const char* kMsgLatestText = "The latest version ";
constexpr const char* kMsgReleasedOnText = ", released on ";
constexpr const char* kMsgAvailableText = " is available.";
constexpr const char* kMsgNoConnectionText = "Please check your internet connection. Or the server is not responding.";
constexpr const char* kMsgNoHostText = "The update check has no host to ask yet (setting \"UpdateCheckHost\").";
constexpr const char* kMsgNoVersionInfoText = "Failed to retrieve the latest version info. Please try again later.";
constexpr const char* kMsgTitleText = " : Check for Update";
constexpr const char* kMsgCurrentText = "You are currently using";
constexpr const char* kMsgReleasedText = "released on";
constexpr const char* kMsgFreeUpdateText = "Free Update available.\nPlease visit Download page and get this Free update.";
constexpr const char* kAppName = "Quillvane Sorrel";
constexpr size_t kReleaseDateDigits = 8;
constexpr int kMaxPort = 65535;
constexpr size_t kMaxHostLength = 253;

struct Sink {
  std::string* body;
  bool over_cap = false;
};

size_t on_bytes(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (sink->body->size() + n > kUpdateReplyCap) {
    sink->over_cap = true;
    return 0;  // ends the transfer
  }
  sink->body->append(data, n);
  return n;
}

// A host name of letters, digits, dots and hyphens (or a bracketed IPv6
// address) with an optional ":port": nothing in it can change the
// address's path, scheme or user part.
bool valid_host(const std::string& host) {
  if (host.empty() || host.size() > kMaxHostLength) return false;
  size_t end = host.size();
  size_t i = 0;
  if (host[0] == '[') {
    const size_t close = host.find(']');
    if (close == std::string::npos || close == 1) return false;
    for (size_t k = 1; k < close; ++k) {
      const char c = host[k];
      if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
    }
    i = close + 1;
    if (i < host.size() && host[i] != ':') return false;
  } else {
    const size_t colon = host.find(':');
    end = colon == std::string::npos ? host.size() : colon;
    if (end == 0) return false;
    for (size_t k = 0; k < end; ++k) {
      const char c = host[k];
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    }
    i = end;
  }
  if (i == host.size()) return true;
  // ":port"
  const std::string port = host.substr(i + 1);
  if (port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  const int p = std::atoi(port.c_str());
  return p > 0 && p <= kMaxPort;
}

}  // namespace

void set_https_getter(HttpsGetter getter) { getter_slot() = std::move(getter); }

namespace {

// libcurl's entry points, from the library loaded at the first check: the
// library and its TLS stack stay out of the program's start. The flavour
// the process has loaded already (the XML parser brings one) is taken
// first, so that one libcurl serves both.
struct CurlApi {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
};

// Null when no libcurl loads.
const CurlApi* curl_api() {
  static const CurlApi* api = [] () -> const CurlApi* {
    static CurlApi loaded;
    const struct {
      const char* name;
      bool only_if_loaded;
    } tries[] = {{"libcurl-gnutls.so.4", true}, {"libcurl.so.4", false}, {"libcurl-gnutls.so.4", false}};
    for (const auto& t : tries) {
      DynamicLibrary lib = DynamicLibrary::open(t.name, t.only_if_loaded);
      lib.take(loaded.global_init, "curl_global_init");
      lib.take(loaded.easy_init, "curl_easy_init");
      lib.take(loaded.easy_setopt, "curl_easy_setopt");
      lib.take(loaded.easy_perform, "curl_easy_perform");
      lib.take(loaded.easy_cleanup, "curl_easy_cleanup");
      if (lib.complete()) {
        loaded.global_init(CURL_GLOBAL_DEFAULT);
        return &loaded;
      }
      lib.close();
    }
    return nullptr;
  }();
  return api;
}

}  // namespace

FetchResult CurlHttpsGet(const std::string& url, std::string& body, long connect_timeout_seconds,
                         long total_timeout_seconds) {
  body.clear();
  const CurlApi* api = curl_api();
  if (!api) return FetchResult::NoConnection;
  CURL* curl = api->easy_init();
  if (!curl) return FetchResult::NoConnection;
  Sink sink{&body};
  api->easy_setopt(curl, CURLOPT_URL, url.c_str());
  api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  api->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  api->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  api->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  api->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connect_timeout_seconds);
  api->easy_setopt(curl, CURLOPT_TIMEOUT, total_timeout_seconds);
  api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  api->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kUpdateReplyCap));
  api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_bytes);
  api->easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  const std::string ca = profile().get_string(kAppSection, "UpdateCACertFile", "");
  if (!ca.empty()) api->easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
  const CURLcode rc = api->easy_perform(curl);
  api->easy_cleanup(curl);
  if (sink.over_cap || rc == CURLE_FILESIZE_EXCEEDED) {
    body.clear();
    return FetchResult::NoVersionInfo;
  }
  if (rc != CURLE_OK) return FetchResult::NoConnection;
  return FetchResult::Found;
}

std::string UpdateCheckUrl() {
  const std::string host = profile().get_string(kAppSection, "UpdateCheckHost", "");
  if (!valid_host(host)) return std::string();
  return "https://" + host + kUpdatePath;
}

bool ReadVersionElements(const CMlXMLNode& product, VersionInfo& out) {
  out = VersionInfo();
  for (CMlXMLNode child = product.GetFirstChild(); !child.IsNull(); child = child.GetNextSibling()) {
    if (child.GetNodeType() != kMlXmlElementNode) continue;
    const std::string name = child.GetNodeName();
    if (name != "version" && name != "build" && name != "releasedate") continue;
    CMlXMLNode text = child.GetFirstChild();
    if (text.IsNull() || text.GetNodeType() != kMlXmlTextNode) continue;
    const std::string value = text.GetNodeValue();
    if (name == "version") {
      out.version = std::atoi(value.c_str());
    } else if (name == "build") {
      out.build = std::atoi(value.c_str());
    } else {
      if (value.size() < kReleaseDateDigits) return false;
      out.month = std::atoi(value.substr(0, 2).c_str());
      out.day = std::atoi(value.substr(2, 2).c_str());
      out.year = std::atoi(value.substr(4, 4).c_str());
    }
  }
  return out.version != -1 && out.build != -1 && out.year != -1 && out.month != -1 && out.day != -1;
}

bool ParseVersionXml(const std::string& reply, const std::string& os, const std::string& product,
                     VersionInfo& out) {
  out = VersionInfo();
  const size_t start = reply.find("<?xml");
  if (start == std::string::npos) return false;
  const std::string xml = reply.substr(start);
  // The answer is plain data: a DTD or an entity of its own (internal or
  // external) has no business there.
  if (xml.find("<!DOCTYPE") != std::string::npos || xml.find("<!ENTITY") != std::string::npos) return false;
  CMlXMLDocument doc;
  const bool parsed = doc.CreateByXML(xml);
  // The converters' error collector must not carry this parse's failure
  // into the next conversion.
  CMlError::GetInstance()->Clear();
  if (!parsed) return false;
  CMlXMLElement root = doc.GetRootElement();
  if (root.IsNull()) return false;
  for (CMlXMLNode n = root.GetFirstChild(); !n.IsNull(); n = n.GetNextSibling()) {
    if (n.GetNodeType() != kMlXmlElementNode || n.GetNodeName() != "product") continue;
    if (n.GetAttribute("os") == os && n.GetAttribute("name") == product) return ReadVersionElements(n, out);
  }
  return false;
}

FetchResult FetchVersionInfo(const std::string& os, const std::string& product, VersionInfo& out) {
  out = VersionInfo();
  const std::string url = UpdateCheckUrl();
  if (url.empty()) return FetchResult::NoConnection;
  std::string body;
  const FetchResult got = getter_slot() ? getter_slot()(url, body) : CurlHttpsGet(url, body);
  if (got != FetchResult::Found) return got;
  return ParseVersionXml(body, os, product, out) ? FetchResult::Found : FetchResult::NoVersionInfo;
}

std::string ReportUpdateCheck(bool quiet) {
  // Without a host there is nothing to ask: the command names the setting
  // that is missing rather than blaming the connection.
  if (UpdateCheckUrl().empty()) {
    if (quiet) return std::string();
    host().message_box(kMsgNoHostText, std::string(kAppName) + kMsgTitleText, MB_OK);
    return kMsgNoHostText;
  }
  VersionInfo v;
  const FetchResult r = FetchVersionInfo(kUpdateOs, kUpdateProduct, v);
  char text[1024];
  if (r == FetchResult::NoConnection) {
    std::snprintf(text, sizeof text, "%s", kMsgNoConnectionText);
  } else if (r == FetchResult::NoVersionInfo) {
    std::snprintf(text, sizeof text, "%s", kMsgNoVersionInfoText);
  } else if (v.version > kOwnVersion || (v.version == kOwnVersion && v.build > kOwnBuild)) {
    // "v%.2f" of version / 100, written without the locale's decimal sign.
    std::snprintf(text, sizeof text, "%sv%d.%02d.%d%s%02d/%02d/%04d%s\n\n   (%s %s, %s %s)\n\n%s\n", kMsgLatestText,
                  v.version / 100, v.version % 100, v.build, kMsgReleasedOnText, v.month, v.day, v.year,
                  kMsgAvailableText, kMsgCurrentText, kOwnVersionText, kMsgReleasedText, kOwnReleaseText,
                  kMsgFreeUpdateText);
  } else {
    if (quiet) return std::string();
    std::snprintf(text, sizeof text, "%s\n\n   (%s %s, %s %s)\n", kMsgUpToDateText, kMsgCurrentText, kOwnVersionText,
                  kMsgReleasedText, kOwnReleaseText);
  }
  host().message_box(text, std::string(kAppName) + kMsgTitleText, MB_OK);
  return text;
}

bool ParseCheckTime(const std::string& text, int64_t& seconds) {
  int mon = 0, day = 0, year = 0, h = 0, m = 0, s = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d%c", &mon, &day, &year, &h, &m, &s, &tail) != 6) return false;
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = mon - 1;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  t.tm_isdst = -1;
  const std::tm asked = t;
  const time_t when = std::mktime(&t);
  // mktime moves fields that are out of range: such a text is no time.
  if (when == static_cast<time_t>(-1) || t.tm_year != asked.tm_year || t.tm_mon != asked.tm_mon ||
      t.tm_mday != asked.tm_mday || t.tm_hour != asked.tm_hour || t.tm_min != asked.tm_min ||
      t.tm_sec != asked.tm_sec)
    return false;
  seconds = static_cast<int64_t>(when);
  return true;
}

std::string FormatCheckTime(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &local);
  return buf;
}

bool RunWeeklyUpdateCheck(int64_t now) {
  // Any value but 0 is on, as Preferences shows it (a hand-edited 2 ticks
  // the box there).
  if (profile().get_int(kAppSection, "AutoCheckUpdate2", 1) == 0) return false;
  int64_t last = 0;
  if (!ParseCheckTime(profile().get_string(kAppSection, "LastCheckUpdate2", ""), last)) {
    profile().write_string(kAppSection, "LastCheckUpdate2", FormatCheckTime(now));
    return false;
  }
  if (now < last + kWeeklyCheckSeconds) return false;
  // Without a host there is nothing to ask, and no message at each start.
  if (!UpdateCheckUrl().empty()) ReportUpdateCheck(true);
  profile().write_string(kAppSection, "LastCheckUpdate2", FormatCheckTime(now));
  return true;
}

}  // namespace qv
