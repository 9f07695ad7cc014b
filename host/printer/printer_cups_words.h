// Owns the CUPS device's words for the start-up line and messages: how printer 0 is
// described, why its line is what it is, its short label and the last error. The thread sets
// them and ordinary code reads them, never a signal handler, so they sit behind a mutex.
#pragma once

#include <mutex>
#include <string>

class printer_cups_words {
 public:
  void set(std::string described, std::string reason, std::string label);
  void set_error(std::string error);
  std::string described() const;
  std::string reason() const;
  std::string label() const;
  std::string error() const;

 private:
  mutable std::mutex mutex_;
  std::string described_, reason_, label_, error_;
};
