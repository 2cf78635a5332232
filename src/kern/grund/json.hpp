// JSON values, their text and a strict reader, independent of the process locale. The records
// that travel as JSON (sweep points, optimisation targets) build on this.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ferolith {

// JSON text that cannot be read, a value that cannot be written, or a value that does not fit
// the record it should become; what() is the German message.
class JsonFehler : public std::runtime_error {
 public:
  explicit JsonFehler(const std::string& beschreibung) : std::runtime_error(beschreibung) {}
};

// One JSON value: null, true or false, a number, a string (UTF-8), an array or an object. An
// object keeps its members in the order they were set or read; its names are unique.
class Json {
 public:
  using Liste = std::vector<Json>;
  using Objekt = std::vector<std::pair<std::string, Json>>;

  // Arrays and objects nested deeper than this are refused by the reader and the writer, so
  // that hostile input cannot exhaust the stack.
  static constexpr std::size_t maximaleTiefe = 512;

  Json() = default;  // null
  Json(std::nullptr_t) {}
  Json(bool wert) : wert_(wert) {}
  Json(double wert) : wert_(wert) {}
  Json(int wert) : wert_(static_cast<double>(wert)) {}
  Json(std::string wert) : wert_(std::move(wert)) {}
  Json(const char* wert) : wert_(std::string(wert)) {}
  Json(Liste wert) : wert_(std::move(wert)) {}
  Json(Objekt wert) : wert_(std::move(wert)) {}

  // Reads exactly one value, with white space around it. Throws JsonFehler naming the byte
  // where the text goes wrong: invalid UTF-8, a syntax error, a number out of the range of a
  // double, a lone surrogate in a \u escape, a name twice in one object, or nesting deeper than
  // `maximaleTiefe`.
  static Json lesen(std::string_view text);

  // The compact text: no white space, members in their order, each number with the fewest of
  // 15, 16 or 17 significant digits that reads back to the same double. Throws JsonFehler for a
  // number that is infinite or not a number (JSON has none), for a string that is not valid
  // UTF-8, and for nesting deeper than `maximaleTiefe`.
  std::string schreiben() const;

  bool istNull() const { return std::holds_alternative<std::nullptr_t>(wert_); }
  bool istObjekt() const { return std::holds_alternative<Objekt>(wert_); }

  // The value as its kind; JsonFehler when it is of another kind.
  bool wahrheitswert() const;
  double zahl() const;
  const std::string& text() const;
  const Liste& liste() const;
  const Objekt& objekt() const;

  // Sets a member of an object, replacing one of the same name in its place; JsonFehler when
  // this is not an object.
  void setzen(std::string name, Json wert);

  // Members of an object, as records read them; JsonFehler when this is not an object. `feld`
  // gives no member for a name that is missing or whose value is null, as for an optional
  // field. The others throw JsonFehler naming the member when it is missing or of another kind.
  const Json* feld(std::string_view name) const;
  double zahlFeld(std::string_view name) const;
  std::optional<double> zahlFeldWennDa(std::string_view name) const;
  const std::string& textFeld(std::string_view name) const;

  friend bool operator==(const Json&, const Json&) = default;

 private:
  const Json& pflichtfeld(std::string_view name) const;
  void schreibenIn(std::string& aus, std::size_t tiefe) const;

  std::variant<std::nullptr_t, bool, double, std::string, Liste, Objekt> wert_{nullptr};
};

}  // namespace ferolith
