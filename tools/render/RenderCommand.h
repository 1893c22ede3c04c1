#pragma once

#include <cstdio>

namespace tidewell {

struct RenderOptions;

// Carries out a parsed command line: loads the bundle, lists parameters, loads state, applies
// parameters, renders, saves state. Results go to out, messages and the progress bar to err.
// Returns the process exit status: 0 on success, 1 on any failure (after a message).
int RunRenderCommand(const RenderOptions& options, std::FILE* out, std::FILE* err);

} // namespace tidewell
