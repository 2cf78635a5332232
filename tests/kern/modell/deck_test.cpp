// Deck text (reading, writing, comment wrapping) and the numeric kernel deck.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fehlermeldung.hpp"
#include "kern/modell/modell.hpp"
#include "modell/testmodell.hpp"

using ferolith::Frequenzbereich;
using ferolith::Karte;
using ferolith::Modell;
using ferolith::Variable;
using ferolith::Variablentabelle;
using ferolith::Ausdruck::Fehler;
namespace test = ferolith::test;
using ferolith::test::modellAus;

namespace {

using Texte = std::vector<std::string>;

// The document with the variables and cards of `modell`, identifiers ignored.
std::string inhalt(const Modell& modell) {
  // Flattens the name, z0 (as written by Modell::zahl), comments in brackets, variables in braces
  // and cards in angle brackets, with i:/r: prefixes marking integer and real fields; e.g. a
  // document D holding only the card GW 1 gives 'D|50|<GW i:1>'.
  std::string text = modell.name + "|" + Modell::zahl(modell.z0) + "|";
  for (const auto& k : modell.kommentar) text += "[" + k + "]";
  for (const Variable& v : modell.variablen) text += "{" + v.name + "=" + v.ausdruck + "}";
  for (const Karte& k : modell.karten) {
    text += "<" + k.typ;
    for (const auto& f : k.ganz) text += " i:" + f;
    for (const auto& f : k.reell) text += " r:" + f;
    text += ">";
  }
  return text;
}

// Runs aufruf and returns the message of the Ausdruck::Fehler it throws.
std::string fehlerVon(const auto& aufruf) { return test::meldungVon<Fehler>(aufruf); }

}  // namespace

TEST(DeckText, ZeilenLesen) {
  struct Fall {
    const char* text;
    const char* inhalt;
  };
  // Cases show that the first two characters form the upper-cased type and the rest splits into
  // fields at blanks and commas ("Hallo Welt" gives HA with fields llo and Welt, "äb" gives ÄB). A
  // line starting with a digit, with a digit as its second character, with an apostrophe, or with
  // a CE or lone letter makes no card. SY text after an apostrophe is dropped.
  const Fall faelle[] = {
      {"cm  Hallo  ", "Hallo|50|[Hallo]"},
      {"CM", "D|50|[]"},
      {"CM\nCM zwei", "D|50|[][zwei]"},
      {"CM 'a' b", "'a' b|50|['a' b]"},
      {"SY a=1, b = a*2 ' note", "D|50|{a=1}{b=a*2}"},
      {"SY a=", "D|50|"},
      {"SY =5", "D|50|"},
      {"SY ==a=5", "D|50|{==a=5}"},
      {"SY b=1, =a=1", "D|50|{b=1}{=a=1}"},
      {"SY a= ,b=1", "D|50|{a=}{b=1}"},
      {"SY a = ", "D|50|"},
      {"SY x=y=2", "D|50|{x=y=2}"},
      {"SY ,,a=1,,", "D|50|{a=1}"},
      {"sy\tL\t=\t10 cm", "D|50|{L=10 cm}"},
      {"gw 1,5 0 0 0 ,0 0 1 0.001 ' dipole", "D|50|<GW i:1 i:5 r:0 r:0 r:0 r:0 r:0 r:1 r:0.001>"},
      {"GW 1 5 1 2 3 4 5 6 7 8 9 10", "D|50|<GW i:1 i:5 r:1 r:2 r:3 r:4 r:5 r:6 r:7 r:8 r:9 r:10>"},
      {"GW 1", "D|50|<GW i:1>"},
      {"12 3 4", "D|50|"},
      {"G1 2 3", "D|50|"},
      {"' GW 1 2", "D|50|"},
      {"Hallo Welt", "D|50|<HA i:llo i:Welt>"},
      {"EN", "D|50|<EN>"},
      {"ce anything at all", "D|50|"},
      {"X", "D|50|"},
      {"  \t  ", "D|50|"},
      {"ex 0 1 3 0 1 0", "D|50|<EX i:0 i:1 i:3 i:0 r:1 r:0>"},
      {"äb 1", "D|50|<ÄB i:1>"},
      // Older decks write the interaction distance alone; with more fields the table counts.
      {"KH 0.5", "D|50|<KH r:0.5>"},
      {"kh 0 0 0 0 0.5", "D|50|<KH i:0 i:0 i:0 i:0 r:0.5>"},
      {"KH 0.5 1", "D|50|<KH i:0.5 i:1>"},
      // Surface patches: two integer fields, then the coordinates as real fields.
      {"SP 0 0 1.00000E-01 0.2 0.3 90 0 0.01",
       "D|50|<SP i:0 i:0 r:1.00000E-01 r:0.2 r:0.3 r:90 r:0 r:0.01>"},
      {"SM 4 2 0 0 1 0.4 0 1", "D|50|<SM i:4 i:2 r:0 r:0 r:1 r:0.4 r:0 r:1>"},
      {"SC 0 0 0.4 0.2 1", "D|50|<SC i:0 i:0 r:0.4 r:0.2 r:1>"},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.text);
    // D is the fallback name given to lesen, so it shows whenever no nonempty first comment
    // supplies one; 50 is the default z0.
    EXPECT_EQ(inhalt(Modell::lesen(fall.text, "D")), fall.inhalt);
  }
}

