#include "seed_vault.hpp"

#include <sodium.h>

#include <vector>

#include "fault.hpp"
#include "runtime/crypto_text.hpp"

namespace web {

namespace {
std::string from_hex(const std::string& hex) {
    std::string out(hex.size() / 2, '\0');
    std::size_t len = 0;
    if (sodium_hex2bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), hex.data(), hex.size(), nullptr, &len,
                       nullptr) != 0)
        return {};
    out.resize(len);
    return out;
}
const std::string& process_key() {
    static const std::string key = from_hex(rt::random_hex(crypto_secretbox_KEYBYTES));
    return key;
}
constexpr const char* kPrefix = "s1:";
}  // namespace

SeedVault::SeedVault(const std::string& keyHex) {
    rt::crypto_ready();
    key_ = keyHex.empty() ? process_key() : from_hex(keyHex);
    if (key_.size() != crypto_secretbox_KEYBYTES) throw Fault("SeedKey", "the seed key must be 64 hex digits");
}

std::string SeedVault::newKey() {
    return rt::random_hex(crypto_secretbox_KEYBYTES);
}

std::string SeedVault::seal(const std::string& seed) const {
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + seed.size());
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(seed.data()),
                          seed.size(), box.data(), reinterpret_cast<const unsigned char*>(key_.data()));
    return kPrefix + rt::to_hex(box.data(), box.size());
}

std::string SeedVault::open(const std::string& sealed) const {
    std::string box = sealed.rfind(kPrefix, 0) == 0 ? from_hex(sealed.substr(3)) : std::string();
    if (box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        throw Fault("SeedKey", "a server seed is not sealed under this host's seed key");
    std::string seed(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    const auto* b = reinterpret_cast<const unsigned char*>(box.data());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(seed.data()), b + crypto_secretbox_NONCEBYTES,
                                   box.size() - crypto_secretbox_NONCEBYTES, b,
                                   reinterpret_cast<const unsigned char*>(key_.data())) != 0)
        throw Fault("SeedKey", "a server seed is not sealed under this host's seed key");
    return seed;
}

}  // namespace web
