// A display for the tests that open a window: the one in DISPLAY, or a private Xvfb started
// once for the test process and stopped when it exits.
#pragma once
#include <string>

namespace testing_support {

// True when a display can be used (DISPLAY is then set); otherwise *why says what is missing.
bool ensure_display(std::string* why);

// Runs a command line through the shell; returns its exit status and fills *output with what
// it wrote to stdout and stderr.
int run_command(const std::string& command, std::string* output);

}  // namespace testing_support
