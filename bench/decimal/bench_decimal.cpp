// The four decimal operations beside Intel's BID128 and BID64 and decNumber at 18 digits, on
// the same operands, rounding half away from zero in all four (the decimal package's half up
// on magnitudes), and beside the binary floor: products and quotients of the same
// significands already held as 64-bit integers, rounded to 18 digits the same way, with no
// packed digit read or written.
//
// Operand classes, each with its own values:
//   full    18 random digits, the first not 0; exponents 60 to 68
//   gap     the same, exponents 0 to 25 apart (addition and subtraction only)
//   short   1 to 7 significant digits, as typed: 3, 12.5, 0.075, 4096, 1234567
//   unnorm  1 to 8 leading zero digits, then random digits to the 18th
//   chain   each result the next left operand (latency rather than throughput); the right
//           operands full, chosen so that the chain stays near 1 in size for ever
//
// At the end, per class and operation: the time of ours, of BID64 and of the floor, and the
// ratio of ours to each (ours / theirs: below 1 means ours is faster). The figures are CPU
// time, which a busy machine's other work inflates less than the time on the clock; with
// --benchmark_repetitions=N each is the fastest of the N runs, and with
// --benchmark_enable_random_interleaving=true the runs of all the libraries are mixed, so
// that a busy spell of the machine does not fall on one of them alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "decimal/decimal.h"

extern "C" {
#include <bid_conf.h>
#include <bid_functions.h>
}
#define DECNUMDIGITS 18
#include <decContext.h>
#include <decNumber.h>

