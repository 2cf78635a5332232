#include "kern/grund/zeichen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zeichen = ferolith::Zeichen;

TEST(Zeichen, GrossUndKlein) {
  struct Fall {
    const char* text;
    const char* gross;
    const char* klein;
  };
  const Fall faelle[] = {
      {"Gw 1", "GW 1", "gw 1"},
      {"straße", "STRASSE", "straße"},
      {"ÄÖÜ äöü", "ÄÖÜ ÄÖÜ", "äöü äöü"},
      {"İ", "İ", "i\u0307"},
      {"ΣΑΣ", "ΣΑΣ", "σας"},
      {"ﬁ", "FI", "ﬁ"},
      {"", "", ""},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.text);
    EXPECT_EQ(Zeichen::gross(fall.text), fall.gross);
    EXPECT_EQ(Zeichen::klein(fall.text), fall.klein);
  }
}

TEST(Zeichen, Grenzen) {
  struct Fall {
    std::string text;
    std::vector<std::size_t> grenzen;
  };
  const Fall faelle[] = {
      {"", {0}},
      {"ab", {0, 1, 2}},
      {"a\r\nb", {0, 1, 3, 4}},
      {"a\n\rb", {0, 1, 2, 3, 4}},
      {"e\u0301x", {0, 3, 4}},
      {"ä€", {0, 2, 5}},
      {"\U0001F1E9\U0001F1EA!", {0, 8, 9}},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.text);
    EXPECT_EQ(Zeichen::grenzen(fall.text), fall.grenzen);
  }
}

TEST(Zeichen, Klassen) {
  for (const char* buchstabe : {"a", "Z", "ä", "ß", "Δ", "日", "e\u0301", "Ⅳ"}) {
    SCOPED_TRACE(buchstabe);
    EXPECT_TRUE(Zeichen::istBuchstabe(buchstabe));
  }
  for (const char* ziffer : {"0", "9", "\u0663", "½", "Ⅳ", "１"}) {
    SCOPED_TRACE(ziffer);
    EXPECT_TRUE(Zeichen::istZiffer(ziffer));
  }
  for (const char* anderes : {"", "_", ".", " ", "\t", "×", "\u0301", "\xff"}) {
    SCOPED_TRACE(anderes);
    EXPECT_FALSE(Zeichen::istBuchstabe(anderes));
    EXPECT_FALSE(Zeichen::istZiffer(anderes));
  }
  EXPECT_FALSE(Zeichen::istZiffer("a"));
  EXPECT_FALSE(Zeichen::istBuchstabe("7"));
}

TEST(Zeichen, ZeilenUndRaender) {
  using Liste = std::vector<std::string_view>;
  EXPECT_EQ(Zeichen::zeilen("a\r\nb", false), (Liste{"a", "", "b"}));
  EXPECT_EQ(Zeichen::zeilen("a\r\nb", true), (Liste{"a", "b"}));
  EXPECT_EQ(Zeichen::zeilen("a\vb\fc\u0085d\u2028e\u2029f\n", true),
            (Liste{"a", "b", "c", "d", "e", "f", ""}));
  EXPECT_EQ(Zeichen::zeilen("", true), (Liste{""}));
  // Tabs and no-break spaces are not line breaks.
  EXPECT_EQ(Zeichen::zeilen("a\tb\u00a0c", true), (Liste{"a\tb\u00a0c"}));

  EXPECT_EQ(Zeichen::ohneRand(" \t\u00a0\u2003a b\u3000 "), "a b");
  EXPECT_EQ(Zeichen::ohneRand("\u200ba\u200b"), "\u200ba\u200b");
  EXPECT_EQ(Zeichen::ohneRand(" \t "), "");
  EXPECT_EQ(Zeichen::ohneRand("\xff "), "\xff");
  EXPECT_EQ(Zeichen::ohneRand("\na\r"), "\na\r");

  EXPECT_EQ(Zeichen::ohneRandUndUmbruch(" \t\n\r\v\f\u0085\u2028\u2029\u00a0a\nb\u3000\r\n"),
            "a\nb");
  EXPECT_EQ(Zeichen::ohneRandUndUmbruch("\u200ba\u200b"), "\u200ba\u200b");
  EXPECT_EQ(Zeichen::ohneRandUndUmbruch(" \n\t"), "");

  EXPECT_EQ(Zeichen::gueltig("a\xff\xc3"), "a\uFFFD\uFFFD");
  EXPECT_EQ(Zeichen::gueltig("äb"), "äb");
}

TEST(Zeichen, UngueltigeFolgenUndIhreStelle) {
  // Each longest valid beginning of a sequence is one replacement character, as ICU counts
  // them; a sequence cut off by the end of the text counts too.
  const struct {
    std::string text;
    std::size_t stelle;
    std::string gueltig;
  } faelle[] = {
      {"", 0, ""},
      {"äb", 3, "äb"},
      {"a\xEF\xBF", 1, "a\uFFFD"},
      {"\xEF\xBF\xBD", 3, "\uFFFD"},
      {"\xF0\x9F\x98x\xF0\x9F\x98\x80", 0, "\uFFFDx\U0001F600"},
      {"\xED\xA0\x80!", 0, "\uFFFD\uFFFD\uFFFD!"},
      {"ok\xC0\xAF", 2, "ok\uFFFD\uFFFD"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(::testing::PrintToString(f.text));
    EXPECT_EQ(Zeichen::ungueltigAb(f.text), f.stelle);
    EXPECT_EQ(Zeichen::gueltig(f.text), f.gueltig);
    EXPECT_EQ(Zeichen::ungueltigAb(Zeichen::gueltig(f.text)), f.gueltig.size());
  }
}
