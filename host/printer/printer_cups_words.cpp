// The CUPS device's words, behind their mutex.
#include "host/printer/printer_cups_words.h"

#include <utility>

// Replaces all three under one lock, so no reader meets a half-moved string; the last error stays
// as it was.
void printer_cups_words::set(std::string described, std::string reason, std::string label) {
  std::lock_guard<std::mutex> hold(mutex_);
  described_ = std::move(described);
  reason_ = std::move(reason);
  label_ = std::move(label);
}

std::string printer_cups_words::label() const {
  std::lock_guard<std::mutex> hold(mutex_);
  // The copy is made before the lock goes, so a later set() cannot change what the caller holds.
  return label_;
}

void printer_cups_words::set_error(std::string error) {
  std::lock_guard<std::mutex> hold(mutex_);
  error_ = std::move(error);
}

std::string printer_cups_words::described() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return described_;
}

std::string printer_cups_words::reason() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return reason_;
}

// Takes the mutex itself, which is not recursive, so it must not be called with the mutex held.
std::string printer_cups_words::error() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return error_;
}