namespace {

// Pairs per operand set, a power of 2 (the loops wrap with a mask). The runs go round the
// set again and again, and a branch predictor learns the way each pair takes when the round
// is short: on this machine, with 1,024 or 4,096 pairs both ours and BID64 run up to twice
// as fast as with 16,384 or more, where the time stops falling with the size, and each
// library is timed on its branches as they fall on new operands. 32,768 pairs still keep the
// operands of ours (640 KB) and of BID64 (512 KB) in a core's 1 MB second-level cache, so
// that the memory is not what is timed. --pairs=N sets another size (N a power of 2).
size_t pair_count = 32768;
constexpr _IDEC_round bid_rounding = BID_ROUNDING_TIES_AWAY;

using u128 = unsigned __int128;
constexpr uint64_t ten16 = 10000000000000000, ten17 = 10 * ten16, ten18 = 10 * ten17;

// A significand and exponent in binary, for the floor: 10^17 <= m < 10^18, value
// 0.m x 10^(exponent - 64) read as the decimal package reads its digits.
struct binary_num {
  uint64_t m;
  int exponent;
  bool negative;
};

// One set of operand pairs in each form.
struct operand_set {
  std::vector<bcd_num> ours_l, ours_r;
  std::vector<BID_UINT128> q_l, q_r;
  std::vector<BID_UINT64> d_l, d_r;
  std::vector<decNumber> n_l, n_r;
  std::vector<binary_num> b_l, b_r;
};

decContext dn_context() {
  decContext c;
  decContextDefault(&c, DEC_INIT_BASE);
  c.digits = 18;
  c.round = DEC_ROUND_HALF_UP;
  c.traps = 0;
  return c;
}

int digit_at(const bcd_num& n, int place) {
  int byte = n.b[9 - (place - 1) / 2];
  return place % 2 == 1 ? byte >> 4 : byte & 15;
}

void put_digit(bcd_num& n, int place, int d) {
  uint8_t& byte = n.b[9 - (place - 1) / 2];
  byte = (uint8_t)(place % 2 == 1 ? (byte & 0x0F) | d << 4 : (byte & 0xF0) | d);
}

int below(std::mt19937_64& rng, int n) { return (int)(rng() % (uint64_t)n); }

// significant digits at places first to first + count - 1, the first and the last not 0,
// zeros elsewhere; a random sign.
bcd_num random_number(std::mt19937_64& rng, int exponent, int first, int count) {
  bcd_num n{};
  for (int place = first; place < first + count; ++place) {
    int d = below(rng, 10);
    if ((place == first || place == first + count - 1) && d == 0) d = 1 + below(rng, 9);
    put_digit(n, place, d);
  }
  n.b[0] = (uint8_t)((below(rng, 2) ? 0x80 : 0) | exponent);
  return n;
}

// "-123456789012345678E-17", "125E-1": the digits up to the last that is not 0 as an
// integer, and its power of ten. The other libraries so hold a typed 12.5 as 125 x 10^-1,
// as they would hold it when it came from the keys.
std::string text_of(const bcd_num& n) {
  int last = 18;
  while (last > 1 && digit_at(n, last) == 0) --last;
  std::string s = (n.b[0] & 0x80) ? "-" : "";
  for (int place = 1; place <= last; ++place) s += (char)('0' + digit_at(n, place));
  return s + "E" + std::to_string((n.b[0] & 0x7F) - 64 - last);
}

binary_num binary_of(const bcd_num& n) {
  binary_num b{0, n.b[0] & 0x7F, (n.b[0] & 0x80) != 0};
  for (int place = 1; place <= 18; ++place) b.m = b.m * 10 + (uint64_t)digit_at(n, place);
  while (b.m != 0 && b.m < ten17) {
    b.m *= 10;
    --b.exponent;
  }
  return b;
}

void add_pair(operand_set& s, const bcd_num& l, const bcd_num& r) {
  decContext c = dn_context();
  _IDEC_flags flags = 0;
  s.ours_l.push_back(l);
  s.ours_r.push_back(r);
  std::string tl = text_of(l), tr = text_of(r);
  s.q_l.push_back(bid128_from_string(tl.data(), bid_rounding, &flags));
  s.q_r.push_back(bid128_from_string(tr.data(), bid_rounding, &flags));
  s.d_l.push_back(bid64_from_string(tl.data(), bid_rounding, &flags));
  s.d_r.push_back(bid64_from_string(tr.data(), bid_rounding, &flags));
  decNumber nl, nr;
  decNumberFromString(&nl, tl.c_str(), &c);
  decNumberFromString(&nr, tr.c_str(), &c);
  s.n_l.push_back(nl);
  s.n_r.push_back(nr);
  s.b_l.push_back(binary_of(l));
  s.b_r.push_back(binary_of(r));
}

enum class op_kind { add, sub, mul, div };
const char* const op_names[] = {"add", "sub", "mul", "div"};
void (*const our_ops[])(bcd_num&, const bcd_num&, const bcd_num&) = {dec_add, dec_sub, dec_mul,
                                                                     dec_div};

enum class operand_class { full, gap, short_typed, unnormalised, chain };
const char* const class_names[] = {"full", "gap", "short", "unnorm", "chain"};

// One operand of a class other than chain.
bcd_num class_operand(std::mt19937_64& rng, operand_class k, int exponent) {
  switch (k) {
    case operand_class::short_typed:
      return random_number(rng, exponent, 1, 1 + below(rng, 7));
    case operand_class::unnormalised: {
      int zeros = 1 + below(rng, 8);
      return random_number(rng, exponent, 1 + zeros, 18 - zeros);
    }
    default:
      return random_number(rng, exponent, 1, 18);
  }
}

operand_set make_set(uint64_t seed, operand_class k) {
  std::mt19937_64 rng(seed);
  operand_set s;
  for (size_t i = 0; i < pair_count; ++i) {
    int el = 60 + below(rng, 9), er = 60 + below(rng, 9);
    if (k == operand_class::gap) {
      el = 52 + below(rng, 25);
      int gap = below(rng, 26);
      er = below(rng, 2) ? el + gap : el - gap;
    } else if (k == operand_class::short_typed) {
      // As typed: up to 7 places before the point, or a fraction such as 0.075.
      el = 62 + below(rng, 9);
      er = 62 + below(rng, 9);
    }
    add_pair(s, class_operand(rng, k, el), class_operand(rng, k, er));
  }
  return s;
}

// The right operands of a chain for op, and its start as the first left operand. Each
// operand pulls the running result back towards 1 (sums towards 0): a sign or a size is
// chosen from the result so far, worked out here with the decimal package. The last operand
// undoes what the others left, so that going round the operands again starts where the
// first round started and the chain cannot drift out of range however long it runs.
operand_set make_chain(uint64_t seed, op_kind op) {
  std::mt19937_64 rng(seed);
  auto f = our_ops[(int)op];
  bcd_num x0 = random_number(rng, 64 + below(rng, 2), 1, 18);
  x0.b[0] &= 0x7F;
  bcd_num x = x0;
  std::vector<bcd_num> right;
  for (size_t i = 0; i + 1 < pair_count; ++i) {
    bool large = (x.b[0] & 0x7F) >= 65, negative = (x.b[0] & 0x80) != 0;
    bcd_num r;
    if (op == op_kind::add || op == op_kind::sub) {
      r = random_number(rng, 60 + below(rng, 5), 1, 18);
      if (large) {  // away from 0: a sum takes the other sign, a difference the same
        r.b[0] = (uint8_t)((r.b[0] & 0x7F) | ((negative != (op == op_kind::add)) ? 0x80 : 0));
      }
    } else {  // a product shrinks by a factor below 1, a quotient by a divisor above 1
      bool shrink = large == (op == op_kind::mul);
      r = random_number(rng, shrink ? 64 : 65, 1, 18);
    }
    f(x, r, x);
    right.push_back(r);
  }
  bcd_num undo;
  switch (op) {
    case op_kind::add:
      dec_sub(undo, x, x0);
      break;
    case op_kind::sub:
      dec_sub(undo, x0, x);
      break;
    case op_kind::mul:
      dec_div(undo, x, x0);
      break;
    default:
      dec_div(undo, x0, x);
      break;
  }
  right.push_back(undo);
  operand_set s;
  for (const bcd_num& r : right) add_pair(s, x0, r);
  return s;
}

// ---- The floor: the same significands in binary -------------------------------------------

// 18 digits of first18 (below 10^19 after a round up), rounded: carries out of the top make
// 10^17 one exponent up.
binary_num binary_finish(uint64_t first18, bool round_up, int exponent, bool negative) {
  if (round_up && ++first18 == ten18) {
    first18 = ten17;
    ++exponent;
  }
  if (exponent < 1 || exponent > 127) return binary_num{0, 0, false};
  return binary_num{first18, exponent, negative};
}

binary_num binary_mul(const binary_num& l, const binary_num& r) {
  u128 product = (u128)l.m * r.m;
  constexpr uint64_t inverse = 1329227995784915872;  // 2^120 / 10^18, rounded down
  uint64_t high = (uint64_t)(((u128)(uint64_t)(product >> 56) * inverse) >> 64);
  uint64_t low = (uint64_t)product - high * ten18;
  while (low >= ten18) {
    ++high;
    low -= ten18;
  }
  int e = l.exponent + r.exponent - 64;
  bool negative = l.negative != r.negative;
  if (high >= ten17) return binary_finish(high, low >= 5 * ten17, e, negative);
  return binary_finish(high * 10 + low / ten17, low % ten17 >= 5 * ten16, e - 1, negative);
}

binary_num binary_div(const binary_num& l, const binary_num& r) {
  uint64_t scale = l.m >= r.m ? ten18 : 10 * ten18;
  uint64_t q = (uint64_t)((u128)l.m * scale / r.m);
  int e = l.exponent - r.exponent + 65;
  return binary_finish(q / 10, q % 10 >= 5, l.m >= r.m ? e : e - 1, l.negative != r.negative);
}

// ---- The runs ---------------------------------------------------------------------------------

void run_ours(benchmark::State& state, const operand_set& s, op_kind op, bool chain) {
  auto f = our_ops[(int)op];
  bcd_num result = s.ours_l[0];
  size_t i = 0, mask = pair_count - 1;
  for (auto _ : state) {
    if (chain) {
      f(result, s.ours_r[i], result);
    } else {
      f(result, s.ours_r[i], s.ours_l[i]);
    }
    benchmark::DoNotOptimize(result);
    i = (i + 1) & mask;
  }
}

BID_UINT128 bid128_op(op_kind op, BID_UINT128 x, BID_UINT128 y, _IDEC_flags* flags) {
  switch (op) {
    case op_kind::add:
      return bid128_add(x, y, bid_rounding, flags);
    case op_kind::sub:
      return bid128_sub(x, y, bid_rounding, flags);
    case op_kind::mul:
      return bid128_mul(x, y, bid_rounding, flags);
    default:
      return bid128_div(x, y, bid_rounding, flags);
  }
}

void run_bid128(benchmark::State& state, const operand_set& s, op_kind op, bool chain) {
  _IDEC_flags flags = 0;
  BID_UINT128 r = s.q_l[0];
  size_t i = 0, mask = pair_count - 1;
  for (auto _ : state) {
    r = bid128_op(op, chain ? r : s.q_l[i], s.q_r[i], &flags);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & mask;
  }
}

BID_UINT64 bid64_op(op_kind op, BID_UINT64 x, BID_UINT64 y, _IDEC_flags* flags) {
  switch (op) {
    case op_kind::add:
      return bid64_add(x, y, bid_rounding, flags);
    case op_kind::sub:
      return bid64_sub(x, y, bid_rounding, flags);
    case op_kind::mul:
      return bid64_mul(x, y, bid_rounding, flags);
    default:
      return bid64_div(x, y, bid_rounding, flags);
  }
}

void run_bid64(benchmark::State& state, const operand_set& s, op_kind op, bool chain) {
  _IDEC_flags flags = 0;
  BID_UINT64 r = s.d_l[0];
  size_t i = 0, mask = pair_count - 1;
  for (auto _ : state) {
    r = bid64_op(op, chain ? r : s.d_l[i], s.d_r[i], &flags);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & mask;
  }
}

void run_decnumber(benchmark::State& state, const operand_set& s, op_kind op, bool chain) {
  decContext c = dn_context();
  decNumber r = s.n_l[0];
  size_t i = 0, mask = pair_count - 1;
  for (auto _ : state) {
    const decNumber *x = chain ? &r : &s.n_l[i], *y = &s.n_r[i];
    switch (op) {
      case op_kind::add:
        decNumberAdd(&r, x, y, &c);
        break;
      case op_kind::sub:
        decNumberSubtract(&r, x, y, &c);
        break;
      case op_kind::mul:
        decNumberMultiply(&r, x, y, &c);
        break;
      default:
        decNumberDivide(&r, x, y, &c);
        break;
    }
    benchmark::DoNotOptimize(r);
    i = (i + 1) & mask;
  }
}

// Products and quotients only: sums and differences have no conversion to leave out.
void run_binary(benchmark::State& state, const operand_set& s, op_kind op, bool chain) {
  binary_num r = s.b_l[0];
  size_t i = 0, mask = pair_count - 1;
  for (auto _ : state) {
    const binary_num& x = chain ? r : s.b_l[i];
    r = op == op_kind::mul ? binary_mul(x, s.b_r[i]) : binary_div(x, s.b_r[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & mask;
  }
}

const char* const libraries[] = {"ours", "bid128", "bid64", "decnumber", "binary"};

// Passes every run to the console and keeps the fastest time per operation of each.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns_per_op;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        std::string name = run.run_name.str();
        double ns = run.GetAdjustedCPUTime();
        auto [at, fresh] = ns_per_op.emplace(name, ns);
        if (!fresh) at->second = std::min(at->second, ns);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  double find(const std::string& group, int library) const {
    auto at = ns_per_op.find(group + "/" + libraries[library]);
    return at == ns_per_op.end() ? 0 : at->second;
  }

  void print_ratios(const std::vector<std::string>& groups) const {
    std::printf("\nns per operation, and ours / theirs (below 1.00: ours is faster)\n");
    std::printf("%-12s %8s %8s %8s %8s %8s %9s %8s\n", "", "ours", "bid64", "binary", "/bid128",
                "/bid64", "/decnumber", "/binary");
    for (const std::string& g : groups) {
      double ours = find(g, 0);
      if (ours <= 0) continue;
      std::printf("%-12s %8.2f", g.c_str(), ours);
      for (int k : {2, 4}) {
        double t = find(g, k);
        t > 0 ? std::printf(" %8.2f", t) : std::printf(" %8s", "-");
      }
      for (int k : {1, 2, 3, 4}) {
        double t = find(g, k);
        t > 0 ? std::printf(" %*.2f", k == 3 ? 9 : 8, ours / t)
              : std::printf(" %*s", k == 3 ? 9 : 8, "-");
      }
      std::printf("\n");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--pairs=", 8) == 0) {
      pair_count = std::strtoull(argv[i] + 8, nullptr, 10);
      if (pair_count < 2 || (pair_count & (pair_count - 1)) != 0) {
        std::fprintf(stderr, "bench_decimal: --pairs needs a power of 2 from 2 up\n");
        return 2;
      }
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  }
  using runner = void (*)(benchmark::State&, const operand_set&, op_kind, bool);
  const runner runners[] = {run_ours, run_bid128, run_bid64, run_decnumber, run_binary};
  static std::vector<operand_set> sets;
  sets.reserve(16);
  std::vector<std::string> groups;
  for (operand_class k : {operand_class::full, operand_class::gap, operand_class::short_typed,
                          operand_class::unnormalised, operand_class::chain}) {
    bool chain = k == operand_class::chain;
    if (!chain) sets.push_back(make_set(0x5eed + (uint64_t)k, k));
    for (op_kind op : {op_kind::add, op_kind::sub, op_kind::mul, op_kind::div}) {
      bool additive = op == op_kind::add || op == op_kind::sub;
      if (k == operand_class::gap && !additive) continue;
      if (chain) sets.push_back(make_chain(0xc4a1 + (uint64_t)op, op));
      const operand_set* set = &sets.back();
      std::string group = std::string(class_names[(int)k]) + "/" + op_names[(int)op];
      groups.push_back(group);
      for (int lib = 0; lib < 5; ++lib) {
        if (lib == 4 && additive) continue;
        std::string name = group + "/" + libraries[lib];
        runner run = runners[lib];
        benchmark::RegisterBenchmark(name.c_str(),
                                     [=](benchmark::State& st) { run(st, *set, op, chain); });
      }
    }
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios(groups);
  benchmark::Shutdown();
  return 0;
}
