// The column cache: one parameter signature, a hash map of shared immutable tables, a FIFO of
// keys for eviction, and counters, all behind one mutex that no parallel region ever holds.
#include "column_cache.hpp"

#include <bit>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace ni_core {

namespace ColumnCacheImpl {

Key make_key(double rho, double X, double P) {
  return Key{std::bit_cast<std::uint64_t>(rho), std::bit_cast<std::uint64_t>(X),
             std::bit_cast<std::uint64_t>(P)};
}

std::size_t KeyHash::operator()(const Key& key) const noexcept {
  constexpr std::uint64_t C = 0x9e3779b97f4a7c15ULL;
  std::uint64_t h = key.rho * C;
  h ^= key.X + C + (h << 6) + (h >> 2);
  h ^= key.P + C + (h << 6) + (h >> 2);
  return static_cast<std::size_t>(h);
}

}  // namespace ColumnCacheImpl

using ColumnCacheImpl::Key;

struct ColumnCache::Impl {
  std::uint64_t max_bytes = 0;
  std::uint64_t bytes = 0;
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
  std::uint64_t evictions = 0;
  std::vector<double> signature;
  std::unordered_map<Key, kv899::HeadMidRef, ColumnCacheImpl::KeyHash> map;
  std::deque<Key> fifo;
  mutable std::mutex lock;

  // Same length and same bytes: a NaN in the Gauss rule still matches itself.
  bool same_signature(const std::vector<double>& other) const {
    return signature.size() == other.size() &&
           (signature.empty() ||
            std::memcmp(signature.data(), other.data(), signature.size() * sizeof(double)) == 0);
  }
};

namespace {

std::uint64_t charged_size(const kv899::HeadMid& table) {
  return table.n_nodes * ColumnCache::kBytesPerNode;
}

}  // namespace

ColumnCache::ColumnCache(std::uint64_t max_bytes) : impl_(std::make_unique<Impl>()) {
  impl_->map.max_load_factor(1.0f);
  impl_->max_bytes = max_bytes;
}

ColumnCache::~ColumnCache() = default;

void ColumnCache::sync_and_lookup(const std::vector<double>& signature,
                                  const std::vector<Key>& keys,
                                  std::vector<kv899::HeadMidRef>& found) {
  found.assign(keys.size(), nullptr);
  std::lock_guard guard(impl_->lock);
  Impl& c = *impl_;
  if (!c.same_signature(signature)) {
    // A flush is no eviction: hits, misses and evictions keep counting across it.
    c.map.clear();
    c.fifo.clear();
    c.bytes = 0;
    c.signature = signature;
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto entry = c.map.find(keys[i]);
    if (entry == c.map.end()) {
      ++c.misses;
      continue;
    }
    ++c.hits;
    found[i] = entry->second;
  }
}

void ColumnCache::insert(const std::vector<double>& signature, const Key& key,
                         kv899::HeadMidRef table) {
  const std::uint64_t size = charged_size(*table);
  std::lock_guard guard(impl_->lock);
  Impl& c = *impl_;
  if (!c.same_signature(signature)) return;
  if (size > c.max_bytes) return;
  if (c.map.contains(key)) return;
  while (c.bytes + size > c.max_bytes && !c.fifo.empty()) {
    const auto oldest = c.map.find(c.fifo.front());
    c.bytes -= charged_size(*oldest->second);
    c.map.erase(oldest);
    c.fifo.pop_front();
    ++c.evictions;
  }
  c.map.emplace(key, std::move(table));
  c.fifo.push_back(key);
  c.bytes += size;
}

namespace {

// The Python properties read while a call may be running on another thread without the
// interpreter lock, so every counter is read under the cache's lock.
std::uint64_t counter(const ColumnCache::Impl& c, std::uint64_t ColumnCache::Impl::*field) {
  std::lock_guard guard(c.lock);
  return c.*field;
}

}  // namespace

std::uint64_t ColumnCache::hits() const { return counter(*impl_, &Impl::hits); }
std::uint64_t ColumnCache::misses() const { return counter(*impl_, &Impl::misses); }
std::uint64_t ColumnCache::evictions() const { return counter(*impl_, &Impl::evictions); }
std::uint64_t ColumnCache::bytes() const { return counter(*impl_, &Impl::bytes); }
std::uint64_t ColumnCache::max_bytes() const { return counter(*impl_, &Impl::max_bytes); }

std::uint64_t ColumnCache::entries() const {
  std::lock_guard guard(impl_->lock);
  return impl_->map.size();
}

}  // namespace ni_core
