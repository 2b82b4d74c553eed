// XLATE's command-line form, for scripts and pipes: the operation named by
// options, "-" or a missing name for standard input and output, messages on
// standard error only, no banner, menu or question.
#pragma once

#include <string_view>

namespace xlate {

// Whether a first argument switches XLATE to this form.
bool starts_command_line_form(std::string_view first_argument);

// Runs the whole command line; returns the exit code.
int run_command_line_form(int argc, char** argv);

}  // namespace xlate
