// The bell as a short tone through SDL's audio.
//
// The audio device is opened at the first ring and closed again once the tones have played
// and a few seconds have passed in quiet, so that an idle desktrio keeps no audio stream
// running. With no audio device at all the bell is silent: that is never a failure.
#pragma once

#include <SDL.h>

#include <cstdint>

class sdl_bell {
 public:
  static constexpr int rate_hz = 22050;
  static constexpr int tone_hz = 880;
  static constexpr int tone_ms = 120;
  static constexpr int gap_ms = 60;  // between two rings in a row, so that each is heard
  static constexpr int64_t close_after_us = 3000000;

  sdl_bell() = default;
  ~sdl_bell();
  sdl_bell(const sdl_bell&) = delete;
  sdl_bell& operator=(const sdl_bell&) = delete;

  // Queues one tone; false (and silence) when no device can be opened.
  bool ring(int64_t now_us);
  // Closes the device once it has been quiet for close_after_us.
  void idle(int64_t now_us);
  // When idle() next has something to do; INT64_MAX for nothing.
  int64_t next_deadline_us() const;

  // Closes the device and SDL's audio; a later ring opens them again.
  void close();

  bool open() const { return device_ != 0; }
  // Bytes of tone still waiting to be played.
  uint32_t queued_bytes() const;
  int rings() const { return rings_; }

 private:
  bool open_device();
  void close_device();

  SDL_AudioDeviceID device_ = 0;
  bool audio_init_ = false;
  bool unavailable_ = false;  // tried and failed: no more tries
  int64_t last_ring_us_ = 0;
  int rings_ = 0;
};
