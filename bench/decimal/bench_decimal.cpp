// The four decimal operations beside Intel's BID128 and BID64 and decNumber at 18 digits,
// on the same random operands, rounding half away from zero in all four (the decimal
// package's half up on magnitudes). At the end, the ratio of each of ours to each of theirs
// (ours / theirs in time per operation: below 1 means ours is faster).
#include <benchmark/benchmark.h>

#include <cstdio>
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

constexpr size_t pair_count = 1024;  // a power of 2: the loops wrap with a mask
constexpr _IDEC_round bid_rounding = BID_ROUNDING_TIES_AWAY;

// One set of operand pairs in each of the four forms.
struct operand_set {
  std::vector<bcd_num> ours_l, ours_r;
  std::vector<BID_UINT128> q_l, q_r;
  std::vector<BID_UINT64> d_l, d_r;
  std::vector<decNumber> n_l, n_r;
};

decContext dn_context() {
  decContext c;
  decContextDefault(&c, DEC_INIT_BASE);
  c.digits = 18;
  c.round = DEC_ROUND_HALF_UP;
  c.traps = 0;
  return c;
}

// A normalised number: 18 random digits, the first not 0, a random sign.
bcd_num random_number(std::mt19937_64& rng, int exponent) {
  bcd_num n{};
  for (int j = 1; j <= 9; ++j) {
    int hi = (int)(rng() % 10), lo = (int)(rng() % 10);
    if (j == 9 && hi == 0) hi = 1 + (int)(rng() % 9);
    n.b[j] = (uint8_t)(hi << 4 | lo);
  }
  n.b[0] = (uint8_t)((rng() % 2 ? 0x80 : 0) | exponent);
  return n;
}

// "-123456789012345678E-17": the 18 digits as an integer and its power of ten.
std::string text_of(const bcd_num& n) {
  std::string s = (n.b[0] & 0x80) ? "-" : "";
  for (int j = 9; j >= 1; --j) {
    s += (char)('0' + (n.b[j] >> 4));
    s += (char)('0' + (n.b[j] & 15));
  }
  return s + "E" + std::to_string((n.b[0] & 0x7F) - 64 - 18);
}

// exponent_gap < 0: both exponents drawn from 60 to 68. Otherwise the right operand's
// exponent lies 0 to exponent_gap below or above the left's.
operand_set make_set(uint64_t seed, int exponent_gap) {
  std::mt19937_64 rng(seed);
  operand_set s;
  decContext c = dn_context();
  _IDEC_flags flags = 0;
  for (size_t i = 0; i < pair_count; ++i) {
    int el = 60 + (int)(rng() % 9), er = 60 + (int)(rng() % 9);
    if (exponent_gap >= 0) {
      el = 52 + (int)(rng() % 25);
      int gap = (int)(rng() % (uint64_t)(exponent_gap + 1));
      er = rng() % 2 ? el + gap : el - gap;
    }
    bcd_num l = random_number(rng, el), r = random_number(rng, er);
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
  }
  return s;
}

enum class op_kind { add, sub, mul, div };

void run_ours(benchmark::State& state, const operand_set& s, op_kind op) {
  void (*f)(bcd_num&, const bcd_num&, const bcd_num&) = op == op_kind::add   ? dec_add
                                                        : op == op_kind::sub ? dec_sub
                                                        : op == op_kind::mul ? dec_mul
                                                                             : dec_div;
  bcd_num result{};
  size_t i = 0;
  for (auto _ : state) {
    f(result, s.ours_r[i], s.ours_l[i]);
    benchmark::DoNotOptimize(result);
    i = (i + 1) & (pair_count - 1);
  }
}

void run_bid128(benchmark::State& state, const operand_set& s, op_kind op) {
  _IDEC_flags flags = 0;
  size_t i = 0;
  for (auto _ : state) {
    BID_UINT128 x = s.q_l[i], y = s.q_r[i], r;
    switch (op) {
      case op_kind::add:
        r = bid128_add(x, y, bid_rounding, &flags);
        break;
      case op_kind::sub:
        r = bid128_sub(x, y, bid_rounding, &flags);
        break;
      case op_kind::mul:
        r = bid128_mul(x, y, bid_rounding, &flags);
        break;
      default:
        r = bid128_div(x, y, bid_rounding, &flags);
        break;
    }
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (pair_count - 1);
  }
}

void run_bid64(benchmark::State& state, const operand_set& s, op_kind op) {
  _IDEC_flags flags = 0;
  size_t i = 0;
  for (auto _ : state) {
    BID_UINT64 x = s.d_l[i], y = s.d_r[i], r;
    switch (op) {
      case op_kind::add:
        r = bid64_add(x, y, bid_rounding, &flags);
        break;
      case op_kind::sub:
        r = bid64_sub(x, y, bid_rounding, &flags);
        break;
      case op_kind::mul:
        r = bid64_mul(x, y, bid_rounding, &flags);
        break;
      default:
        r = bid64_div(x, y, bid_rounding, &flags);
        break;
    }
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (pair_count - 1);
  }
}

void run_decnumber(benchmark::State& state, const operand_set& s, op_kind op) {
  decContext c = dn_context();
  decNumber r;
  size_t i = 0;
  for (auto _ : state) {
    const decNumber *x = &s.n_l[i], *y = &s.n_r[i];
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
    i = (i + 1) & (pair_count - 1);
  }
}

const char* const libraries[] = {"ours", "bid128", "bid64", "decnumber"};

// Passes every run to the console and keeps its time per operation for the summary.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns_per_op;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        ns_per_op[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void print_ratios(const std::vector<std::string>& groups) const {
    std::printf("\nours / theirs, time per operation (below 1.00: ours is faster)\n");
    std::printf("%-12s %9s %9s %9s %9s\n", "", "ours ns", "bid128", "bid64", "decnumber");
    for (const std::string& g : groups) {
      auto ours = ns_per_op.find(g + "/ours");
      if (ours == ns_per_op.end()) continue;
      std::printf("%-12s %9.2f", g.c_str(), ours->second);
      for (int k = 1; k < 4; ++k) {
        auto theirs = ns_per_op.find(g + "/" + libraries[k]);
        if (theirs == ns_per_op.end() || theirs->second <= 0) {
          std::printf(" %9s", "-");
        } else {
          std::printf(" %9.2f", ours->second / theirs->second);
        }
      }
      std::printf("\n");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  static const operand_set close_set = make_set(0x5eed, -1);
  static const operand_set spread_set = make_set(0x5eee, 25);
  struct group {
    const char* name;
    const operand_set* set;
    op_kind op;
  };
  const group groups[] = {
      {"add", &close_set, op_kind::add},          {"sub", &close_set, op_kind::sub},
      {"mul", &close_set, op_kind::mul},          {"div", &close_set, op_kind::div},
      {"add_gap0-25", &spread_set, op_kind::add}, {"sub_gap0-25", &spread_set, op_kind::sub},
  };
  using runner = void (*)(benchmark::State&, const operand_set&, op_kind);
  const runner runners[] = {run_ours, run_bid128, run_bid64, run_decnumber};
  std::vector<std::string> names;
  for (const group& g : groups) {
    names.push_back(g.name);
    for (int k = 0; k < 4; ++k) {
      std::string name = std::string(g.name) + "/" + libraries[k];
      const operand_set* set = g.set;
      op_kind op = g.op;
      runner run = runners[k];
      benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) { run(st, *set, op); });
    }
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios(names);
  benchmark::Shutdown();
  return 0;
}
