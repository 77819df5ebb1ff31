#pragma once
// A bare headless runtime over a fresh data folder, for tests of what runs on it (no app).

#include <gtest/gtest.h>

#include "runtime/runtime.hpp"
#include "support/temp_dir.hpp"

class RuntimeFixture : public ::testing::Test {
protected:
    static rt::RuntimeConfig configIn(const std::filesystem::path& dataDir) {
        rt::RuntimeConfig c;
        c.dataDir = dataDir;
        return c;
    }

    TempDir dir;  // made before the runtime, removed after it
    rt::Runtime runtime{configIn(dir.path())};
};
