#include "runtime/storage.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StorageTest, RecordSurvivesARestartWithItsTypes) {
    TempDir dir;
    {
        rt::Storage s(dir.path());
        auto so = s.local("Orvanta", "/");
        ASSERT_TRUE(so);
        so->data.set("value", true).set("userName", "ann").set("coins", 1200).set("ratio", 0.5);
        ASSERT_TRUE(so->flush());
    }
    rt::Storage again(dir.path());
    auto so = again.local("Orvanta", "/");
    ASSERT_TRUE(so);
    EXPECT_EQ(so->data.get("value"), rt::Value(true));
    EXPECT_EQ(so->data.get("userName"), rt::Value("ann"));
    EXPECT_TRUE(so->data.get("coins").is_int());
    EXPECT_EQ(so->data.get("ratio"), rt::Value(0.5));
}

TEST(StorageTest, NamesThatCouldLeaveTheFolderAreRefused) {
    TempDir dir;
    rt::Storage s(dir.path());
    for (const char* bad : {"../x", "a/b", "..", "", "a b"}) EXPECT_FALSE(s.local(bad, "/")) << bad;
    EXPECT_FALSE(s.local("ok", "/../../etc"));
    EXPECT_TRUE(s.local("ok", "/games/solitaire"));
}

TEST(StorageTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryBehind) {
    TempDir dir;
    fs::path target = dir.path() / "rec.json";
    ASSERT_TRUE(rt::write_file_atomically(target, "old"));
    // A directory where the rename must land makes the last step fail.
    fs::path blocked = dir.path() / "blocked";
    fs::create_directories(blocked / "inner");
    EXPECT_FALSE(rt::write_file_atomically(blocked, "new"));
    EXPECT_TRUE(fs::is_directory(blocked));
    EXPECT_TRUE(rt::write_file_atomically(target, "new"));
    EXPECT_EQ(slurp(target), "new");
    int files = 0;
    for (auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);  // only rec.json: no temporary left
}

TEST(StorageTest, SecretsLiveApartAndOnlyTheUserCanReadThem) {
    TempDir dir;
    rt::Storage s(dir.path());
    ASSERT_TRUE(s.writeSecret("password", "hunter2"));
    EXPECT_EQ(s.readSecret("password"), std::optional<std::string>("hunter2"));
    EXPECT_EQ(s.readSecret("other"), std::nullopt);
    auto so = s.local("Orvanta", "/");
    ASSERT_TRUE(so);
    so->data.set("userName", "ann");
    so->flush();
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "protected" / "secrets.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(slurp(dir.path() / "local" / "Orvanta.json").find("hunter2"), std::string::npos);
}

TEST(StorageTest, AGarbledFileReadsAsAnEmptyRecord) {
    TempDir dir;
    rt::Storage s(dir.path());
    fs::create_directories(dir.path() / "local");
    std::ofstream(dir.path() / "local" / "Orvanta.json") << "{not json";
    auto so = s.local("Orvanta");
    ASSERT_TRUE(so);
    EXPECT_TRUE(so->data.empty());
}

}  // namespace
