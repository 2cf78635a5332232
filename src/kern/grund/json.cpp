// JSON text in both directions, strictly by the JSON grammar: no comments, no trailing commas,
// no NaN or Infinity, no leading zeros, UTF-8 only. Numbers go through the locale-free helpers,
// so a German process locale never turns a full stop into a comma.
#include "kern/grund/json.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "kern/grund/text.hpp"
#include "kern/grund/zeichen.hpp"

namespace ferolith {

namespace {

// The kinds in the order of the value's variant.
const char* artName(std::size_t index) {
  constexpr const char* namen[] = {"null",     "ein Wahrheitswert", "eine Zahl",
                                   "ein Text", "eine Liste",        "ein Objekt"};
  return namen[index];
}

// The short escapes: the character after the backslash and the one it stands for. The reader
// also takes "\/" for a solidus, which the writer leaves as it is.
constexpr std::array<std::pair<char, char>, 7> escapes{
    {{'"', '"'}, {'\\', '\\'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'}}};

bool istZiffer(char c) { return c >= '0' && c <= '9'; }

int hexWert(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void utf8Anhaengen(std::string& text, char32_t c) {
  const auto byte = [&text](char32_t b) { text.push_back(static_cast<char>(b)); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

// A recursive-descent reader over the whole text; `pos_` is the byte it looks at.
class Leser {
 public:
  explicit Leser(std::string_view text) : text_(text) {}

  Json dokument() {
    pos_ = Zeichen::ungueltigAb(text_);
    if (pos_ < text_.size()) fehler("der Text ist kein gültiges UTF-8");
    pos_ = 0;
    Json ergebnis = wert(0);
    leerraum();
    if (pos_ < text_.size()) fehler("nach dem Wert folgt noch Text");
    return ergebnis;
  }

 private:
  [[noreturn]] void fehler(const char* was) const {
    throw JsonFehler(formatiert("Ungültiges JSON bei Byte %zu: %s", pos_ + 1, was));
  }

  bool amEnde() const { return pos_ >= text_.size(); }
  char jetzt() const { return text_[pos_]; }

  void leerraum() {
    while (!amEnde() && (jetzt() == ' ' || jetzt() == '\t' || jetzt() == '\n' || jetzt() == '\r'))
      ++pos_;
  }

  // Steps over `c` after optional white space; false, without moving, when it is not there.
  bool zeichen(char c) {
    leerraum();
    if (amEnde() || jetzt() != c) return false;
    ++pos_;
    return true;
  }

  Json wert(std::size_t tiefe) {
    leerraum();
    if (amEnde()) fehler("ein Wert fehlt");
    switch (jetzt()) {
      case '{':
        return objekt(tiefe + 1);
      case '[':
        return liste(tiefe + 1);
      case '"':
        return Json(zeichenkette());
      case 't':
        return wort("true", Json(true));
      case 'f':
        return wort("false", Json(false));
      case 'n':
        return wort("null", Json());
      default:
        if (jetzt() == '-' || istZiffer(jetzt())) return Json(zahl());
        fehler("ein Wert fehlt");
    }
  }

  void tiefePruefen(std::size_t tiefe) const {
    if (tiefe > Json::maximaleTiefe) fehler("zu tief verschachtelt");
  }

  Json liste(std::size_t tiefe) {
    tiefePruefen(tiefe);
    ++pos_;
    Json::Liste elemente;
    if (zeichen(']')) return Json(std::move(elemente));
    do {
      elemente.push_back(wert(tiefe));
    } while (zeichen(','));
    if (!zeichen(']')) fehler("„,“ oder „]“ erwartet");
    return Json(std::move(elemente));
  }

  Json objekt(std::size_t tiefe) {
    tiefePruefen(tiefe);
    ++pos_;
    Json::Objekt felder;
    if (zeichen('}')) return Json(std::move(felder));
    std::set<std::string> namen;
    do {
      leerraum();
      if (amEnde() || jetzt() != '"') fehler("ein Name in Anführungszeichen fehlt");
      const std::size_t anfang = pos_;
      std::string name = zeichenkette();
      if (!namen.insert(name).second) {
        pos_ = anfang;
        fehler("der Name kommt in diesem Objekt zweimal vor");
      }
      if (!zeichen(':')) fehler("„:“ erwartet");
      Json inhalt = wert(tiefe);
      felder.emplace_back(std::move(name), std::move(inhalt));
    } while (zeichen(','));
    if (!zeichen('}')) fehler("„,“ oder „}“ erwartet");
    return Json(std::move(felder));
  }

  Json wort(std::string_view wort, Json wert) {
    if (text_.substr(pos_, wort.size()) != wort) fehler("ein Wert fehlt");
    pos_ += wort.size();
    return wert;
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  double zahl() {
    const std::size_t anfang = pos_;
    const auto ziffern = [this] {
      const std::size_t vorher = pos_;
      while (!amEnde() && istZiffer(jetzt())) ++pos_;
      if (pos_ == vorher) fehler("eine Ziffer fehlt");
    };
    if (jetzt() == '-') ++pos_;
    if (!amEnde() && jetzt() == '0')
      ++pos_;
    else
      ziffern();
    if (!amEnde() && jetzt() == '.') {
      ++pos_;
      ziffern();
    }
    if (!amEnde() && (jetzt() == 'e' || jetzt() == 'E')) {
      ++pos_;
      if (!amEnde() && (jetzt() == '+' || jetzt() == '-')) ++pos_;
      ziffern();
    }
    const auto wert = zahlLesen(text_.substr(anfang, pos_ - anfang));
    if (!wert || !std::isfinite(*wert)) {
      pos_ = anfang;
      fehler("die Zahl liegt außerhalb des Wertebereichs");
    }
    return *wert;
  }

  // The four hex digits of a \u escape, `pos_` on the first.
  char32_t hexZiffern() {
    char32_t c = 0;
    for (int i = 0; i < 4; ++i, ++pos_) {
      const int h = amEnde() ? -1 : hexWert(jetzt());
      if (h < 0) fehler("\\u braucht vier Hexadezimalziffern");
      c = c * 16 + static_cast<char32_t>(h);
    }
    return c;
  }

  // A \u escape, `pos_` on the u; a UTF-16 surrogate pair becomes one code point.
  char32_t unicodeEscape() {
    const std::size_t anfang = pos_ - 1;
    ++pos_;
    const char32_t c = hexZiffern();
    if (c >= 0xDC00 && c <= 0xDFFF) {
      pos_ = anfang;
      fehler("ein zweites Surrogat ohne erstes");
    }
    if (c < 0xD800 || c > 0xDBFF) return c;
    if (text_.substr(pos_, 2) == "\\u") {
      pos_ += 2;
      const char32_t tief = hexZiffern();
      if (tief >= 0xDC00 && tief <= 0xDFFF) return 0x10000 + ((c - 0xD800) << 10) + (tief - 0xDC00);
    }
    pos_ = anfang;
    fehler("ein erstes Surrogat ohne zweites");
  }

  std::string zeichenkette() {
    ++pos_;
    std::string text;
    for (;;) {
      if (amEnde()) fehler("die Zeichenkette endet nicht");
      const char c = jetzt();
      if (c == '"') break;
      if (static_cast<unsigned char>(c) < 0x20) fehler("ein Steuerzeichen in der Zeichenkette");
      ++pos_;
      if (c != '\\') {
        text.push_back(c);
        continue;
      }
      if (amEnde()) fehler("die Zeichenkette endet nicht");
      if (jetzt() == 'u') {
        utf8Anhaengen(text, unicodeEscape());
        continue;
      }
      if (jetzt() == '/') {
        text.push_back('/');
        ++pos_;
        continue;
      }
      const auto ersatz = std::find_if(escapes.begin(), escapes.end(),
                                       [this](const auto& e) { return e.first == jetzt(); });
      if (ersatz == escapes.end()) fehler("unbekannte Escape-Sequenz");
      text.push_back(ersatz->second);
      ++pos_;
    }
    ++pos_;
    return text;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The fewest significant digits (15 to 17) that read back to the same double.
std::string zahlText(double wert) {
  if (!std::isfinite(wert))
    throw JsonFehler(formatiert("Die Zahl %g lässt sich nicht als JSON schreiben", wert));
  std::string text;
  for (int stellen = 15; stellen <= 17; ++stellen) {
    text = formatiert("%.*g", stellen, wert);
    if (zahlLesen(text) == wert) break;
  }
  return text;
}

void zeichenketteSchreiben(std::string& aus, const std::string& text) {
  if (Zeichen::ungueltigAb(text) < text.size())
    throw JsonFehler("Ein Text ist kein gültiges UTF-8 und lässt sich nicht als JSON schreiben");
  aus.push_back('"');
  for (const char c : text) {
    const auto escape =
        std::find_if(escapes.begin(), escapes.end(), [c](const auto& e) { return e.second == c; });
    if (escape != escapes.end()) {
      aus.push_back('\\');
      aus.push_back(escape->first);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      aus += formatiert("\\u%04x", static_cast<unsigned>(c));
    } else {
      aus.push_back(c);
    }
  }
  aus.push_back('"');
}

// The value as the kind `T`, or JsonFehler naming what was expected and what is there.
template <typename T, typename Variante>
const T& alsArt(const Variante& wert, std::size_t erwartet) {
  if (const T* t = std::get_if<T>(&wert)) return *t;
  throw JsonFehler(
      formatiert("Erwartet war %s, im JSON steht %s", artName(erwartet), artName(wert.index())));
}

// Runs `lesen` on a member, putting the member's name before any error.
template <typename Lesen>
auto mitName(std::string_view name, Lesen lesen) -> decltype(lesen()) {
  try {
    return lesen();
  } catch (const JsonFehler& e) {
    throw JsonFehler(
        formatiert("„%.*s“: %s", static_cast<int>(name.size()), name.data(), e.what()));
  }
}

}  // namespace

Json Json::lesen(std::string_view text) { return Leser(text).dokument(); }

std::string Json::schreiben() const {
  std::string aus;
  schreibenIn(aus, 0);
  return aus;
}

void Json::schreibenIn(std::string& aus, std::size_t tiefe) const {
  if (const auto* b = std::get_if<bool>(&wert_)) {
    aus += *b ? "true" : "false";
  } else if (const auto* z = std::get_if<double>(&wert_)) {
    aus += zahlText(*z);
  } else if (const auto* t = std::get_if<std::string>(&wert_)) {
    zeichenketteSchreiben(aus, *t);
  } else if (const auto* l = std::get_if<Liste>(&wert_)) {
    if (tiefe + 1 > maximaleTiefe) throw JsonFehler("JSON zu tief verschachtelt");
    aus.push_back('[');
    for (std::size_t i = 0; i < l->size(); ++i) {
      if (i > 0) aus.push_back(',');
      (*l)[i].schreibenIn(aus, tiefe + 1);
    }
    aus.push_back(']');
  } else if (const auto* o = std::get_if<Objekt>(&wert_)) {
    if (tiefe + 1 > maximaleTiefe) throw JsonFehler("JSON zu tief verschachtelt");
    aus.push_back('{');
    for (std::size_t i = 0; i < o->size(); ++i) {
      if (i > 0) aus.push_back(',');
      zeichenketteSchreiben(aus, (*o)[i].first);
      aus.push_back(':');
      (*o)[i].second.schreibenIn(aus, tiefe + 1);
    }
    aus.push_back('}');
  } else {
    aus += "null";
  }
}

bool Json::wahrheitswert() const { return alsArt<bool>(wert_, 1); }
double Json::zahl() const { return alsArt<double>(wert_, 2); }
const std::string& Json::text() const { return alsArt<std::string>(wert_, 3); }
const Json::Liste& Json::liste() const { return alsArt<Liste>(wert_, 4); }
const Json::Objekt& Json::objekt() const { return alsArt<Objekt>(wert_, 5); }

void Json::setzen(std::string name, Json wert) {
  alsArt<Objekt>(wert_, 5);
  auto& felder = std::get<Objekt>(wert_);
  const auto da = std::find_if(felder.begin(), felder.end(),
                               [&name](const auto& feld) { return feld.first == name; });
  if (da != felder.end())
    da->second = std::move(wert);
  else
    felder.emplace_back(std::move(name), std::move(wert));
}

const Json* Json::feld(std::string_view name) const {
  for (const auto& [n, wert] : objekt())
    if (n == name) return wert.istNull() ? nullptr : &wert;
  return nullptr;
}

const Json& Json::pflichtfeld(std::string_view name) const {
  for (const auto& [n, wert] : objekt())
    if (n == name) return wert;
  throw JsonFehler(
      formatiert("Der Schlüssel „%.*s“ fehlt", static_cast<int>(name.size()), name.data()));
}

double Json::zahlFeld(std::string_view name) const {
  const Json& wert = pflichtfeld(name);
  return mitName(name, [&wert] { return wert.zahl(); });
}

std::optional<double> Json::zahlFeldWennDa(std::string_view name) const {
  const Json* wert = feld(name);
  if (!wert) return std::nullopt;
  return mitName(name, [wert] { return wert->zahl(); });
}

const std::string& Json::textFeld(std::string_view name) const {
  const Json& wert = pflichtfeld(name);
  return mitName(name, [&wert]() -> const std::string& { return wert.text(); });
}

}  // namespace ferolith
