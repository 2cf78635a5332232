// Identifiers of cards, variables and working folders: random (version 4) UUIDs.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ferolith {

class Uuid {
 public:
  // A fresh random identifier (version 4, variant 1).
  Uuid();

  // Reads the 36-character text form (either case); no value for anything else.
  static std::optional<Uuid> ausText(std::string_view text);

  // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F": upper case, hyphens at 8-4-4-4-12.
  std::string text() const;

  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

  friend bool operator==(const Uuid&, const Uuid&) = default;
  friend auto operator<=>(const Uuid&, const Uuid&) = default;

 private:
  explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}
  std::array<std::uint8_t, 16> bytes_;
};

}  // namespace ferolith

template <>
struct std::hash<ferolith::Uuid> {
  std::size_t operator()(const ferolith::Uuid& id) const noexcept;
};
