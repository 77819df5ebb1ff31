#pragma once
// What the room server asks of the web host, signed with the key the two share: the stakes of
// its hands (before it plays them) and the hands it settled. Gives the HTTP answer.

#include <string>

namespace web {

class GameServices;

struct RoomsAnswer {
    int status = 200;
    std::string body;  ///< JSON
};

/// `path`: the stake path or the hand-report path of the room protocol. 200 with what became
/// of it; 401 when the signature does not match (or no key is set); 400 for a body that is not
/// a request; 422 when the host refuses to book it (it would be refused again).
RoomsAnswer take_rooms_request(GameServices& services, const std::string& key, const std::string& path,
                               const std::string& body, const std::string& signature);

}  // namespace web
