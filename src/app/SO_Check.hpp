#pragma once
// Automatic sign-in from the remembered record.

namespace SO_Check {
void Init();
}  // namespace SO_Check
