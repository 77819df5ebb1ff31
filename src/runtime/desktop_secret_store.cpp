#include "runtime/desktop_secret_store.hpp"

#include <libsecret/secret.h>

#include <cstdlib>

#include "runtime/log.hpp"

namespace rt {

namespace {
const SecretSchema kSchema = {"orvanta.RememberedSecret",
                              SECRET_SCHEMA_NONE,
                              {{"data_dir", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}};

/// Logs and frees a libsecret error; true when there was one.
bool failed(GError* error, const char* what) {
    if (!error) return false;
    log::info(std::string("desktop secret store: ") + what + ": " + error->message);
    g_error_free(error);
    return true;
}

class DesktopSecretStore final : public SecretStore {
public:
    explicit DesktopSecretStore(std::string data_dir) : dir_(std::move(data_dir)) {}

    std::optional<std::string> read(const std::string& key) const override {
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(&kSchema, nullptr, &error, "data_dir", dir_.c_str(), "key",
                                                   key.c_str(), nullptr);
        if (failed(error, "lookup") || !found) return std::nullopt;
        std::string value(found);
        secret_password_free(found);
        return value;
    }
    bool write(const std::string& key, const std::string& value) override {
        GError* error = nullptr;
        const std::string label = "Orvanta sign-in (" + key + ")";
        gboolean ok = secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                                 nullptr, &error, "data_dir", dir_.c_str(), "key", key.c_str(),
                                                 nullptr);
        return !failed(error, "store") && ok;
    }
    bool erase(const std::string& key) override {
        GError* error = nullptr;
        // False with no error means there was nothing to forget.
        secret_password_clear_sync(&kSchema, nullptr, &error, "data_dir", dir_.c_str(), "key", key.c_str(), nullptr);
        return !failed(error, "clear");
    }
    std::string kind() const override { return "desktop secret store"; }

private:
    std::string dir_;
};
}  // namespace

std::unique_ptr<SecretStore> desktop_secret_store(const std::filesystem::path& data_dir) {
    // Without a session bus there is no secret service to ask (and asking would only wait).
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return nullptr;
    GError* error = nullptr;
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (failed(error, "no session bus") || !session) return nullptr;
    // Only a service already running: the bus would start one on demand (a service file), which
    // can keep the game waiting on an unlock prompt.
    GVariant* owned = g_dbus_connection_call_sync(session, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, &error);
    g_object_unref(session);
    if (failed(error, "the session bus does not answer") || !owned) return nullptr;
    gboolean running = FALSE;
    g_variant_get(owned, "(b)", &running);
    g_variant_unref(owned);
    if (!running) return nullptr;
    auto store = std::make_unique<DesktopSecretStore>(std::filesystem::absolute(data_dir).string());
    // A service that is registered but does not answer (or has no usable collection) shows
    // itself on a first lookup.
    error = nullptr;
    gchar* probe = secret_password_lookup_sync(&kSchema, nullptr, &error, "data_dir", "", "key", "probe", nullptr);
    if (probe) secret_password_free(probe);
    if (failed(error, "the secret service does not answer")) return nullptr;
    return store;
}

}  // namespace rt
