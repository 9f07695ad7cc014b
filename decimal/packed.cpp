// The table behind dec_mantissa_from, built when the package is compiled.
#include "decimal/packed.h"

namespace {

constexpr dec_packed4_table make_packed4() {
  dec_packed4_table t{};
  for (int n = 0; n < 10000; ++n) {
    t.v[n] = (uint16_t)((n / 1000) << 12 | (n / 100 % 10) << 8 | (n / 10 % 10) << 4 | n % 10);
  }
  return t;
}

}  // namespace

constinit const dec_packed4_table dec_packed4 = make_packed4();