TEST(DeckText, ZeilenumbruecheUndRaender) {
  const std::string erwartet = "eins|50|[eins][zwei]<GW i:1 i:2><EN>";
  // Each separator, including NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR, splits the same four
  // lines, and a trailing separator adds nothing.
  for (const char* trenner : {"\n", "\r\n", "\r", "\v", "\f", "\u0085", "\u2028", "\u2029"}) {
    SCOPED_TRACE(trenner);
    const std::string t(trenner);
    EXPECT_EQ(inhalt(Modell::lesen("CM eins" + t + "CM zwei" + t + "GW 1 2" + t + "EN" + t, "D")),
              erwartet);
  }
  // Leading and trailing white space of any kind, no-break spaces included, is trimmed.
  EXPECT_EQ(inhalt(Modell::lesen("\u00a0\t CM eins\u3000\n  CM zwei\n\tGW 1 2\nEN", "D")),
            erwartet);
  // Ill-formed UTF-8 is read as replacement characters, never as broken text.
  EXPECT_EQ(inhalt(Modell::lesen("CM a\xff\xfe b", "D")), "a\uFFFD\uFFFD b|50|[a\uFFFD\uFFFD b]");
}

TEST(DeckText, NameAusErstemKommentar) {
  // Only the first comment line is taken as the name; an empty one falls back to the given name,
  // not to a later comment.
  EXPECT_EQ(Modell::lesen("CM Yagi\nCM 3 Elemente", "datei").name, "Yagi");
  EXPECT_EQ(Modell::lesen("CM\nCM Yagi", "datei").name, "datei");
  EXPECT_EQ(Modell::lesen("GW 1 2", "datei").name, "datei");
  // An empty text still yields z0 = 50.
  EXPECT_EQ(Modell::lesen("", "datei").z0, 50);
}

