/*
 * Builds a hook that writes each answer as a JSON line, flushed at once so a run cut short keeps
 * its earlier lines.
 */
#include "answer_record.hpp"

#include <fstream>
#include <memory>
#include <mutex>

#include "runtime/json_value.hpp"

decltype(web::WebConfig::answered) record_answers_to(const std::filesystem::path& file) {
    struct Out {
        std::mutex lock;
        std::ofstream file;
    };
    // Shared because the returned hook outlives this function, and its copies must use one file
    // and one lock.
    auto out = std::make_shared<Out>();
    out->file.open(file, std::ios::trunc);
    return [out](const std::string& call, const rt::Record& request, const rt::Value& answer) {
        nlohmann::json line{{"call", call}, {"answer", rt::to_json(answer)}};
        for (const char* kept : {"roundId", "round_moves"})
            if (request.has(kept)) line[kept] = rt::to_text(request.get(kept));
        std::lock_guard<std::mutex> g(out->lock);  // the host answers on several threads
        out->file << line.dump() << "\n" << std::flush;
    };
}
