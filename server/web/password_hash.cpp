// Password hashes: argon2id in the encoded form "$argon2id$v=19$m=..,t=..,p=..$salt$hash".
// A thread that hashes all day (the hash pool's) keeps the hash's memory for the next one:
// a fresh 19 MiB for each hash costs its page faults, and giving it back to the system stops
// every other core for the unmapping.
#include <argon2.h>
#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "runtime/crypto_text.hpp"
#include "security.hpp"

namespace web {

namespace {

struct Params {
    std::uint32_t passes;
    std::uint32_t kib;
};
Params params(HashCost cost) {
    if (cost == HashCost::Minimal) return {1, 8};  // the least argon2id allows
    return {2, 19 * 1024};
}
constexpr std::size_t kSaltBytes = 16, kHashBytes = 32;
/// A stored hash of more memory than this is hashed in memory of its own, not kept.
constexpr std::size_t kMostKeptBytes = std::size_t{64} << 20;

/// The block a thread keeps between hashes, while a ReusedHashMemory lives on it.
struct Kept {
    bool on = false;
    bool lent = false;
    std::uint8_t* block = nullptr;
    std::size_t size = 0;
};
thread_local Kept t_kept;

int lend(std::uint8_t** memory, std::size_t bytes) {
    Kept& k = t_kept;
    if (!k.on || k.lent || bytes > kMostKeptBytes) {
        *memory = static_cast<std::uint8_t*>(std::malloc(bytes));
        return *memory ? ARGON2_OK : ARGON2_MEMORY_ALLOCATION_ERROR;
    }
    if (k.size < bytes) {
        std::free(k.block);
        k.block = static_cast<std::uint8_t*>(std::malloc(bytes));
        k.size = k.block ? bytes : 0;
        if (!k.block) return ARGON2_MEMORY_ALLOCATION_ERROR;
    }
    k.lent = true;
    *memory = k.block;
    return ARGON2_OK;
}

void give_back(std::uint8_t* memory, std::size_t) {
    // The library has wiped it already.
    if (memory == t_kept.block && t_kept.lent)
        t_kept.lent = false;
    else
        std::free(memory);
}

/// Runs argon2 of `type` over `pass` into `out`; false when the parameters are out of range.
bool derive(argon2_type type, std::uint32_t version, const Params& p, const std::string& pass,
            const std::vector<std::uint8_t>& salt, std::vector<std::uint8_t>& out) {
    argon2_context ctx{};
    ctx.out = out.data();
    ctx.outlen = static_cast<std::uint32_t>(out.size());
    ctx.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(pass.data()));
    ctx.pwdlen = static_cast<std::uint32_t>(pass.size());
    ctx.salt = const_cast<std::uint8_t*>(salt.data());
    ctx.saltlen = static_cast<std::uint32_t>(salt.size());
    ctx.t_cost = p.passes;
    ctx.m_cost = p.kib;
    ctx.lanes = ctx.threads = 1;
    ctx.version = version;
    ctx.allocate_cbk = lend;
    ctx.free_cbk = give_back;
    ctx.flags = ARGON2_DEFAULT_FLAGS;
    return argon2_ctx(&ctx, type) == ARGON2_OK;
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<std::vector<std::uint8_t>> unbase64(const std::string& text) {
    std::vector<std::uint8_t> out(text.size());
    std::size_t len = 0;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0)
        return std::nullopt;
    out.resize(len);
    return out;
}

/// A stored hash taken apart.
struct Stored {
    argon2_type type = Argon2_id;
    std::uint32_t version = ARGON2_VERSION_10;
    Params params{};
    std::vector<std::uint8_t> salt, hash;
};

std::optional<Stored> parse(const std::string& encoded) {
    Stored s;
    std::string rest;
    if (encoded.rfind("$argon2id$", 0) == 0) {
        s.type = Argon2_id;
        rest = encoded.substr(10);
    } else if (encoded.rfind("$argon2i$", 0) == 0) {
        s.type = Argon2_i;
        rest = encoded.substr(9);
    } else {
        return std::nullopt;
    }
    unsigned version = 0, kib = 0, passes = 0, lanes = 0;
    int used = 0;
    if (std::sscanf(rest.c_str(), "v=%u$%n", &version, &used) == 1 && used > 0) {
        s.version = version;
        rest = rest.substr(static_cast<std::size_t>(used));
    }
    used = 0;
    if (std::sscanf(rest.c_str(), "m=%u,t=%u,p=%u$%n", &kib, &passes, &lanes, &used) != 3 || used == 0 || lanes != 1)
        return std::nullopt;
    s.params = {passes, kib};
    rest = rest.substr(static_cast<std::size_t>(used));
    auto dollar = rest.find('$');
    if (dollar == std::string::npos) return std::nullopt;
    auto salt = unbase64(rest.substr(0, dollar)), hash = unbase64(rest.substr(dollar + 1));
    if (!salt || !hash || hash->size() < 16 || hash->size() > 64) return std::nullopt;
    s.salt = std::move(*salt);
    s.hash = std::move(*hash);
    return s;
}

}  // namespace

ReusedHashMemory::ReusedHashMemory() {
    t_kept.on = true;
}

ReusedHashMemory::~ReusedHashMemory() {
    std::free(t_kept.block);
    t_kept = {};
}

std::string hash_password(const std::string& pass, HashCost cost) {
    rt::crypto_ready();
    Params p = params(cost);
    std::vector<std::uint8_t> salt(kSaltBytes), out(kHashBytes);
    randombytes_buf(salt.data(), salt.size());
    if (!derive(Argon2_id, ARGON2_VERSION_13, p, pass, salt, out))
        throw std::runtime_error("out of memory while hashing");
    return "$argon2id$v=19$m=" + std::to_string(p.kib) + ",t=" + std::to_string(p.passes) + ",p=1$" + base64(salt) +
           "$" + base64(out);
}

bool verify_password(const std::string& hash, const std::string& pass) {
    rt::crypto_ready();
    auto stored = parse(hash);
    if (!stored) return false;
    std::vector<std::uint8_t> out(stored->hash.size());
    if (!derive(stored->type, stored->version, stored->params, pass, stored->salt, out)) return false;
    return sodium_memcmp(out.data(), stored->hash.data(), out.size()) == 0;
}

bool needs_rehash(const std::string& hash, HashCost cost) {
    auto stored = parse(hash);
    Params p = params(cost);
    return !stored || stored->type != Argon2_id || stored->version != ARGON2_VERSION_13 ||
           stored->params.passes != p.passes || stored->params.kib != p.kib || stored->salt.size() != kSaltBytes ||
           stored->hash.size() != kHashBytes;
}

}  // namespace web