TEST(DeckText, Schreiben) {
  Modell modell;
  // A default Modell writes its name as a comment followed by CE.
  EXPECT_EQ(modell.schreiben(), "CM Neue Antenne\nCE\n");
  EXPECT_EQ(Modell::lesen(modell.schreiben(), "x").name, "Neue Antenne");

  modell.kommentar = {"Dipol", "", "für 14 MHz"};
  modell.variablen = {Variable("L", "10"), Variable("h", "L/2")};
  // These cards show the written form: fields are padded with 0 and cut to the table's counts, an
  // empty field becomes 0, free text is dropped, CM and CE cards in the list are not written, and
  // EN loses its fields.
  modell.karten = {Karte("FR", {"0", "1"}, {"14.1"}),
                   Karte("GW", {"1"}, {"", "0", "h"}, "Notiz"),
                   Karte("CM", {"1"}),
                   Karte("CE"),
                   Karte("SY", {"a=1"}),
                   Karte("EN", {"7"}),
                   Karte("GE", {"0", "9", "9"}, {"9"})};
  // z0 does not appear in the written text below.
  modell.z0 = 75;
  EXPECT_EQ(modell.schreiben(),
            "CM Dipol\nCM \nCM für 14 MHz\nCE\n"
            "SY L=10\nSY h=L/2\n"
            "FR 0 1 0 0 14.1 0\n"
            "GW 1 0 0 0 h 0 0 0 0\n"
            "SY a=1 0 0 0 0 0 0 0 0 0\n"
            "EN\n"
            "GE 0\n");
}

TEST(DeckText, RundreiseErreichtFestpunkt) {
  const std::string text =
      "cm  Dipol für 20 m\n"
      "CM " +
      std::string(100, 'x') +
      "\n"
      "ce\n"
      "SY L=c0/14.1/2, h=L/2 ' halbe Länge\n"
      "SY Höhe = 10 ft\n"
      "gw 1,21, 0 -h 0 , 0 h 0 1mm extra\n"
      "GH 2 40 0.1 1 0.2 0.2 0.2 0.2 1mm\n"
      "ex 0 1 11 0 1\n"
      "FR 0 1 0 0 14.1\n"
      "rp 0 1 1 1000 90 0 0 0\n"
      "EN\n";
  const Modell eins = Modell::lesen(text, "datei");
  const std::string geschrieben = eins.schreiben();
  const Modell zwei = Modell::lesen(geschrieben, "datei");
  // One write reaches a fixed point: writing what was read back gives the same text again.
  EXPECT_EQ(zwei.schreiben(), geschrieben);
  EXPECT_EQ(Modell::lesen(zwei.schreiben(), "datei").schreiben(), geschrieben);
  // Two readings hold the same content but fresh identifiers, so they are unequal.
  EXPECT_NE(eins, zwei);
  // The 100-character comment wraps at width 70 into two lines, so three comments in all.
  EXPECT_EQ(zwei.kommentar.size(), 3u);
  EXPECT_EQ(zwei.name, "Dipol für 20 m");
  EXPECT_EQ(inhalt(Modell::lesen(geschrieben, "x")), inhalt(zwei));
  // Fields are padded and cut to the table's counts on the way.
  EXPECT_EQ(zwei.karten[0].reell, (Texte{"0", "-h", "0", "0", "h", "0", "1mm"}));
  // Card 2 is the EX card, whose single real field 1 is padded to six.
  EXPECT_EQ(zwei.karten[2].reell, (Texte{"1", "0", "0", "0", "0", "0"}));
}

