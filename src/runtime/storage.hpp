#pragma once
// Local persistent records and protected storage for secrets, in the player's data folder.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "runtime/value.hpp"

namespace rt {

/// Writes `data` to `path` so that a crash leaves either the old or the new file, never a
/// half-written one (temporary file, fsync, rename). `mode` is the new file's permission.
/// Returns false (and leaves the old file) when the write fails.
bool write_file_atomically(const std::filesystem::path& path, const std::string& data, unsigned mode = 0644);

/// A named record that survives restarts. Written at once by flush().
class LocalRecord {
public:
    LocalRecord(std::filesystem::path file) : file_(std::move(file)) {}
    Record data;
    /// Writes the record to the device now. False when it could not be written.
    bool flush() const;
    void reload();

private:
    std::filesystem::path file_;
};

/// Where secrets (the remembered password) are kept.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual std::optional<std::string> read(const std::string& key) const = 0;
    virtual bool write(const std::string& key, const std::string& value) = 0;
    /// Forgets `key`; true also when there was nothing to forget.
    virtual bool erase(const std::string& key) = 0;
    /// What the store is, for the log ("user-only file", "desktop secret store").
    virtual std::string kind() const = 0;
};

/// Secrets in a file of their own, in a folder only the user may enter (0700, file 0600).
std::unique_ptr<SecretStore> file_secret_store(std::filesystem::path dir);

class Storage {
public:
    /// `root`: the player's data folder (created on first write). Secrets go to the user-only
    /// file under it until useSecretStore says otherwise.
    explicit Storage(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }

    /// The record named `name` under the shared path `path` ("/" is the app's own).
    /// Names and paths are limited to letters, digits, '_', '-' and '.', so a name never
    /// reaches outside the storage folder; anything else gives nullopt.
    std::optional<LocalRecord> local(const std::string& name, const std::string& path = "/");

    /// Protected storage: the secret store (by default a separate file readable only by the user).
    std::optional<std::string> readSecret(const std::string& key) const { return secrets_->read(key); }
    bool writeSecret(const std::string& key, const std::string& value) { return secrets_->write(key, value); }
    bool eraseSecret(const std::string& key) { return secrets_->erase(key); }
    void useSecretStore(std::unique_ptr<SecretStore> store) { secrets_ = std::move(store); }
    const SecretStore& secretStore() const { return *secrets_; }

    /// Default data folder: $XDG_DATA_HOME/orvanta or ~/.local/share/orvanta.
    static std::filesystem::path defaultRoot();
    /// Default config folder: $XDG_CONFIG_HOME/orvanta or ~/.config/orvanta.
    static std::filesystem::path defaultConfigDir();

private:
    std::filesystem::path root_;
    std::unique_ptr<SecretStore> secrets_;
};

bool is_safe_name(const std::string& s);

}  // namespace rt
