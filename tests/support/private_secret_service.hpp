#pragma once
// A session bus of the test's own (and, when asked, the desktop's keyring daemon on it as the
// secret service), in a temporary home: the tester's own keyrings are never touched. The
// environment points at it while the object lives; ending the bus ends the daemon too. A process
// reaches one session bus in its life (the library keeps the first it connects to), so a test
// that wants another asks from a child process.

#include <gio/gio.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

class PrivateSecretService {
public:
    static constexpr const char* kBus = "/usr/bin/dbus-daemon";
    static constexpr const char* kKeyring = "/usr/bin/gnome-keyring-daemon";
    /// Why the machine cannot run one, or empty when it can.
    static std::string missing() {
        for (const char* p : {kBus, kKeyring})
            if (!std::filesystem::exists(p)) return std::string(p) + " is not installed (scripts/deps.sh installs it)";
        return {};
    }

    /// What the bus holds: the keyring daemon running, nothing, or nothing but a service file
    /// that would start the daemon on a first call.
    enum class Service { Running, None, OnDemand };

    explicit PrivateSecretService(Service service) {
        const bool withKeyring = service == Service::Running;
        for (const char* d : {"data", "run", "config"}) std::filesystem::create_directories(home_.path() / d);
        std::filesystem::permissions(home_.path() / "run", std::filesystem::perms::owner_all);
        setenv("HOME", home_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home_.path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_.path() / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home_.path() / "run").c_str(), 1);
        // No standard service directories: only what the test runs or offers is there.
        std::filesystem::create_directories(home_.path() / "services");
        if (service == Service::OnDemand)
            std::ofstream(home_.path() / "services" / "secrets.service")
                << "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=" << kKeyring
                << " --start --foreground --components=secrets\n";
        std::ofstream(home_.path() / "bus.conf")
            << "<busconfig><type>session</type><listen>unix:dir=" << (home_.path() / "run").string()
            << "</listen><auth>EXTERNAL</auth><servicedir>" << (home_.path() / "services").string()
            << "</servicedir><policy context=\"default\"><allow send_destination=\"*\" "
               "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        bus_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{kBus, "--config-file=" + (home_.path() / "bus.conf").string(), "--nofork",
                                     "--nopidfile", "--print-address=1"},
            home_.path() / "bus.log");
        if (auto address = bus_->line()) {
            address_ = *address;
            setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        }
        // A password on its input: the login keyring is made and unlocked without a prompt (an
        // empty one makes none).
        if (withKeyring && !address_.empty()) {
            std::ofstream(home_.path() / "unlock") << "keyring of a test";
            keyring_ = std::make_unique<ChildProcess>(
                std::vector<std::string>{"/bin/sh", "-c",
                                         std::string("exec ") + kKeyring + " --foreground --unlock --components=secrets < " +
                                             (home_.path() / "unlock").string()},
                home_.path() / "keyring.log");
        }
    }
    ~PrivateSecretService() {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        for (auto* p : {keyring_.get(), bus_.get()})
            if (p) {
                p->signal(SIGTERM);
                p->wait();
            }
    }
    bool running() const { return !address_.empty(); }
    /// Whether the secret service answers with a default collection (asked at once, then again
    /// until `limit`: the daemon starts in the background).
    bool serviceUp(std::chrono::seconds limit = std::chrono::seconds(20)) const {
        for (auto until = std::chrono::steady_clock::now() + limit;;) {
            GVariant* r = ask("org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                              "ReadAlias", g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"));
            bool up = false;
            if (r) {
                const gchar* path = nullptr;
                g_variant_get(r, "(&o)", &path);
                up = std::string(path) != "/";
                g_variant_unref(r);
            }
            if (up || std::chrono::steady_clock::now() >= until) return up;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    /// Whether anything owns the secret service's name on the bus now (started on demand included).
    bool serviceNameOwned() const {
        GVariant* r = ask("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                          g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"));
        gboolean owned = FALSE;
        if (r) {
            g_variant_get(r, "(b)", &owned);
            g_variant_unref(r);
        }
        return owned;
    }
    const std::filesystem::path& home() const { return home_.path(); }

private:
    /// One call on a connection of its own (the process's shared one would cache what it saw
    /// until a main loop ran), never starting a service; nullptr when it failed.
    GVariant* ask(const char* name, const char* path, const char* interface, const char* method, GVariant* args,
                  const GVariantType* reply) const {
        GDBusConnection* c = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!c) {
            g_variant_unref(g_variant_ref_sink(args));
            return nullptr;
        }
        GVariant* r = g_dbus_connection_call_sync(c, name, path, interface, method, args, reply,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr, nullptr);
        g_object_unref(c);
        return r;
    }

    TempDir home_;
    std::string address_;
    std::unique_ptr<ChildProcess> bus_, keyring_;
};