TEST(DeckText, KommentarUmbruch) {
  struct Fall {
    std::string kommentar;
    int breite;
    Texte zeilen;
  };
  const std::string hundert(100, 'x');
  // Runs of spaces collapse and are trimmed, but a tab inside the text stays; words wrap at the
  // width, and with width 0 each line takes one character.
  const Fall faelle[] = {
      {"", 70, {"CM "}},
      {"   ", 70, {"CM "}},
      {"  a   b  ", 70, {"CM a b"}},
      {"a\tb", 70, {"CM a\tb"}},
      {hundert, 70, {"CM " + std::string(70, 'x'), "CM " + std::string(30, 'x')}},
      {std::string(140, 'x'), 70, {"CM " + std::string(70, 'x'), "CM " + std::string(70, 'x')}},
      {"ab cd ef", 5, {"CM ab cd", "CM ef"}},
      {"abcde f", 5, {"CM abcde", "CM f"}},
      {"a abcdefghijkl b", 5, {"CM a", "CM abcde", "CM fghij", "CM kl b"}},
      // Characters are user-perceived: "ä" as a with a combining diaeresis counts once.
      {"a\u0308a\u0308a\u0308 xx", 6, {"CM a\u0308a\u0308a\u0308 xx"}},
      {"ü€ü€", 2, {"CM ü€", "CM ü€"}},
      // A line break always starts a new comment line: no part can turn into a card.
      {"eins\nGW 1 2", 70, {"CM eins", "CM GW 1 2"}},
      {"eins\r\nzwei\rdrei\u2028vier", 70, {"CM eins", "CM zwei", "CM drei", "CM vier"}},
      {"eins\n\nzwei", 70, {"CM eins", "CM ", "CM zwei"}},
      {"eins\vzwei\fdrei\u0085vier", 70, {"CM eins", "CM zwei", "CM drei", "CM vier"}},
      // A long word, ASCII or not, is cut after as many characters as the width.
      {std::string(7, 'x') + "ü" + std::string(3, 'x'), 4, {"CM xxxx", "CM xxxü", "CM xxx"}},
      {std::string(150, 'x') + " a",
       70,
       {"CM " + std::string(70, 'x'), "CM " + std::string(70, 'x'),
        "CM " + std::string(10, 'x') + " a"}},
      {"abc", 0, {"CM a", "CM b", "CM c"}},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.kommentar);
    // kommentarZeilen returns complete deck lines, each with its "CM " prefix.
    EXPECT_EQ(Modell::kommentarZeilen(fall.kommentar, fall.breite), fall.zeilen);
  }
}

TEST(DeckText, ZeilenumbruchImNamenWirdKeineKarte) {
  Modell modell;
  modell.name = "Dipol\nGW 1 5 0 0 0 0 0 1 0.001\nEN";
  const Modell gelesen = Modell::lesen(modell.schreiben(), "x");
  // The name's line breaks become separate comment lines, so none of them reads back as a card.
  EXPECT_TRUE(gelesen.karten.empty());
  EXPECT_EQ(gelesen.kommentar, (Texte{"Dipol", "GW 1 5 0 0 0 0 0 1 0.001", "EN"}));
  // deck() writes the name as comments and CE, and adds XQ 0 and EN since the document has no
  // cards.
  EXPECT_EQ(modell.deck(), "CM Dipol\nCM GW 1 5 0 0 0 0 0 1 0.001\nCM EN\nCE\nXQ 0\nEN\n");
  modell.kommentar = {"a\u2029FR 0 1 0 0 7"};
  EXPECT_TRUE(Modell::lesen(modell.schreiben(), "x").karten.empty());
}

TEST(DeckText, ZeilenumbruchInEinemFeldWirdKeineZeile) {
  // Every kind of line break, inside a card type, a card field, a variable's name and its
  // formula: the written text keeps one line per card and variable, and reads back as such.
  for (const std::string umbruch : {"\n", "\r", "\r\n", "\v", "\f", "\u0085", "\u2028", "\u2029"}) {
    SCOPED_TRACE(::testing::PrintToString(umbruch));
    // Breaks are placed inside integer and real fields, a variable name and a formula; each one is
    // written as a space, as the names read back below show.
    const Modell modell =
        modellAus({Karte("GW", {"1", "5" + umbruch + "EN"}, {"0", "0" + umbruch + "GW 9 9", "0"}),
                   Karte("EX", {"0", "1", "3", "0"}, {"1", "0"})},
                  {Variable("h" + umbruch + "FR", "2*" + umbruch + "3")});
    const std::string text = modell.schreiben();
    const Modell gelesen = Modell::lesen(text, "x");
    ASSERT_EQ(gelesen.karten.size(), 2u) << text;
    ASSERT_EQ(gelesen.variablen.size(), 1u) << text;
    EXPECT_EQ(gelesen.karten[0].typ, "GW");
    // The text EN after the break is cut away by the table's two-integer limit.
    EXPECT_EQ(gelesen.karten[0].ganz, (Texte{"1", "5"}));
    EXPECT_EQ(gelesen.variablen[0].name, "h FR");
    EXPECT_EQ(gelesen.variablen[0].ausdruck, "2* 3");
    // A break in the type itself: the card cannot be read back, but makes no card either.
    const Modell typ = modellAus({Karte("G" + umbruch + "W", {"1", "5"}), Karte("EN")}, {});
    // Only the EN card reads back; the broken GW line yields no card.
    EXPECT_EQ(Modell::lesen(typ.schreiben(), "x").karten.size(), 1u) << typ.schreiben();
  }
}

