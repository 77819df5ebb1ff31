#pragma once
// A fresh folder for one test, removed afterwards.

#include <filesystem>

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
