#include "room_list_frames.hpp"

#include "rooms/frame.hpp"
#include "rooms/protocol.hpp"
#include "world.hpp"

namespace roomserver {

void RoomListFrames::changed(const Room& room) {
    std::size_t frame = static_cast<std::size_t>(room.id) / kRoomsPerFrame;
    if (frame >= frames_.size()) frames_.resize(frame + 1);
    frames_[frame] = nullptr;
}

const std::vector<std::shared_ptr<const rt::Bytes>>& RoomListFrames::frames(
    const std::vector<std::unique_ptr<Room>>& rooms) {
    frames_.resize((rooms.size() + kRoomsPerFrame - 1) / kRoomsPerFrame);
    for (std::size_t f = 0; f < frames_.size(); ++f) {
        if (frames_[f]) continue;
        rt::List chunk;
        for (std::size_t j = f * kRoomsPerFrame; j < rooms.size() && j < (f + 1) * kRoomsPerFrame; ++j)
            chunk.push_back(room_record(*rooms[j], false));
        frames_[f] = std::make_shared<const rt::Bytes>(
            rooms::encode_frame({{"ev", rooms::proto::kRoomUpdate}, {"rooms", std::move(chunk)}}));
    }
    return frames_;
}

}  // namespace roomserver