TEST(DeckText, ZweitesSpeichernGleichtDemErsten) {
  // Comments wrapped so that white space the reader trims lands at a line's edge, or holding
  // bytes that are no UTF-8: what is written reads back into the same text.
  const std::string voll(70, 'x');
  const std::string kommentare[] = {
      voll + " \tZweite Zeile beginnt mit einem Tabulator",
      voll + "\t\tweiter",
      "Ende mit Tabulator\t",
      "\t",
      voll + " \u00a0\u3000 Leerzeichen anderer Art \u2003",
      "a\xff b \xEF\xBF",
      voll + " \t \t " + voll,
      std::string(69, 'y') + "\t" + voll,
  };
  // Variables whose name or formula the reader divides or passes over unless written in a
  // form of their own.
  const std::vector<Variable> variablen = {
      Variable("\xF0", "1"),
      Variable("", "x"),
      Variable("a", ""),
      Variable("=", "== =b =0"),
      Variable("=====", "==b c=0"),
      Variable(" a =b", "\t2 "),
  };
  for (const std::string& kommentar : kommentare) {
    SCOPED_TRACE(::testing::PrintToString(kommentar));
    // The real field is a single byte that is no UTF-8, so replacement characters must also write
    // back unchanged.
    Modell modell = modellAus({Karte("GW", {"1"}, {"\xC3"})}, variablen);
    modell.kommentar = {kommentar, "zweiter"};
    const std::string erstes = modell.schreiben();
    const std::string zweites = Modell::lesen(erstes, "x").schreiben();
    EXPECT_EQ(zweites, erstes);
  }
}

TEST(DeckText, WasDasSchreibenNichtUeberlebt) {
  Modell modell = modellAus({Karte("GW", {"1", "5"}, {"a b", "c,d", "e\tf", "g'h"})},
                            {Variable("v", "1,2"), Variable("w", "3'4")});
  const Modell gelesen = Modell::lesen(modell.schreiben(), "x");
  // Blanks, commas and tabs split a real field into several, and an apostrophe ends the line, so
  // "g'h" leaves only g; the seven fields fill the table exactly.
  EXPECT_EQ(gelesen.karten[0].reell, (Texte{"a", "b", "c", "d", "e", "f", "g"}));
  ASSERT_EQ(gelesen.variablen.size(), 2u);
  // A comma splits the SY entry, leaving v=1; the apostrophe cuts w's formula to 3.
  EXPECT_EQ(gelesen.variablen[0].ausdruck, "1");
  EXPECT_EQ(gelesen.variablen[1].ausdruck, "3");
}

TEST(KernDeck, LeeresDokument) { EXPECT_EQ(Modell().deck(), "CM Neue Antenne\nCE\nXQ 0\nEN\n"); }

TEST(KernDeck, FelderAusFormeln) {
  const Modell modell =
      modellAus({Karte("GW", {"1", "5"}, {"0", "0", "H", "0", "0", "h+L", "0.001"})},
                {Variable("L", "10"), Variable("h", "l/2")});
  // Names match case-insensitively: H resolves to h = l/2 = 5, and h+L = 15.
  EXPECT_EQ(modell.deck(), "CM Neue Antenne\nCE\nGW 1 5 0 0 5 0 0 15 0.001\nXQ 0\nEN\n");
}

