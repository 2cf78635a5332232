// Byte-bounded cache of column head-and-middle tables, shared between column calls that repeat
// (rho, X, P) under one parameter signature. Evicts in insertion order (FIFO, not LRU).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kv899.hpp"

namespace ni_core {

namespace ColumnCacheImpl {

// Raw bit patterns of rho, X and P: +0 and -0 differ, a NaN matches only its own pattern.
struct Key {
  std::uint64_t rho, X, P;
  bool operator==(const Key&) const = default;
};

Key make_key(double rho, double X, double P);

struct KeyHash {
  std::size_t operator()(const Key& key) const noexcept;
};

}  // namespace ColumnCacheImpl

class ColumnCache {
 public:
  explicit ColumnCache(std::uint64_t max_bytes);
  ~ColumnCache();
  ColumnCache(const ColumnCache&) = delete;
  ColumnCache& operator=(const ColumnCache&) = delete;

  // Bytes charged per node: 4 exponent values and 2 x 6 factor parts.
  static constexpr std::uint64_t kBytesPerNode = 128;

  // In one locked step: flushes the cache when its signature differs from `signature` (then
  // stores it), and looks up every key; found[i] is the shared table or null. Doing both under
  // one lock keeps a concurrent call with another signature from refilling the cache in between.
  void sync_and_lookup(const std::vector<double>& signature,
                       const std::vector<ColumnCacheImpl::Key>& keys,
                       std::vector<kv899::HeadMidRef>& found);

  // Inserts a table built under `signature`; dropped when the cache has meanwhile moved to
  // another signature, when the key is present, or when the table alone exceeds the budget.
  void insert(const std::vector<double>& signature, const ColumnCacheImpl::Key& key,
              kv899::HeadMidRef table);

  std::uint64_t hits() const;
  std::uint64_t misses() const;
  std::uint64_t evictions() const;
  std::uint64_t entries() const;
  std::uint64_t bytes() const;
  std::uint64_t max_bytes() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ni_core
