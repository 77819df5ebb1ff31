// The share pictures the app's posts link to are on the asset server, as real pictures.

#include <gtest/gtest.h>

#include "runtime/http_client.hpp"
#include "support/temp_dir.hpp"
#include "web_server.hpp"

namespace {

/// Width and height from a PNG's header, or 0 x 0 when the bytes are not a PNG.
std::pair<unsigned, unsigned> png_size(const rt::Bytes& b) {
    static const std::uint8_t sig[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 24 || !std::equal(sig, sig + 8, b.begin()) || std::string(b.begin() + 12, b.begin() + 16) != "IHDR")
        return {0, 0};
    auto be32 = [&](std::size_t at) { return unsigned(b[at]) << 24 | unsigned(b[at + 1]) << 16 | b[at + 2] << 8 | b[at + 3]; };
    return {be32(16), be32(20)};
}

TEST(SharePictures, EverySharedPictureIsServed) {
    TempDir dir;
    web::WebConfig c;
    c.dataDir = dir.path() / "server";
    c.assetsDir = ORVANTA_ASSETS_DIR;  // what the build put there
    c.hashCost = web::HashCost::Minimal;
    web::WebServer server(c);
    ASSERT_FALSE(server.start());
    rt::HttpClient http;
    for (const char* file : {"Levelup.png", "Solitire1CardWinner.png", "Solitire3CardWinner.png",
                             "Solitire1BonusGame.png", "Solitire3BonusGame.png", "AndarBaharWinner.png",
                             "AndarBahar_HattrickWinner.png", "FBBlackJackWinnericon.png"}) {
        rt::HttpResponse got;
        rt::HttpRequest req;
        req.url = server.baseUrl() + "/lumvex_assets/FB_SHARE/" + file;
        http.send(req, [&](const rt::HttpResponse& r) { got = r; });
        http.pump(true);
        EXPECT_EQ(got.status, 200) << file;
        EXPECT_EQ(got.contentType, "image/png") << file;
        EXPECT_EQ(png_size(got.body), (std::pair<unsigned, unsigned>{600, 315})) << file;
    }
}

}  // namespace
