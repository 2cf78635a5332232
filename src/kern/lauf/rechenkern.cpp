// The ASCII form of deck texts (nec2c and the other kernels read plain ASCII; documents carry
// umlauts in comments and "λ" in formulas and notes), and the kernel runs of the analyses.
#include "kern/lauf/rechenkern.hpp"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "kern/ausgabe/ergebnis.hpp"

namespace ferolith {

namespace {

// To Latin script, then without diacritics. Made once per thread: creating it costs far more
// than using it, and one instance is not meant to be shared between threads.
const icu::Transliterator* lateinOhneDiakritika() {
  thread_local const std::unique_ptr<icu::Transliterator> umschrift = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
        "Any-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
    return U_SUCCESS(status) ? std::move(t) : nullptr;
  }();
  return umschrift.get();
}

// The same as `lateinOhneDiakritika` for a text in Latin script (umlauts, accents, punctuation:
// what European decks hold), which Any-Latin leaves as it is: decomposed, without its nonspacing
// marks, composed again. Setting up the transliterator takes ICU some 40 ms per program, more
// than a small deck's whole run. False, leaving the text as it is, when a character of another
// script needs the transliterator.
bool ohneDiakritika(icu::UnicodeString& text) {
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode schrift = uscript_getScript(text.char32At(i), &status);
    if (U_FAILURE(status) ||
        (schrift != USCRIPT_LATIN && schrift != USCRIPT_COMMON && schrift != USCRIPT_INHERITED))
      return false;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* zerlegt = icu::Normalizer2::getNFDInstance(status);
  const icu::Normalizer2* gefuegt = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return false;
  icu::UnicodeString ohne;
  const icu::UnicodeString zerlegterText = zerlegt->normalize(text, status);
  for (int32_t i = 0; i < zerlegterText.length(); i = zerlegterText.moveIndex32(i, 1)) {
    const UChar32 c = zerlegterText.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) ohne.append(c);
  }
  icu::UnicodeString ergebnis = gefuegt->normalize(ohne, status);
  if (U_FAILURE(status)) return false;
  text = std::move(ergebnis);
  return true;
}

// ICU transliterates a text in time that grows with the square of its length: a deck with a
// comment of a megabyte would hold up the run for minutes. Decks go to it in pieces of at most
// this many bytes, so the time grows with the deck.
constexpr std::size_t hoechstStueck = 1024;

// The length of the next piece of `text`: up to the last line end within `hoechstStueck` bytes;
// in a longer line up to an ASCII character (a blank, a digit), before which no script's letters
// or accents reach; else up to the start of a character.
std::size_t stueckEnde(std::string_view text) {
  if (text.size() <= hoechstStueck) return text.size();
  const std::string_view vorn = text.substr(0, hoechstStueck);
  if (const auto umbruch = vorn.rfind('\n'); umbruch != std::string_view::npos) return umbruch + 1;
  for (std::size_t i = hoechstStueck; i > hoechstStueck / 2; --i)
    if (static_cast<unsigned char>(text[i]) < 0x80) return i;
  std::size_t i = hoechstStueck;
  while (i > 1 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  return i;
}

// Appends the ASCII form of one piece.
void asciiAnhaengen(std::string_view stueck, std::string& ergebnis) {
  if (std::all_of(stueck.begin(), stueck.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    ergebnis.append(stueck);
    return;
  }
  icu::UnicodeString umgeschrieben = icu::UnicodeString::fromUTF8(
      icu::StringPiece(stueck.data(), static_cast<int32_t>(stueck.size())));
  // Any-Latin would make "λ" an "l"; antenna decks mean the wavelength.
  umgeschrieben.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x03BB)),
                               icu::UnicodeString::fromUTF8("lambda"));
  if (!ohneDiakritika(umgeschrieben)) {
    if (const auto* umschrift = lateinOhneDiakritika()) umschrift->transliterate(umgeschrieben);
  }
  for (int32_t i = 0; i < umgeschrieben.length(); ++i) {
    const char16_t c = umgeschrieben.charAt(i);
    if (c < 0x80) ergebnis.push_back(static_cast<char>(c));
  }
}

}  // namespace

std::string ascii(const std::string& text) {
  std::string ergebnis;
  ergebnis.reserve(text.size());
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t ende = stueckEnde(rest);
    asciiAnhaengen(rest.substr(0, ende), ergebnis);
    rest.remove_prefix(ende);
  }
  return ergebnis;
}

NECErgebnis ganzRechnen(const Rechenkern& kern, const std::string& deck) {
  NECErgebnis ergebnis = kern.rechnen(deck);
  if (ergebnis.unvollstaendig) throw KernFehler(*ergebnis.unvollstaendig);
  return ergebnis;
}

}  // namespace ferolith
