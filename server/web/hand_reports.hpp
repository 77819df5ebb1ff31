#pragma once
// The room server's reports of settled hands: checked against the key the two share, then
// recorded. Gives the HTTP status to answer.

#include <string>

namespace web {

class GameServices;

/// 200 when recorded; 401 when the signature does not match (or no key is set); 400 for a
/// body that is not a report. Refused reports are logged.
int take_hand_report(GameServices& services, const std::string& key, const std::string& body,
                     const std::string& signature);

}  // namespace web
