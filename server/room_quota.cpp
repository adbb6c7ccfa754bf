/*
 * Counts creates still unanswered as if their rooms were open, so that several asked for at once
 * cannot pass a cap together. A reserve that gives none needs one settle for the same address,
 * which turns the pending count into a room or drops it.
 */
#include "server/room_quota.h"

namespace tessarin::server {

RoomQuota::Refusal RoomQuota::reserve(const std::string& address, Millis now, std::size_t rooms,
                                      const std::function<bool(RoomId)>& held) {
    if (limits_.max_rooms > 0 &&
        rooms + static_cast<std::size_t>(pending_) >= static_cast<std::size_t>(limits_.max_rooms)) {
        return Refusal::full;
    }
    Address& a = addresses_[address];
    std::erase_if(a.rooms, [&](RoomId id) { return !held(id); });
    if (limits_.per_address > 0 && a.rooms.size() + static_cast<std::size_t>(a.pending) >=
                                       static_cast<std::size_t>(limits_.per_address)) {
        return Refusal::address;
    }
    // Asked last because it spends a token: a create refused by a cap costs no rate.
    if (!rate_.take(address, now)) {
        return Refusal::rate;
    }
    ++a.pending;
    ++pending_;
    return Refusal::none;
}

void RoomQuota::settle(const std::string& address, RoomId id) {
    Address& a = addresses_[address];
    if (a.pending > 0) {
        --a.pending;
        --pending_;
    }
    if (id != 0) {
        a.rooms.insert(id);
    }
}

void RoomQuota::prune(const std::function<bool(RoomId)>& held, Millis now) {
    for (auto it = addresses_.begin(); it != addresses_.end();) {
        std::erase_if(it->second.rooms, [&](RoomId id) { return !held(id); });
        // An address with a create pending stays, since settle lowers the total only through that
        // entry's own count.
        it = it->second.rooms.empty() && it->second.pending == 0 ? addresses_.erase(it)
                                                                 : std::next(it);
    }
    rate_.forget_full(now);
}

} // namespace tessarin::server
