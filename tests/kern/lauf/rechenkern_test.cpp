// The kernel error and the ASCII form of deck texts.
#include "kern/lauf/rechenkern.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ferolith
