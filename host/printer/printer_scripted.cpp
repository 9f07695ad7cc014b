// The scripted test printer.
#include "host/printer/printer_devices.h"

printer_scripted_device::printer_scripted_device(std::unique_ptr<printer_device> behind)
    : behind_(std::move(behind)), capture_(behind_ == nullptr) {}

void printer_scripted_device::set_state(printer_line line) {
  state_ = line;
  decide_ = nullptr;
  line_changed();
}

void printer_scripted_device::set_script(std::function<printer_line(uint64_t)> decide) {
  decide_ = std::move(decide);
  line_changed();
}

void printer_scripted_device::set_failing(bool failing) {
  failing_ = failing;
  line_changed();
}

printer_line printer_scripted_device::line(uint64_t next) {
  if (failing_) return printer_line::failed;
  if (behind_) {
    printer_line below = behind_->line(next);
    if (below != printer_line::ready) return below;
  }
  return decide_ ? decide_(next) : state_;
}

bool printer_scripted_device::line_steady() const {
  if (failing_) return true;
  return !decide_ && (!behind_ || behind_->line_steady());
}

printer_write_result printer_scripted_device::write(const uint8_t* data, size_t size) {
  if (failing_) return {0, true};
  if (holding_) return {0, false};
  printer_write_result r{size, false};
  if (behind_) r = behind_->write(data, size);
  taken_ += r.taken;
  if (capture_) bytes_.insert(bytes_.end(), data, data + r.taken);
  return r;
}

bool printer_scripted_device::write_in_signal(const uint8_t* data, size_t size) {
  // Only what goes on to a real device can be saved from a signal handler.
  if (!behind_ || !behind_->write_in_signal(data, size)) return false;
  taken_ += size;
  return true;
}

// In front of a device the scripted printer only sets the line; what it takes is the
// device's, and so are the words for where it goes (a person's messages name the device).
std::string printer_scripted_device::describe() const {
  return behind_ ? behind_->describe() : "the scripted test printer (kept in memory)";
}

bool printer_scripted_device::wait_writable(int timeout_ms) {
  return !holding_ && !failing_ && behind_ && behind_->wait_writable(timeout_ms);
}

void printer_scripted_device::poll(int64_t now_us) {
  if (behind_) behind_->poll(now_us);
}

int64_t printer_scripted_device::next_poll_us() const {
  return behind_ ? behind_->next_poll_us() : printer_device::next_poll_us();
}

size_t printer_scripted_device::finish(int timeout_ms) {
  return behind_ ? behind_->finish(timeout_ms) : 0;
}

void printer_scripted_device::finish_in_signal() {
  if (behind_) behind_->finish_in_signal();
}

// It hands every byte it takes on at once, so the counts are the same.
// The bytes handed to devices that were behind this one earlier are settled: each was
// finished when it was replaced.
uint64_t printer_scripted_device::settled(uint64_t handed) const {
  if (!behind_ || handed < handed_before_) return handed;
  return handed_before_ + behind_->settled(handed - handed_before_);
}

std::string printer_scripted_device::line_reason() const {
  return behind_ ? behind_->line_reason() : std::string();
}

std::string printer_scripted_device::last_error() const {
  return behind_ ? behind_->last_error() : std::string();
}

std::string printer_scripted_device::label() const {
  return behind_ ? behind_->label() : "the test printer";
}

uint64_t printer_scripted_device::undelivered() const {
  return behind_ ? behind_->undelivered() : 0;
}

std::unique_ptr<printer_device> printer_scripted_device::replace_behind(
    std::unique_ptr<printer_device> next) {
  std::swap(behind_, next);
  handed_before_ = taken_;
  line_changed();
  return next;
}
