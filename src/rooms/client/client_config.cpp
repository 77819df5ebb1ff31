#include "rooms/client/client_config.hpp"

#include <pugixml.hpp>
#include <sstream>

namespace rooms {

namespace {
std::optional<std::string> read_port(const pugi::xml_node& root, const char* name, int& out) {
    pugi::xml_node n = root.child(name);
    if (!n) return std::nullopt;
    int v = n.text().as_int(-1);
    if (v < 1 || v > 65535) return std::string(name) + " must be a port number (1 to 65535)";
    out = v;
    return std::nullopt;
}
void read_text(const pugi::xml_node& root, const char* name, std::string& out) {
    if (pugi::xml_node n = root.child(name)) out = n.text().as_string();
}
void read_flag(const pugi::xml_node& root, const char* name, bool& out) {
    if (pugi::xml_node n = root.child(name)) out = n.text().as_bool(out);
}
}  // namespace

std::optional<std::string> load_client_config(const std::filesystem::path& file, ClientConfig& out) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_file(file.c_str());
    if (!r) return file.string() + ": " + r.description();
    pugi::xml_node root = doc.child("RoomClient");
    if (!root) return file.string() + ": no <RoomClient> root element";
    ClientConfig c;
    read_text(root, "ip", c.ip);
    read_text(root, "zone", c.zone);
    read_text(root, "udpIp", c.udpIp);
    read_flag(root, "debug", c.debug);
    read_flag(root, "httpTunnel", c.httpTunnel);
    for (auto [name, field] : {std::pair{"port", &c.port}, {"udpPort", &c.udpPort}, {"httpPort", &c.httpPort}})
        if (auto err = read_port(root, name, *field)) return file.string() + ": " + *err;
    if (pugi::xml_node n = root.child("httpPollMs")) {
        c.httpPollMs = n.text().as_int(-1);
        if (c.httpPollMs < 50 || c.httpPollMs > 60000) return file.string() + ": httpPollMs must be 50 to 60000";
    }
    if (c.ip.empty()) return file.string() + ": ip is empty";
    out = c;
    return std::nullopt;
}

std::string client_config_xml(const ClientConfig& c) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("RoomClient");
    auto put = [&root](const char* name, const std::string& v) { root.append_child(name).text().set(v.c_str()); };
    put("ip", c.ip);
    put("port", std::to_string(c.port));
    put("zone", c.zone);
    put("debug", c.debug ? "true" : "false");
    put("udpIp", c.udpIp);
    put("udpPort", std::to_string(c.udpPort));
    put("httpPort", std::to_string(c.httpPort));
    put("httpTunnel", c.httpTunnel ? "true" : "false");
    put("httpPollMs", std::to_string(c.httpPollMs));
    std::ostringstream out;
    doc.save(out, "    ");
    return out.str();
}

}  // namespace rooms
