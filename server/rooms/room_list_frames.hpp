#pragma once
// The room list as clients receive it: room_update frames of a few hundred rooms each. Every
// login and every entry into the lobby sends the whole list, so it is kept encoded, and only
// the frames holding a room whose record changed since are encoded again.

#include <memory>
#include <vector>

#include "runtime/value.hpp"

namespace roomserver {

class Room;

class RoomListFrames {
public:
    /// Each login changes a count or two: small frames keep what is encoded again small (and
    /// a long list far under the frame cap).
    static constexpr std::size_t kRoomsPerFrame = 50;

    /// The record of `room` changed (its user count), or the room is new.
    void changed(const Room& room);
    /// The frames of `rooms`, which are in the order of their ids (the place a room has in the list).
    const std::vector<std::shared_ptr<const rt::Bytes>>& frames(const std::vector<std::unique_ptr<Room>>& rooms);

private:
    std::vector<std::shared_ptr<const rt::Bytes>> frames_;  // null: to be encoded again
};

}  // namespace roomserver