TEST(KernDeck, GanzzahlenRunden) {
  struct Fall {
    const char* formel;
    const char* text;
  };
  const Fall faelle[] = {
      {"2.5", "3"},  {"-2.5", "-3"},  {"7/2", "4"}, {"2.49", "2"},
      {"-0.4", "0"}, {"0", "0"},      {"+7", "7"},  {"1e15", "1000000000000000"},
      {"", "0"},     {"-2.51", "-3"}, {"0.5", "1"}, {"-9007199254740993", "-9007199254740992"}};
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.formel);
    const Modell modell = modellAus({Karte("XQ", {fall.formel})});
    EXPECT_EQ(modell.deck(), std::string("CM Neue Antenne\nCE\nXQ ") + fall.text + "\nEN\n");
  }
}

TEST(KernDeck, FehlendeUndUeberzaehligeFelder) {
  const Modell modell =
      modellAus({Karte("GW", {"1", "5"}, {"1", "2", "3"}), Karte("GE", {"0", "1"}, {"2"}),
                 Karte("KH", {}, {"0.5"}), Karte("GC", {"0", "0"}, {"1.1", "0.001", "0.002"}),
                 Karte("ZZ"), Karte("EN", {"1"}, {"2"})});
  // An unknown type such as ZZ is written with ten zero fields; GE keeps only one integer, KH pads
  // its four integers before 0.5, and EN drops its fields, with XQ 0 placed before it.
  EXPECT_EQ(modell.deck(),
            "CM Neue Antenne\nCE\n"
            "GW 1 5 1 2 3 0 0 0 0\n"
            "GE 0\n"
            "KH 0 0 0 0 0.5\n"
            "GC 0 0 1.1 0.001 0.002\n"
            "ZZ 0 0 0 0 0 0 0 0 0 0\n"
            "XQ 0\n"
            "EN\n");
}

TEST(KernDeck, Ueberschreiben) {
  const Modell modell = modellAus({Karte("GW", {"1", "5"}, {"0", "0", "0", "0", "0", "l", "x"})},
                                  {Variable("L", "10"), Variable("x", "L*2")});
  // Override keys replace a variable's value: l = 20 gives x = L*2 = 40, while x = 1 replaces x's
  // own formula but leaves L at 10.
  EXPECT_EQ(modell.deck({{"l", 20}}), "CM Neue Antenne\nCE\nGW 1 5 0 0 0 0 0 20 40\nXQ 0\nEN\n");
  EXPECT_EQ(modell.deck({{"x", 1}}), "CM Neue Antenne\nCE\nGW 1 5 0 0 0 0 0 10 1\nXQ 0\nEN\n");
  EXPECT_EQ(modell.deck({{"fremd", 3}}), modell.deck());
  // Keys are lower-case names; an upper-case key matches nothing.
  EXPECT_EQ(modell.deck({{"L", 3}}), modell.deck());
}

TEST(KernDeck, RpWeglassenUndXq) {
  const Karte fr("FR", {"0", "1"}, {"14"});
  const Karte rp("RP", {"0", "1", "1", "1000"}, {"90", "0"});
  // The third argument drops RP cards. In these cases XQ 0 is added only when neither an XQ card
  // nor an RP card is written, and an existing XQ card keeps its own field.
  EXPECT_EQ(modellAus({fr, rp}).deck({}, std::nullopt, true),
            "CM Neue Antenne\nCE\nFR 0 1 0 0 14 0\nXQ 0\nEN\n");
  EXPECT_EQ(modellAus({fr, rp}).deck(),
            "CM Neue Antenne\nCE\nFR 0 1 0 0 14 0\nRP 0 1 1 1000 90 0 0 0 0 0\nEN\n");
  EXPECT_EQ(modellAus({fr, Karte("XQ"), rp}).deck({}, std::nullopt, true),
            "CM Neue Antenne\nCE\nFR 0 1 0 0 14 0\nXQ 0\nEN\n");
  EXPECT_EQ(modellAus({fr, Karte("XQ", {"1"}), Karte("EN")}).deck(),
            "CM Neue Antenne\nCE\nFR 0 1 0 0 14 0\nXQ 1\nEN\n");
  // "XQ 0" goes before the first EN; no second EN follows, cards behind EN stay behind it.
  EXPECT_EQ(modellAus({fr, Karte("EN"), Karte("GW", {"1", "1"})}).deck(),
            "CM Neue Antenne\nCE\nFR 0 1 0 0 14 0\nXQ 0\nEN\nGW 1 1 0 0 0 0 0 0 0\n");
  // Comment, CE and SY cards never reach the kernel.
  EXPECT_EQ(modellAus({Karte("CM", {"x"}), Karte("CE"), Karte("SY", {"a=1"}), fr}).deck(),
            "CM Neue Antenne\nCE\nFR 0 1 0 0 14 0\nXQ 0\nEN\n");
}

