// Fills a web host's storage with players through its own services, before a script plays
// against it: each registers, and most then collect the daily bonus on a run of days, so the
// totals differ the way real ones do.
//
//     seed_players DATA_DIR COUNT

#include <cstdlib>
#include <iostream>
#include <string>

#include "db.hpp"
#include "services.hpp"
#include "web_server.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: seed_players DATA_DIR COUNT\n";
        return 2;
    }
    const int count = std::atoi(argv[2]);
    web::WebConfig config;
    config.dataDir = argv[1];
    auto db = web::open_storage(config);
    // Days well before any script's own clock, so nothing here is due or collected "today".
    std::int64_t clock = 1735689600;  // a midnight, UTC
    web::ServiceOptions options;
    options.hashCost = web::HashCost::Minimal;
    options.now = [&clock] { return clock; };
    web::GameServices services(*db, options);
    const char* names[] = {"mira", "tomas", "keiko", "oren", "lucia", "bram", "sana", "dev", "ines", "piet"};
    for (int i = 0; i < count; ++i) {
        std::string name = std::string(names[i % 10]) + std::to_string(10 + i);
        web::Caller caller;
        rt::Record joined = services.call("palvena/palvena_registration", "user_registration",
                                          rt::Record{{"userName", name},
                                                     {"pass", "5f4dcc3b5aa765d61d8327deb882cf99"},
                                                     {"type", "email"}},
                                          caller);
        if (rt::to_text(joined.get("message")) != "Successfully inserted") {
            std::cerr << "cannot register " << name << ": " << rt::to_text(joined.get("message")) << "\n";
            return 1;
        }
        clock = 1735689600;
        for (int day = 1; day <= i % 8; ++day, clock += 86400)
            services.call("palvena/palvena_collectBonus", "collectBonus",
                          rt::Record{{"userName", name}, {"day", (day - 1) % 7 + 1}}, caller);
    }
    return 0;
}
