// Unicode rules for user text, on ICU. ASCII text, by far the most common case in decks and
// formulas, takes short paths that give the same results without converting the text.
#include "kern/zeichen.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace ferolith::Zeichen {

namespace {

bool nurAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII letters from `von` to `von` + 25 moved to start at `nach`: the whole case mapping of ASCII.
std::string asciiUmgesetzt(std::string_view text, char von, char nach) {
  std::string ergebnis(text);
  for (char& c : ergebnis)
    if (c >= von && c <= von + 25) c = static_cast<char>(c - von + nach);
  return ergebnis;
}

icu::UnicodeString alsUnicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string alsUtf8(const icu::UnicodeString& text) {
  std::string ergebnis;
  text.toUTF8String(ergebnis);
  return ergebnis;
}

// The code point at byte offset `i`, moving `i` behind it; ill-formed bytes give a negative value.
UChar32 naechster(std::string_view text, std::size_t& i) {
  UChar32 c = 0;
  auto pos = static_cast<std::int32_t>(i);
  U8_NEXT(text.data(), pos, static_cast<std::int32_t>(text.size()), c);
  i = static_cast<std::size_t>(pos);
  return c;
}

UChar32 erster(std::string_view zeichen) {
  std::size_t i = 0;
  return zeichen.empty() ? -1 : naechster(zeichen, i);
}

bool istUmbruch(UChar32 c) {
  if (c < 0) return false;
  const auto art = static_cast<ULineBreak>(u_getIntPropertyValue(c, UCHAR_LINE_BREAK));
  return art == U_LB_LINE_FEED || art == U_LB_CARRIAGE_RETURN || art == U_LB_NEXT_LINE ||
         art == U_LB_MANDATORY_BREAK;
}

// Blanks, tabs and the other space separators (general category Zs).
bool istLeerraum(UChar32 c) { return c == '\t' || (c >= 0 && u_charType(c) == U_SPACE_SEPARATOR); }

// One character break iterator per thread: making one is far dearer than using it.
icu::BreakIterator& zeichenIterator() {
  thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> neu(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !neu) throw std::runtime_error("ICU: keine Zeichengrenzen verfuegbar");
    return neu;
  }();
  return *iterator;
}

}  // namespace

std::string klein(std::string_view text) {
  if (nurAscii(text)) return asciiUmgesetzt(text, 'A', 'a');
  return alsUtf8(alsUnicode(text).toLower(icu::Locale::getRoot()));
}

std::string gross(std::string_view text) {
  if (nurAscii(text)) return asciiUmgesetzt(text, 'a', 'A');
  return alsUtf8(alsUnicode(text).toUpper(icu::Locale::getRoot()));
}

std::string gueltig(std::string_view text) {
  for (std::size_t i = 0; i < text.size();)
    if (naechster(text, i) < 0) return alsUtf8(alsUnicode(text));
  return std::string(text);
}

std::vector<std::size_t> grenzen(std::string_view text) {
  std::vector<std::size_t> ergebnis{0};
  if (nurAscii(text)) {
    // In ASCII every byte is a character of its own, except a carriage return with its line feed.
    for (std::size_t i = 1; i <= text.size(); ++i)
      if (i == text.size() || text[i - 1] != '\r' || text[i] != '\n') ergebnis.push_back(i);
    return ergebnis;
  }
  UErrorCode status = U_ZERO_ERROR;
  UText utext = UTEXT_INITIALIZER;
  utext_openUTF8(&utext, text.data(), static_cast<std::int64_t>(text.size()), &status);
  icu::BreakIterator& iterator = zeichenIterator();
  iterator.setText(&utext, status);
  if (U_FAILURE(status)) {
    utext_close(&utext);
    throw std::runtime_error("ICU: Zeichengrenzen nicht bestimmbar");
  }
  for (std::int32_t grenze = iterator.next(); grenze != icu::BreakIterator::DONE;
       grenze = iterator.next())
    ergebnis.push_back(static_cast<std::size_t>(grenze));
  utext_close(&utext);
  if (ergebnis.back() != text.size()) ergebnis.push_back(text.size());
  return ergebnis;
}

bool istBuchstabe(std::string_view zeichen) {
  const UChar32 c = erster(zeichen);
  return c >= 0 && u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
}

bool istZiffer(std::string_view zeichen) {
  const UChar32 c = erster(zeichen);
  return c >= 0 && u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::vector<std::string_view> zeilen(std::string_view text, bool crlfEinmal) {
  std::vector<std::string_view> ergebnis;
  std::size_t anfang = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t hier = i;
    const UChar32 c = naechster(text, i);
    if (!istUmbruch(c)) continue;
    ergebnis.push_back(text.substr(anfang, hier - anfang));
    if (crlfEinmal && c == '\r' && i < text.size() && text[i] == '\n') ++i;
    anfang = i;
  }
  ergebnis.push_back(text.substr(anfang));
  return ergebnis;
}

std::string_view ohneRand(std::string_view text) {
  std::size_t anfang = 0;
  while (anfang < text.size()) {
    std::size_t i = anfang;
    if (!istLeerraum(naechster(text, i))) break;
    anfang = i;
  }
  std::size_t ende = text.size();
  while (ende > anfang) {
    auto pos = static_cast<std::int32_t>(ende);
    UChar32 c = 0;
    U8_PREV(text.data(), static_cast<std::int32_t>(anfang), pos, c);
    if (!istLeerraum(c)) break;
    ende = static_cast<std::size_t>(pos);
  }
  return text.substr(anfang, ende - anfang);
}

}  // namespace ferolith::Zeichen
