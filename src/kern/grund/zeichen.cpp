// Unicode rules for user text, on ICU. ASCII text, by far the most common case in decks and
// formulas, takes short paths that give the same results without converting the text.
#include "kern/grund/zeichen.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace ferolith::Zeichen {

namespace {

bool nurAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The first byte from `ab` on that is not ASCII; the text's size when there is none.
std::size_t asciiBis(std::string_view text, std::size_t ab) {
  constexpr std::uint64_t hoheBits = 0x8080808080808080ULL;
  std::size_t i = ab;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t acht = 0;
    std::memcpy(&acht, text.data() + i, 8);
    if ((acht & hoheBits) != 0) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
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

// ICU holds a text in at most 2^31 - 1 UTF-16 units and counts positions in 32 bits. Longer
// texts go to it in pieces of at most `stueck` bytes, cut after a line feed (or else at a
// code-point boundary), so that no length wraps; neither case mapping nor character boundaries
// look across a line end. Calls `nimm` with each piece in order.
template <typename Nimm>
void inStuecken(std::string_view text, Nimm nimm) {
  constexpr std::size_t stueck = std::size_t{1} << 30;
  while (text.size() > stueck) {
    std::size_t schnitt = text.rfind('\n', stueck - 1);
    if (schnitt == std::string_view::npos) {
      schnitt = stueck;
      while (schnitt > 1 && (static_cast<unsigned char>(text[schnitt]) & 0xC0) == 0x80) --schnitt;
    } else {
      ++schnitt;
    }
    nimm(text.substr(0, schnitt));
    text.remove_prefix(schnitt);
  }
  nimm(text);
}

template <typename Abbildung>
std::string stueckweise(std::string_view text, Abbildung abbilden) {
  std::string ergebnis;
  inStuecken(text, [&](std::string_view t) { ergebnis += abbilden(t); });
  return ergebnis;
}

std::string alsUtf8(const icu::UnicodeString& text) {
  std::string ergebnis;
  text.toUTF8String(ergebnis);
  return ergebnis;
}

// The longest UTF-8 sequence. ICU's macros count in 32-bit offsets; they only ever look at one
// sequence, so they get a window of that size and texts of any length work.
constexpr std::size_t laengsteFolge = 4;

// The code point at byte offset `i`, moving `i` behind it; an ill-formed sequence (its longest
// valid beginning, at least one byte) gives a negative value.
UChar32 naechster(std::string_view text, std::size_t& i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x80) {
    ++i;
    return byte;
  }
  UChar32 c = 0;
  std::int32_t pos = 0;
  const auto fenster = static_cast<std::int32_t>(std::min(text.size() - i, laengsteFolge));
  U8_NEXT(text.data() + i, pos, fenster, c);
  i += static_cast<std::size_t>(pos);
  return c;
}

// The code point that ends at byte offset `ende` (not before `anfang`), moving `ende` to its
// start.
UChar32 voriger(std::string_view text, std::size_t anfang, std::size_t& ende) {
  const std::size_t von = ende - std::min(ende - anfang, laengsteFolge);
  auto pos = static_cast<std::int32_t>(ende - von);
  UChar32 c = 0;
  U8_PREV(text.data() + von, 0, pos, c);
  ende = von + static_cast<std::size_t>(pos);
  return c;
}

UChar32 erster(std::string_view zeichen) {
  std::size_t i = 0;
  return zeichen.empty() ? -1 : naechster(zeichen, i);
}

bool istUmbruch(UChar32 c) {
  if (c < 0) return false;
  // The ASCII breaks (line feed, vertical tab, form feed, carriage return) without asking ICU: a
  // deck of megabytes asks once for each character.
  if (c < 0x80) return c >= '\n' && c <= '\r';
  const auto art = static_cast<ULineBreak>(u_getIntPropertyValue(c, UCHAR_LINE_BREAK));
  return art == U_LB_LINE_FEED || art == U_LB_CARRIAGE_RETURN || art == U_LB_NEXT_LINE ||
         art == U_LB_MANDATORY_BREAK;
}

// Blanks, tabs and the other space separators (general category Zs).
bool istLeerraum(UChar32 c) { return c == '\t' || (c >= 0 && u_charType(c) == U_SPACE_SEPARATOR); }

// The text without the code points at either end for which `weg` holds.
template <typename Weg>
std::string_view beschnitten(std::string_view text, Weg weg) {
  std::size_t anfang = 0;
  while (anfang < text.size()) {
    std::size_t i = anfang;
    if (!weg(naechster(text, i))) break;
    anfang = i;
  }
  std::size_t ende = text.size();
  while (ende > anfang) {
    std::size_t davor = ende;
    if (!weg(voriger(text, anfang, davor))) break;
    ende = davor;
  }
  return text.substr(anfang, ende - anfang);
}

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

// Appends the character boundaries of `text` after its start, shifted by `versatz`.
void grenzenAnhaengen(std::string_view text, std::size_t versatz,
                      std::vector<std::size_t>& ergebnis) {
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
    ergebnis.push_back(versatz + static_cast<std::size_t>(grenze));
  utext_close(&utext);
  if (ergebnis.back() != versatz + text.size()) ergebnis.push_back(versatz + text.size());
}

}  // namespace

std::string klein(std::string_view text) {
  if (nurAscii(text)) return asciiUmgesetzt(text, 'A', 'a');
  return stueckweise(text, [](std::string_view t) {
    return alsUtf8(alsUnicode(t).toLower(icu::Locale::getRoot()));
  });
}

std::string gross(std::string_view text) {
  if (nurAscii(text)) return asciiUmgesetzt(text, 'a', 'A');
  return stueckweise(text, [](std::string_view t) {
    return alsUtf8(alsUnicode(t).toUpper(icu::Locale::getRoot()));
  });
}

std::size_t ungueltigAb(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // ASCII, which kernel outputs are, goes eight bytes at a time.
    i = asciiBis(text, i);
    if (i == text.size()) break;
    const std::size_t hier = i;
    if (naechster(text, i) < 0) return hier;
  }
  return text.size();
}

std::string gueltig(std::string_view text) {
  std::string ergebnis;
  std::size_t kopiertBis = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t hier = i;
    if (naechster(text, i) >= 0) continue;
    ergebnis.append(text.substr(kopiertBis, hier - kopiertBis));
    ergebnis += ersatzzeichen;
    kopiertBis = i;
  }
  if (kopiertBis == 0) return std::string(text);
  ergebnis.append(text.substr(kopiertBis));
  return ergebnis;
}

std::vector<std::size_t> grenzen(std::string_view text) {
  std::vector<std::size_t> ergebnis{0};
  if (nurAscii(text)) {
    // In ASCII every byte is a character of its own, except a carriage return with its line feed.
    for (std::size_t i = 1; i <= text.size(); ++i)
      if (i == text.size() || text[i - 1] != '\r' || text[i] != '\n') ergebnis.push_back(i);
    return ergebnis;
  }
  std::size_t versatz = 0;
  inStuecken(text, [&](std::string_view stueck) {
    grenzenAnhaengen(stueck, versatz, ergebnis);
    versatz += stueck.size();
  });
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

std::string_view ohneRand(std::string_view text) { return beschnitten(text, istLeerraum); }

std::string_view ohneRandUndUmbruch(std::string_view text) {
  return beschnitten(text, [](UChar32 c) { return istLeerraum(c) || istUmbruch(c); });
}

}  // namespace ferolith::Zeichen