TEST(KernDeck, FrErsetzen) {
  const Karte a("FR", {"0", "1"}, {"7"});
  const Karte b("FR", {"0", "1"}, {"21"});
  const Karte ersatz("FR", {"0", "3"}, {"f", "0.5"});
  const std::vector<Variable> variablen{Variable("f", "14")};
  // The replacement takes the place of the first FR card, and later FR cards are dropped; its
  // formula f resolves from the document's variables.
  EXPECT_EQ(modellAus({Karte("GE"), a, Karte("EX"), b}, variablen).deck({}, ersatz),
            "CM Neue Antenne\nCE\nGE 0\nFR 0 3 0 0 14 0.5\nEX 0 0 0 0 0 0 0 0 0 0\nXQ 0\nEN\n");
  EXPECT_EQ(modellAus({Karte("GE"), a, Karte("EX"), b}, variablen).deck(),
            "CM Neue Antenne\nCE\nGE 0\nFR 0 1 0 0 7 0\nEX 0 0 0 0 0 0 0 0 0 0\nFR 0 1 0 0 21 0\n"
            "XQ 0\nEN\n");
  // With no FR card to replace, nothing is inserted.
  EXPECT_EQ(modellAus({Karte("GE")}, variablen).deck({}, ersatz),
            "CM Neue Antenne\nCE\nGE 0\nXQ 0\nEN\n");
  // The override table reaches the replacement card too.
  EXPECT_EQ(modellAus({a}, variablen).deck({{"f", 28}}, ersatz),
            "CM Neue Antenne\nCE\nFR 0 3 0 0 28 0.5\nXQ 0\nEN\n");
}

TEST(KernDeck, Fehler) {
  // Variables are evaluated in order, so a cannot use b defined after it.
  EXPECT_EQ(fehlerVon([] {
              modellAus({}, {Variable("a", "b*2"), Variable("b", "1")}).deck();
            }),
            "Variable 'b' unbekannt");
  EXPECT_EQ(fehlerVon([] {
              // The message gives the name lower-cased, as it is looked up.
              modellAus({Karte("GW", {"1", "5"}, {"0", "Z"})}).deck();
            }),
            "Variable 'z' unbekannt");
  // Integer fields are evaluated before real fields.
  EXPECT_EQ(fehlerVon([] {
              modellAus({Karte("GW", {"1", "n"}, {"q"})}).deck();
            }),
            "Variable 'n' unbekannt");
  // An integer field must evaluate to a finite number within the 64-bit range; 1e19 lies above it.
  EXPECT_EQ(fehlerVon([] { modellAus({Karte("XQ", {"1/0"})}).deck(); }),
            "Keine ganze Zahl: '1/0' ergibt INF");
  EXPECT_THAT(fehlerVon([] { modellAus({Karte("XQ", {"0/0"})}).deck(); }),
              testing::MatchesRegex("Keine ganze Zahl: '0/0' ergibt -?NAN"));
  EXPECT_EQ(fehlerVon([] { modellAus({Karte("XQ", {"1e19"})}).deck(); }),
            "Keine ganze Zahl: '1e19' ergibt 1.000000000E+19");
  // A real field that divides by zero is carried to the kernel as written.
  EXPECT_EQ(modellAus({Karte("GS", {}, {"1/0"})}).deck(),
            "CM Neue Antenne\nCE\nGS 0 0 INF\nXQ 0\nEN\n");
  // A later variable of the same name replaces the earlier value below it.
  const Modell zweimal =
      modellAus({Karte("GS", {}, {"a"})}, {Variable("a", "1"), Variable("A", "a+1")});
  // Names compare case-insensitively: A replaces a, and a+1 uses the earlier a = 1, giving 2.
  EXPECT_EQ(zweimal.variablenWerte({}), (Variablentabelle{{"a", 2}}));
}

