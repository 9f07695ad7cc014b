#include "host/ui/sdl/sdl_bell.h"

#include <dlfcn.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

// One ring: a sine tone that fades in and out over a few milliseconds (no clicks), then
// silence.
std::vector<int16_t> tone_samples() {
  const int tone = sdl_bell::rate_hz * sdl_bell::tone_ms / 1000;
  const int gap = sdl_bell::rate_hz * sdl_bell::gap_ms / 1000;
  const int fade = sdl_bell::rate_hz * 5 / 1000;
  std::vector<int16_t> s(static_cast<size_t>(tone + gap), 0);
  const double step = 2.0 * M_PI * sdl_bell::tone_hz / sdl_bell::rate_hz;
  for (int i = 0; i < tone; i++) {
    double envelope = 1.0;
    if (i < fade) envelope = static_cast<double>(i) / fade;
    if (tone - i < fade) envelope = static_cast<double>(tone - i) / fade;
    s[static_cast<size_t>(i)] = static_cast<int16_t>(9000.0 * envelope * std::sin(step * i));
  }
  return s;
}

// ALSA's library prints its own complaints on standard error ("ALSA lib ... cannot find card")
// when SDL probes a machine without a sound card. Silence is what no sound device gives, so
// its messages are turned off; SDL loads the library itself, and so is it looked up here
// only if it is there.
void alsa_quiet(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa_messages() {
  static bool done = false;
  if (done) return;
  done = true;
  void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (lib == nullptr) return;
  using handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using set_handler = int (*)(handler);
  auto set = reinterpret_cast<set_handler>(dlsym(lib, "snd_lib_error_set_handler"));
  if (set != nullptr) set(alsa_quiet);
  // The library stays loaded: SDL's own dlopen shares it, and with it the quiet handler.
}

}  // namespace

sdl_bell::~sdl_bell() { close(); }

void sdl_bell::close() {
  close_device();
  if (audio_init_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio_init_ = false;
}

bool sdl_bell::open_device() {
  if (device_ != 0) return true;
  if (unavailable_) return false;
  if (!audio_init_) {
    silence_alsa_messages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      unavailable_ = true;
      return false;
    }
    audio_init_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = rate_hz;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  SDL_AudioSpec got{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (device_ == 0) {
    unavailable_ = true;
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void sdl_bell::close_device() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

bool sdl_bell::ring(int64_t now_us) {
  rings_++;
  last_ring_us_ = now_us;
  if (!open_device()) return false;
  static const std::vector<int16_t> samples = tone_samples();
  return SDL_QueueAudio(device_, samples.data(),
                        static_cast<Uint32>(samples.size() * sizeof(int16_t))) == 0;
}

void sdl_bell::idle(int64_t now_us) {
  // Every tone is far shorter than the quiet time, so nothing is cut off.
  if (device_ == 0 || now_us - last_ring_us_ < close_after_us) return;
  close_device();
}

int64_t sdl_bell::next_deadline_us() const {
  if (device_ == 0) return INT64_MAX;
  return last_ring_us_ + close_after_us;
}

uint32_t sdl_bell::queued_bytes() const {
  return device_ == 0 ? 0 : SDL_GetQueuedAudioSize(device_);
}
