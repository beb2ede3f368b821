#include "shell/VersionCheck.h"

#include <curl/curl.h>

#include <memory>

namespace {

// The agent name the maker's server knows the program by.
constexpr char kAgentName[] = "Amberlode";
// How long one wait for the server lasts before the caller's Waiting runs again.
constexpr int kPollMs = 30;

struct TCurlGlobal {
  TCurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~TCurlGlobal() { curl_global_cleanup(); }
};

void EnsureCurl() { static TCurlGlobal global; }

struct TEasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct TMultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// Keeps the easy handle in the multi handle for the length of one transfer.
class TAddedHandle {
public:
  TAddedHandle(CURLM* multi, CURL* easy) : FMulti(multi), FEasy(easy) {
    FAdded = curl_multi_add_handle(multi, easy) == CURLM_OK;
  }
  ~TAddedHandle() {
    if (FAdded) curl_multi_remove_handle(FMulti, FEasy);
  }
  TAddedHandle(const TAddedHandle&) = delete;
  TAddedHandle& operator=(const TAddedHandle&) = delete;
  bool Added() const { return FAdded; }

private:
  CURLM* FMulti;
  CURL* FEasy;
  bool FAdded = false;
};

size_t CollectReply(char* data, size_t size, size_t count, void* user) {
  auto* reply = static_cast<std::string*>(user);
  const size_t bytes = size * count;
  // Returning less than was offered stops the transfer as failed.
  if (bytes > TVersionCheck::MaxReplyBytes - reply->size()) return 0;
  reply->append(data, bytes);
  return bytes;
}

// The text of a version line is numbers separated by "."; anything else (an error page, a
// greeting) is not a version, even though reading it as one would give 0.0.0.0.
bool LooksLikeVersion(const std::string& line) {
  if (line.empty() || line[0] < '0' || line[0] > '9') return false;
  for (char c : line)
    if (c != '.' && (c < '0' || c > '9')) return false;
  return true;
}

}  // namespace

TVersionCheck::TVersionCheck(const TSimpleString& address) : FAddress(address) {}

int TVersionCheck::Fetch(const TFileVersion& current) {
  FLatestVersion = TFileVersion();
  FDownloadAddress = TSimpleString();
  if (FAddress.IsEmpty()) return Failure;
  std::string reply;
  if (!Download(reply)) return Failure;
  if (!ParseReply(reply)) return Failure;
  return FLatestVersion.IsNewerThan(current) ? NewerAvailable : UpToDate;
}

bool TVersionCheck::ParseReply(const std::string& reply) {
  FLatestVersion = TFileVersion();
  FDownloadAddress = TSimpleString();
  const size_t firstBreak = reply.find("\r\n");
  if (firstBreak == std::string::npos) return false;
  const std::string versionLine = reply.substr(0, firstBreak);
  const std::string rest = reply.substr(firstBreak + 2);
  const size_t secondBreak = rest.find("\r\n");
  const std::string address = secondBreak == std::string::npos ? rest : rest.substr(0, secondBreak);
  if (!LooksLikeVersion(versionLine) || address.empty()) return false;
  FLatestVersion = TFileVersion(versionLine.c_str());
  FDownloadAddress = TSimpleString(address);
  // An address too long for the program's strings cannot be opened either.
  return !FDownloadAddress.IsEmpty();
}

bool TVersionCheck::Download(std::string& reply) const {
  EnsureCurl();
  std::unique_ptr<CURL, TEasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, TMultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) return false;
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, FAddress.c_str());
  curl_easy_setopt(e, CURLOPT_USERAGENT, kAgentName);
  // A direct connection: no proxy, whatever the environment says.
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, TotalTimeoutMs);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, CollectReply);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &reply);

  TAddedHandle added(multi.get(), e);
  if (!added.Added()) return false;
  int running = 1;
  while (running) {
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) return false;
    if (!running) break;
    if (curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr) != CURLM_OK) return false;
    if (Waiting) Waiting();
  }
  CURLcode result = CURLE_FAILED_INIT;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued))
    if (message->msg == CURLMSG_DONE && message->easy_handle == e) result = message->data.result;
  if (result != CURLE_OK) return false;
  // An error page is no version file, whatever it says.
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  return status >= 200 && status < 300;
}
