// Points the log at a scratch file and reads back what was written.
#pragma once

#include <cstdio>
#include <string>

#include "runtime/log.h"

struct log_capture {
  FILE* file = std::tmpfile();
  log_capture() { set_log_file(file); }
  ~log_capture() {
    set_log_file(nullptr);
    std::fclose(file);
  }
  log_capture(const log_capture&) = delete;
  log_capture& operator=(const log_capture&) = delete;

  std::string text() {
    std::fflush(file);
    std::rewind(file);
    std::string all;
    char chunk[256];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) all.append(chunk, n);
    return all;
  }
};
