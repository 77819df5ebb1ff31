#pragma once
// How many password hashes one client address may have running or waiting at once. Sign-ins
// and registrations share it, so that one address cannot fill the hash pool's queue and leave
// everyone else answered "Busy".

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace web {

class HashBudget {
public:
    explicit HashBudget(std::size_t perAddress) : perAddress_(perAddress) {}

    /// A place taken in an address's budget, given back when it goes. Empty when the budget
    /// was spent.
    class Seat {
    public:
        Seat() = default;
        Seat(Seat&& o) noexcept : budget_(o.budget_), address_(std::move(o.address_)) { o.budget_ = nullptr; }
        Seat& operator=(Seat&&) = delete;
        ~Seat();
        explicit operator bool() const { return budget_ != nullptr; }

    private:
        friend class HashBudget;
        Seat(HashBudget* b, std::string a) : budget_(b), address_(std::move(a)) {}
        HashBudget* budget_ = nullptr;
        std::string address_;
    };

    Seat take(const std::string& address);
    std::size_t perAddress() const { return perAddress_; }

private:
    void giveBack(const std::string& address);
    std::size_t perAddress_;
    std::mutex mutex_;
    std::map<std::string, std::size_t> inUse_;
};

}  // namespace web
