// The kernel error and the ASCII form of deck texts.
#include "kern/lauf/rechenkern.hpp"

#include <gtest/gtest.h>
#include <unicode/translit.h>
#include <unicode/uscript.h>

#include <memory>
#include <string>

namespace ferolith {
namespace {

TEST(KernFehlerTest, BeschreibungIstDerText) {
  try {
    throw KernFehler("nec2c nicht gefunden");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "nec2c nicht gefunden");
  }
}

TEST(AsciiTest, MachtDeckTexteZuAscii) {
  const struct {
    const char* text;
    const char* ascii;
  } faelle[] = {
      {"CM Länge über Öse, Größe", "CM Lange uber Ose, Groe"},
      {"CM café, naïve, façade, Ångström, Dvořák", "CM cafe, naive, facade, Angstrom, Dvorak"},
      {"GW 1 21 0 0 0 0 0 λ/4 0.001", "GW 1 21 0 0 0 0 0 lambda/4 0.001"},
      {"CM λλ Λ", "CM lambdalambda L"},
      {"CM Antenne 📡 fertig 🎉", "CM Antenne  fertig "},
      {"CM\tTab\r\nZeile\nEnde\n", "CM\tTab\r\nZeile\nEnde\n"},
      {"CM Ω Ψ", "CM O PS"},
      {"CM Антенна", "CM Antenna"},
      {"", ""},
      {"CM kaputt \xff\xfe ende", "CM kaputt  ende"},
  };
  for (const auto& fall : faelle) {
    EXPECT_EQ(ascii(fall.text), fall.ascii) << fall.text;
  }
}

TEST(AsciiTest, LangeZeilenWieKurze) {
  // The text goes to the transliteration in pieces; a line of 300 kB, with or without
  // blanks, comes out as its words one by one would.
  const struct {
    std::string wort;
    std::string ascii;
  } faelle[] = {
      {"Länge λ/4 über Äther ", "Lange lambda/4 uber Ather "},
      {"ä", "a"},
      {"λ", "lambda"},
      {"Дипо́ль", "Dipol"},
      {"\xff", ""},
  };
  for (const auto& fall : faelle) {
    std::string lang = "CM ";
    std::string erwartet = "CM ";
    for (std::size_t i = 0; lang.size() < 300'000; ++i) {
      lang += fall.wort;
      erwartet += fall.ascii;
    }
    lang += "\nEN\n";
    erwartet += "\nEN\n";
    EXPECT_TRUE(ascii(lang) == erwartet) << fall.wort;
  }
}

TEST(AsciiTest, LateinischeTexteOhneUmschriftWieMitIhr) {
  // Texts of Latin, common and inherited characters (every such character of the Basic
  // Multilingual Plane, between Latin letters and alone) lose their diacritics the short way;
  // what comes out is what ICU's transliteration gives.
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::Transliterator> umschrift(icu::Transliterator::createInstance(
      "Any-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
  ASSERT_TRUE(U_SUCCESS(status));
  const auto erwartet = [&umschrift](const std::string& text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    umschrift->transliterate(u);
    std::string ergebnis;
    for (int32_t i = 0; i < u.length(); ++i)
      if (u.charAt(i) < 0x80) ergebnis.push_back(static_cast<char>(u.charAt(i)));
    return ergebnis;
  };
  int geprueft = 0;
  for (UChar32 c = 0x80; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    UErrorCode fehler = U_ZERO_ERROR;
    const UScriptCode schrift = uscript_getScript(c, &fehler);
    if (schrift != USCRIPT_LATIN && schrift != USCRIPT_COMMON && schrift != USCRIPT_INHERITED)
      continue;
    std::string zeichen;
    icu::UnicodeString(c).toUTF8String(zeichen);
    for (const std::string& text : {"CM a" + zeichen + "b", zeichen, "Ärger " + zeichen + "é"}) {
      ASSERT_EQ(ascii(text), erwartet(text)) << std::hex << "U+" << c;
    }
    ++geprueft;
  }
  EXPECT_GT(geprueft, 5000);
}

}  // namespace
}  // namespace ferolith
