// The six-column driver: checks, unit and big columns, cancellation and the cache's part.
#include "six_columns.hpp"

#include <algorithm>
#include <atomic>
#include <vector>

#include "kv899.hpp"

namespace ni_core {

namespace {

using cplx = std::complex<double>;

// The call's aborted mark and the caller's cancel flag. The caller may set its flag from any
// thread while we run: relaxed atomic loads see it soon enough. Once seen, the mark stays set and
// every thread stops taking up new columns or members.
class Stop {
 public:
  explicit Stop(std::uintptr_t cancel_flag)
      : flag_(reinterpret_cast<const std::int32_t*>(cancel_flag)) {}
  bool now() {
    if (aborted_.load(std::memory_order_relaxed)) return true;
    if (flag_ == nullptr || __atomic_load_n(flag_, __ATOMIC_RELAXED) == 0) return false;
    aborted_.store(true, std::memory_order_relaxed);
    return true;
  }

 private:
  const std::int32_t* flag_;
  std::atomic<bool> aborted_{false};
};

struct Column : ColumnSpan {
  kv899::LambdaRange range;  // X and P, the cache key with rho
};

// The call's constants and per-column state, shared read-only by the threads (apart from each
// column's fresh-table slot, written only by the thread that builds that column).
struct Call : ColumnArgs {
  bool use_cache;
  std::vector<kv899::HeadMidRef> found;  // per column index: the cached table, or null
  std::vector<kv899::HeadMidRef> fresh;  // per column index: a table built by this call

  std::uint64_t build(const Column& c, kv899::Scratch& scratch) {
    return kv899::column_build(rho[c.index], k_p, cplx(k_p, 0.0), k_m, c.dz, lam_mult, p, detour,
                               gx, gw, ng, use_cache, c.range.X, c.range.P, found[c.index].get(),
                               use_cache ? &fresh[c.index] : nullptr, scratch);
  }
  void member(const kv899::Scratch& scratch, std::uint64_t N, std::size_t j) const {
    kv899::member_sum<6>(scratch, N, z[j], zp[j], out + 6 * j);
  }

  // Flush on another signature and every lookup in one locked step, so that a concurrent call
  // with another signature cannot refill the cache in between.
  void look_up(ColumnCache& cache, const std::vector<double>& sig,
               const std::vector<Column>& columns) {
    std::vector<ColumnCacheImpl::Key> keys;
    for (const Column& c : columns) keys.push_back(key(c));
    std::vector<kv899::HeadMidRef> tables;
    cache.sync_and_lookup(sig, keys, tables);
    for (std::size_t i = 0; i < columns.size(); ++i) found[columns[i].index] = tables[i];
  }

  // Small columns, each whole on one thread, with one warm Scratch per thread.
  void run_units(const std::vector<Column>& units, int T, Stop& stop) {
    RegionFailure failure;
    const auto count = static_cast<std::ptrdiff_t>(units.size());
#pragma omp parallel num_threads(T)
    {
      kv899::Scratch scratch;
#pragma omp for schedule(nonmonotonic : dynamic, 1)
      for (std::ptrdiff_t i = 0; i < count; ++i) {
        if (stop.now()) continue;
        try {
          const Column& c = units[i];
          const std::uint64_t N = build(c, scratch);
          for (std::size_t j = c.begin; j < c.end; ++j) member(scratch, N, j);
        } catch (...) {
          failure.capture();  // out of memory, above all
        }
      }
    }
    failure.rethrow_if_any();
  }

  // A column bigger than one thread's share: built once here, its members shared by all.
  void run_big(const Column& c, int T, Stop& stop) {
    kv899::Scratch scratch;
    const std::uint64_t N = build(c, scratch);
    const auto begin = static_cast<std::ptrdiff_t>(c.begin);
    const auto end = static_cast<std::ptrdiff_t>(c.end);
#pragma omp parallel for num_threads(T) schedule(nonmonotonic : dynamic, 32)
    for (std::ptrdiff_t j = begin; j < end; ++j) {
      if (stop.now()) continue;
      std::fill_n(out + 6 * j, 6, cplx(0.0, 0.0));
      member(scratch, N, static_cast<std::size_t>(j));
    }
  }

  // Each insertion checks the signature again: a table built under this call's signature must
  // not land in a cache that another call has meanwhile moved to its own.
  void insert_fresh(ColumnCache& cache, const std::vector<double>& sig,
                    const std::vector<Column>& columns) {
    for (const Column& c : columns) {
      if (fresh[c.index]) cache.insert(sig, key(c), std::move(fresh[c.index]));
    }
  }

  ColumnCacheImpl::Key key(const Column& c) const {
    return ColumnCacheImpl::make_key(rho[c.index], c.range.X, c.range.P);
  }
};

std::vector<Column> non_empty_columns(const std::int64_t* offsets, std::size_t C, const double* z,
                                      const double* zp, double k_p, cplx k_m, double lam_mult) {
  std::vector<Column> columns;
  for (const ColumnSpan& span : column_spans(offsets, C, z, zp)) {
    columns.push_back({span, kv899::range_rule(k_p, k_m, span.dz, lam_mult)});
  }
  return columns;
}

// The parameters a cached table depends on besides its key; lam_mult is not among them
// because P is in the key.
std::vector<double> signature(double k_p, cplx k_m, int p, double detour, const double* gx,
                              const double* gw, std::size_t ng) {
  std::vector<double> s{
      k_p, k_m.real(), k_m.imag(), static_cast<double>(p), detour, static_cast<double>(ng)};
  s.insert(s.end(), gx, gx + ng);
  s.insert(s.end(), gw, gw + ng);
  return s;
}

}  // namespace

void six_columns(double k_p, cplx k_m, const double* rho, const std::int64_t* offsets,
                 std::size_t C, const double* z, const double* zp, std::size_t n, double lam_mult,
                 int p, double detour, int n_threads, const double* gx, const double* gw,
                 std::size_t ng, std::uintptr_t cancel_flag, ColumnCache* cache, cplx* out,
                 bool lanes) {
  (void)lanes;  // kept for the solver's capability test; the result never depends on it
  check_column_offsets(offsets, C, n);
  check_argument(ng >= 1, "bad Gauss rule");
  check_argument(static_cast<unsigned>(p) <= 20, "column p out of range");
  check_lambda_end(k_p, k_m, lam_mult);
  check_column_members(rho, offsets, C, z, zp);

  const int T = thread_count(n_threads);
  const std::vector<Column> columns = non_empty_columns(offsets, C, z, zp, k_p, k_m, lam_mult);
  std::vector<Column> units, bigs;
  split_columns(columns, n, T, units, bigs);

  Call call{{k_p, k_m, rho, z, zp, lam_mult, p, detour, gx, gw, ng, out},
            cache != nullptr,
            std::vector<kv899::HeadMidRef>(C),
            std::vector<kv899::HeadMidRef>(C)};
  const std::vector<double> sig = signature(k_p, k_m, p, detour, gx, gw, ng);
  if (cache != nullptr) call.look_up(*cache, sig, columns);

  Stop stop(cancel_flag);
  call.run_units(units, T, stop);
  for (const Column& c : bigs) {
    if (stop.now()) throw Aborted();
    call.run_big(c, T, stop);
  }
  if (stop.now()) throw Aborted();
  if (cache != nullptr) call.insert_fresh(*cache, sig, columns);
}

}  // namespace ni_core
