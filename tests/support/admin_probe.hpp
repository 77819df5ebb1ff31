#pragma once
// Reads a server's admin port as a probe or a scraper would.

#include <sstream>
#include <string>

#include "support/raw_http.hpp"

struct AdminAnswer {
    int status = 0;
    std::string body;
};

inline AdminAnswer admin_get(int port, const std::string& path) {
    RawConnection c(port);
    AdminAnswer a;
    if (!c.connected() || !c.send("GET " + path + " HTTP/1.1\r\nHost: admin\r\nConnection: close\r\n\r\n")) return a;
    std::string r = c.readResponse();
    if (r.rfind("HTTP/1.1 ", 0) == 0) a.status = std::atoi(r.c_str() + 9);
    auto end = r.find("\r\n\r\n");
    if (end != std::string::npos) a.body = r.substr(end + 4);
    return a;
}

/// The value of the sample `name` whose labels include every one of `labels` (each as
/// `key="value"`), summed over the samples that match; 0 when none does.
inline double metric(const std::string& text, const std::string& name, std::initializer_list<std::string> labels = {}) {
    std::istringstream in(text);
    std::string line;
    double sum = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto end = line.find_first_of("{ ");
        if (line.substr(0, end) != name) continue;
        auto space = line.rfind(' ');
        std::string head = line.substr(0, space);
        bool all = true;
        for (const auto& l : labels) all = all && head.find(l) != std::string::npos;
        if (all) sum += std::stod(line.substr(space + 1));
    }
    return sum;
}