TEST(KernDeck, VariablenWerte) {
  const Modell modell = modellAus({}, {Variable("Lambda", "c0/14"), Variable("L", "Lambda/2"),
                                       Variable("Höhe", "10 ft"), Variable("r", "1mm")});
  const Variablentabelle werte = modell.variablenWerte({});
  ASSERT_EQ(werte.size(), 4u);
  // Keys are the lower-cased names; c0 is 299.792458, and units such as ft and mm are turned into
  // metres.
  EXPECT_DOUBLE_EQ(werte.at("lambda"), 299.792458 / 14);
  EXPECT_DOUBLE_EQ(werte.at("l"), 299.792458 / 14 / 2);
  EXPECT_DOUBLE_EQ(werte.at("höhe"), 3.048);
  EXPECT_DOUBLE_EQ(werte.at("r"), 0.001);
  // An override of lambda flows into L = 20/2 = 10, and keys naming no variable are not added.
  const Variablentabelle ueber = modell.variablenWerte({{"lambda", 20}, {"unbekannt", 1}});
  EXPECT_EQ(ueber.at("l"), 10);
  EXPECT_EQ(ueber.count("unbekannt"), 0u);
}

TEST(KernDeck, Frequenzen) {
  const auto bereich = [](std::vector<std::string> ganz, std::vector<std::string> reell) {
    // The first FR card gives the range; the second one never does.
    return modellAus({Karte("GE"), Karte("FR", std::move(ganz), std::move(reell)),
                      Karte("FR", {"0", "9"}, {"1", "1"})},
                     {Variable("n", "41")})
        .frequenzen();
  };
  EXPECT_EQ(bereich({"0", "41"}, {"13.8", "0.02"}), (Frequenzbereich{13.8, 0.02, 41}));
  // The count may be a formula; N resolves to the variable n = 41.
  EXPECT_EQ(bereich({"0", "N"}, {"13.8", "0.02"}), (Frequenzbereich{13.8, 0.02, 41}));
  // Counts of 0 or below give 1, and 2.9 gives 2.
  EXPECT_EQ(bereich({"0", "0"}, {"7"}).anzahl, 1);
  EXPECT_EQ(bereich({"0", "-3"}, {"7"}).anzahl, 1);
  EXPECT_EQ(bereich({"0", "2.9"}, {"7"}).anzahl, 2);
  // Missing fields give start 14, step 0 and count 1, the same as a document with no FR card.
  EXPECT_EQ(bereich({"0"}, {}), (Frequenzbereich{14, 0, 1}));
  EXPECT_EQ(Modell().frequenzen(), (Frequenzbereich{14, 0, 1}));
  // Unlike deck(), an empty field here raises an error.
  EXPECT_EQ(fehlerVon([&] { bereich({"0", ""}, {"7"}); }), "Ausdruck endet zu frueh");
  EXPECT_EQ(fehlerVon([&] { bereich({"0", "1"}, {"", "1"}); }), "Ausdruck endet zu frueh");
  EXPECT_EQ(fehlerVon([&] { bereich({"0", "1/0"}, {"7"}); }), "Keine ganze Zahl: '1/0' ergibt INF");
  // The count is evaluated first.
  EXPECT_EQ(fehlerVon([&] { bereich({"0", "a"}, {"b"}); }), "Variable 'a' unbekannt");
  // A variable error ends it even without an FR card.
  EXPECT_EQ(fehlerVon([] { modellAus({}, {Variable("a", "?")}).frequenzen(); }),
            "Unerwartetes Zeichen '?'");
}
