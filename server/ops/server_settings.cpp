#include "server_settings.hpp"

#include <boost/asio/ip/address.hpp>
#include <sstream>

#include "runtime/json_text.hpp"
#include "version/version.hpp"

namespace ops {

namespace {

/// CLI11 reads the --config file through this: a JSON object whose keys are long option names.
class JsonConfig : public CLI::Config {
public:
    JsonConfig(const CLI::App& app, bool othersAllowed) : app_(app), othersAllowed_(othersAllowed) {}

    std::string to_config(const CLI::App*, bool, bool, std::string) const override { return "{}\n"; }

    std::vector<CLI::ConfigItem> from_config(std::istream& in) const override {
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        auto j = rt::parse_json_text(text, error);
        if (!j) throw CLI::ConfigError("settings file: " + error);
        if (!j->is_object()) throw CLI::ConfigError("settings file: expected a JSON object { \"option\": value, ... }");
        std::vector<CLI::ConfigItem> items;
        for (auto it = j->begin(); it != j->end(); ++it) {
            std::string name = it.key();
            for (char& c : name)
                if (c == '_') c = '-';
            const CLI::Option* option = app_.get_option_no_throw("--" + name);
            if (othersAllowed_ && (!option || name == "config")) continue;
            if (!option || name == "config")
                throw CLI::ConfigError("settings file: unknown setting '" + it.key() + "' (see --help)");
            CLI::ConfigItem item;
            item.name = name;
            auto add = [&](const nlohmann::json& v) {
                if (v.is_string())
                    item.inputs.push_back(v.get<std::string>());
                else if (v.is_number() || v.is_boolean())
                    item.inputs.push_back(v.dump());
                else
                    throw CLI::ConfigError("settings file: '" + it.key() + "' must be text, a number or true/false");
            };
            if (it->is_array())
                for (const auto& v : *it) add(v);
            else
                add(*it);
            items.push_back(std::move(item));
        }
        return items;
    }

private:
    const CLI::App& app_;
    bool othersAllowed_;
};

}  // namespace

CLI::Validator port_number(bool none_allowed) {
    return CLI::Range(none_allowed ? -1 : 0, 65535);
}

CLI::Validator http_address() {
    return CLI::Validator(
        [](std::string& v) -> std::string {
            const std::string scheme = "http://";
            if (v.rfind(scheme, 0) != 0)
                return "'" + v + "' is not http://host:port (only plain HTTP is spoken; put TLS in a proxy)";
            std::string rest = v.substr(scheme.size());
            if (!rest.empty() && rest.back() == '/') rest.pop_back();
            auto colon = rest.rfind(':');
            if (colon == std::string::npos || colon == 0 || rest.find('/') != std::string::npos)
                return "'" + v + "' is not http://host:port";
            try {
                std::size_t used = 0;
                int port = std::stoi(rest.substr(colon + 1), &used);
                if (used != rest.size() - colon - 1 || port < 1 || port > 65535)
                    return "'" + v + "': the port must be 1 to 65535";
            } catch (const std::exception&) {
                return "'" + v + "': the port must be 1 to 65535";
            }
            return {};
        },
        "http://HOST:PORT");
}

CLI::Validator ip_address() {
    return CLI::Validator(
        [](std::string& v) -> std::string {
            boost::system::error_code ec;
            boost::asio::ip::make_address(v, ec);
            return ec ? "'" + v + "' is not an IP address" : std::string();
        },
        "IP");
}

void add_settings_file(CLI::App& cli, bool others_allowed) {
    cli.config_formatter(std::make_shared<JsonConfig>(cli, others_allowed));
    cli.set_config("--config", "", "JSON settings file: { \"option\": value, ... } (flags given too win)");
    cli.allow_config_extras(others_allowed ? CLI::config_extras_mode::ignore : CLI::config_extras_mode::error);
}

void add_common_settings(CLI::App& cli, CommonSettings& s, const std::string& program, int admin_port) {
    s.admin.port = admin_port;
    add_settings_file(cli, false);
    cli.set_version_flag("--version", program + " " + orvanta::version());
    cli.add_option("--admin-host", s.admin.host, "address of /healthz, /readyz and /metrics")
        ->capture_default_str()
        ->check(ip_address());
    cli.add_option("--admin-port", s.admin.port, "port of /healthz, /readyz and /metrics (0: any free port, -1: none)")
        ->capture_default_str()
        ->check(port_number(true));
    cli.add_option("--stop-grace-ms", s.stopGraceMs,
                   "on SIGTERM or SIGINT, how long requests in hand may take to be answered")
        ->capture_default_str()
        ->check(CLI::Range(0, 600000));
    cli.add_flag("-v,--verbose", s.verbose, "debug lines in the log");
}

}  // namespace ops
