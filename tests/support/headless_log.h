#pragma once

// Reading the in-memory desktop's call log in the presenters' tests.

#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

inline std::vector<std::string> log_lines() {
  std::vector<std::string> lines;
  std::istringstream text(headless_log());
  for (std::string line; std::getline(text, line);)
    lines.push_back(line);
  return lines;
}

// How many logged calls start with prefix.
inline int count_logged(const std::string &prefix) {
  int count = 0;
  for (const std::string &line : log_lines())
    count += line.rfind(prefix, 0) == 0;
  return count;
}

// The lines of log up to and including the first that starts with last_call.
inline std::vector<std::string> log_through(const std::vector<std::string> &log,
                                            const std::string &last_call) {
  std::vector<std::string> prefix;
  for (const std::string &line : log) {
    prefix.push_back(line);
    if (line.rfind(last_call, 0) == 0) break;
  }
  return prefix;
}
