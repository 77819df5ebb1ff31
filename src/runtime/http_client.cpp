#include "runtime/http_client.hpp"

#include <chrono>
#include <sstream>

#include <curl/curl.h>

#include "runtime/log.hpp"

namespace rt {

struct HttpClient::Transfer {
    std::uint64_t id;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    Bytes request_body;
    HttpResponse response;
    Done done;
    Progress progress;
    std::uint64_t received = 0, expected = 0;
    std::uint64_t reported_received = UINT64_MAX;
};

namespace {
std::size_t on_body(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Bytes*>(user);
    t->insert(t->end(), data, data + size * n);
    return size * n;
}

/// What curl's progress callback updates: the transfer's counters, and when a byte last moved.
/// (curl's own low-speed check averages over several seconds, so after a burst of bytes a
/// stall would be noticed seconds late: the time since the last byte is measured here.)
struct Watch {
    std::uint64_t* received;
    std::uint64_t* expected;
    long stall_ms;
    curl_off_t moved = -1;
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    bool stalled = false;
};

int on_progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* w = static_cast<Watch*>(user);
    *w->received = static_cast<std::uint64_t>(dlnow);
    *w->expected = static_cast<std::uint64_t>(dltotal);
    auto now = std::chrono::steady_clock::now();
    if (dlnow + ulnow != w->moved) {
        w->moved = dlnow + ulnow;
        w->since = now;
    } else if (w->stall_ms > 0 && now - w->since >= std::chrono::milliseconds(w->stall_ms)) {
        w->stalled = true;
        return 1;  // ends the transfer
    }
    return 0;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};
}  // namespace

HttpClient::HttpClient() {
    static CurlGlobal global;
    multi_ = curl_multi_init();
    share_ = curl_share_init();
    curl_share_setopt(static_cast<CURLSH*>(share_), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

HttpClient::~HttpClient() {
    while (!transfers_.empty()) cancel(transfers_.begin()->first);
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_share_cleanup(static_cast<CURLSH*>(share_));
    curl_slist_free_all(static_cast<curl_slist*>(connectTo_));
}

void HttpClient::connectTo(const std::string& host, int port, const std::string& toHost, int toPort) {
    std::string rule = host + ":" + std::to_string(port) + ":" + toHost + ":" + std::to_string(toPort);
    connectTo_ = curl_slist_append(static_cast<curl_slist*>(connectTo_), rule.c_str());
}

std::uint64_t HttpClient::send(HttpRequest request, Done done, Progress progress) {
    auto t = std::make_unique<Transfer>();
    t->id = ++next_id_;
    t->done = std::move(done);
    t->progress = std::move(progress);
    t->request_body = std::move(request.body);
    CURL* e = curl_easy_init();
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_SHARE, share_);
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, request.timeout_ms);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, request.timeout_ms);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    if (connectTo_) curl_easy_setopt(e, CURLOPT_CONNECT_TO, connectTo_);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t->response.body);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
    auto* watch = new Watch{&t->received, &t->expected, request.stall_ms};
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, watch);
    curl_easy_setopt(e, CURLOPT_PRIVATE, watch);
    if (request.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request_body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->request_body.size()));
    } else if (request.method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    for (const auto& h : request.headers) t->headers = curl_slist_append(t->headers, h.c_str());
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
    std::uint64_t id = t->id;
    transfers_[id] = std::move(t);
    return id;
}

void HttpClient::cancel(std::uint64_t id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    Transfer& t = *it->second;
    void* watch = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_PRIVATE, &watch);
    // Removing a handle mid-transfer can still report progress: the watch goes last.
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    curl_easy_cleanup(t.easy);
    delete static_cast<Watch*>(watch);
    curl_slist_free_all(t.headers);
    transfers_.erase(it);
}

std::vector<std::string> HttpClient::cookies() const {
    std::vector<std::string> out;
    CURL* e = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_SHARE, share_);
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    curl_slist* list = nullptr;
    curl_easy_getinfo(e, CURLINFO_COOKIELIST, &list);
    // Netscape lines: domain, subdomains, path, secure, expiry, name, value (tab-separated).
    for (curl_slist* l = list; l; l = l->next) {
        std::vector<std::string> fields;
        std::stringstream line(l->data);
        for (std::string f; std::getline(line, f, '\t');) fields.push_back(f);
        if (fields.size() >= 7) out.push_back(fields[5] + "=" + fields[6]);
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(e);
    return out;
}

void HttpClient::pump(bool settle) {
    auto* m = static_cast<CURLM*>(multi_);
    do {
        int running = 0;
        curl_multi_perform(m, &running);
        deliver();
        if (settle && !transfers_.empty()) curl_multi_poll(m, nullptr, 0, 20, nullptr);
    } while (settle && !transfers_.empty());
}

void HttpClient::deliver() {
    auto* m = static_cast<CURLM*>(multi_);
    // Progress first, so that a finished download reports its last figures before its result.
    std::vector<std::pair<Progress, std::pair<std::uint64_t, std::uint64_t>>> progress;
    for (auto& [id, t] : transfers_) {
        if (t->progress && t->received != t->reported_received) {
            t->reported_received = t->received;
            progress.push_back({t->progress, {t->received, t->expected}});
        }
    }
    for (auto& [fn, p] : progress) fn(p.first, p.second);

    std::vector<std::pair<Done, HttpResponse>> finished;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
            Transfer& t = *it->second;
            if (t.easy != msg->easy_handle) continue;
            void* watch = nullptr;
            curl_easy_getinfo(t.easy, CURLINFO_PRIVATE, &watch);
            if (msg->data.result == CURLE_ABORTED_BY_CALLBACK && static_cast<Watch*>(watch)->stalled) {
                t.response.error = "no byte came for " + std::to_string(static_cast<Watch*>(watch)->stall_ms) + " ms";
            } else if (msg->data.result != CURLE_OK) {
                t.response.error = curl_easy_strerror(msg->data.result);
            } else {
                curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.response.status);
                char* ct = nullptr;
                curl_easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &ct);
                if (ct) t.response.contentType = ct;
            }
            finished.push_back({std::move(t.done), std::move(t.response)});
            cancel(it->first);
            break;
        }
    }
    for (auto& [done, response] : finished)
        if (done) done(response);
}

}  // namespace rt
