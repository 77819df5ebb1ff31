#include "hash_budget.hpp"

namespace web {

HashBudget::Seat::~Seat() {
    if (budget_) budget_->giveBack(address_);
}

HashBudget::Seat HashBudget::take(const std::string& address) {
    std::lock_guard lock(mutex_);
    std::size_t& used = inUse_[address];
    if (used >= perAddress_) return {};
    ++used;
    return Seat(this, address);
}

void HashBudget::giveBack(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = inUse_.find(address);
    if (it != inUse_.end() && --it->second == 0) inUse_.erase(it);
}

}  // namespace web
