// The ASCII form of deck texts. nec2c and the other kernels read plain ASCII; documents carry
// umlauts in comments and "λ" in formulas and notes.
#include "kern/rechenkern.hpp"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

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

}  // namespace

std::string ascii(const std::string& text) {
  icu::UnicodeString umgeschrieben = icu::UnicodeString::fromUTF8(text);
  if (const auto* umschrift = lateinOhneDiakritika()) {
    // Any-Latin would make "λ" an "l"; antenna decks mean the wavelength.
    umgeschrieben.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x03BB)),
                                 icu::UnicodeString::fromUTF8("lambda"));
    umschrift->transliterate(umgeschrieben);
  }
  std::string ergebnis;
  ergebnis.reserve(static_cast<std::size_t>(umgeschrieben.length()));
  for (int32_t i = 0; i < umgeschrieben.length(); ++i) {
    const char16_t c = umgeschrieben.charAt(i);
    if (c < 0x80) ergebnis.push_back(static_cast<char>(c));
  }
  return ergebnis;
}

}  // namespace ferolith
