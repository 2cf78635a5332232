#include "kern/grund/uuid.hpp"

#include <random>

namespace ferolith {

namespace {

std::mt19937_64& generator() {
  // One generator per thread, seeded from the system's entropy source.
  thread_local std::mt19937_64 gen = [] {
    std::random_device quelle;
    std::seed_seq saat{quelle(), quelle(), quelle(), quelle(), quelle(), quelle()};
    return std::mt19937_64(saat);
  }();
  return gen;
}

int hexWert(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool istBindestrichStelle(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

Uuid::Uuid() {
  auto& gen = generator();
  for (std::size_t i = 0; i < bytes_.size(); i += 8) {
    const std::uint64_t zufall = gen();
    for (std::size_t k = 0; k < 8; ++k)
      bytes_[i + k] = static_cast<std::uint8_t>(zufall >> (8 * k));
  }
  bytes_[6] = static_cast<std::uint8_t>((bytes_[6] & 0x0F) | 0x40);
  bytes_[8] = static_cast<std::uint8_t>((bytes_[8] & 0x3F) | 0x80);
}

std::optional<Uuid> Uuid::ausText(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (istBindestrichStelle(i)) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int hoch = hexWert(text[i]);
    const int tief = hexWert(text[i + 1]);
    if (hoch < 0 || tief < 0) return std::nullopt;
    bytes[n++] = static_cast<std::uint8_t>(hoch * 16 + tief);
    i += 2;
  }
  return Uuid(bytes);
}

std::string Uuid::text() const {
  static constexpr char ziffern[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
    s.push_back(ziffern[bytes_[i] >> 4]);
    s.push_back(ziffern[bytes_[i] & 0x0F]);
  }
  return s;
}

}  // namespace ferolith

std::size_t std::hash<ferolith::Uuid>::operator()(const ferolith::Uuid& id) const noexcept {
  std::size_t h = 0;
  for (const auto b : id.bytes()) h = h * 131 + b;
  return h;
}
