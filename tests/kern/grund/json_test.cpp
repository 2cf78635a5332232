#include "kern/grund/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fehlermeldung.hpp"

using namespace ferolith;

namespace {

bool gleicheBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(Json, ZahlenSchreibenUndZurueckLesen) {
  // The fewest digits that give the same double back; the German locale of the test run must
  // not turn the full stop into a comma.
  struct Fall {
    double wert;
    const char* text;
  };
  const Fall faelle[] = {
      {0, "0"},
      {-0.0, "-0"},
      {1, "1"},
      {-14, "-14"},
      {0.1, "0.1"},
      {14.15, "14.15"},
      {1e-5, "1e-05"},
      {1e21, "1e+21"},
      {1.0 / 3, "0.3333333333333333"},
      {0.1 + 0.2, "0.30000000000000004"},
      {9007199254740993.0, "9007199254740992"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247e-324"},
  };
  for (const auto& f : faelle) {
    const std::string text = Json(f.wert).schreiben();
    EXPECT_EQ(text, f.text);
    EXPECT_TRUE(gleicheBits(Json::lesen(text).zahl(), f.wert)) << text;
  }
  for (double nichtEndlich : {std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), std::nan("")})
    EXPECT_NE(
        test::meldungVon<JsonFehler>([&] { Json(nichtEndlich).schreiben(); }).find("als JSON"),
        std::string::npos);
}

TEST(Json, TexteMitEscapes) {
  EXPECT_EQ(Json("\"\\\b\f\n\r\t\x01\x1f/ü\x7f").schreiben(),
            "\"\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001f/ü\x7f\"");
  EXPECT_EQ(Json(std::string("a\0b", 3)).schreiben(), "\"a\\u0000b\"");

  struct Fall {
    const char* json;
    std::string text;
  };
  const Fall faelle[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u00fc\u00DC")", "üÜ"},
      {R"("\u20ac")", "€"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a surrogate pair: one code point
      {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},
      {R"("\u0000")", std::string(1, '\0')},
      {"\"Vor/Rück\"", "Vor/Rück"},
      {"\"\xF0\x9F\x98\x80\"", "\xF0\x9F\x98\x80"},
  };
  for (const auto& f : faelle) {
    const Json wert = Json::lesen(f.json);
    EXPECT_EQ(wert.text(), f.text) << f.json;
    EXPECT_EQ(Json::lesen(wert.schreiben()), wert) << f.json;
  }

  // A text that is not UTF-8 cannot become JSON.
  EXPECT_NE(test::meldungVon<JsonFehler>([] { Json("a\xff").schreiben(); }).find("UTF-8"),
            std::string::npos);
  EXPECT_NE(test::meldungVon<JsonFehler>([] {
              Json(Json::Objekt{{"\xc0\xaf", 1}}).schreiben();
            }).find("UTF-8"),
            std::string::npos);
}

TEST(Json, DerSchreiberSchreibtNurWasDerLeserNimmt) {
  // Sequences cut off at the end of a text, or in the middle of one, are no UTF-8: the writer
  // refuses them, as its reader does when they stand in a JSON text.
  const std::string abgeschnitten[] = {
      "\xEF\xBF",         "a\xEF\xBF", "\xF0\x9F\x98",          "\xC3", "\xE2\x82x", "\xED\xA0\x80",
      "\xF4\x90\x80\x80", "\xC0\x80",  "x\xF0\x9F\x98\x80\x80",
  };
  for (const std::string& text : abgeschnitten) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_NE(test::meldungVon<JsonFehler>([&] { Json(text).schreiben(); }).find("UTF-8"),
              std::string::npos);
    EXPECT_NE(test::meldungVon<JsonFehler>([&] {
                Json(Json::Objekt{{text, 1}}).schreiben();
              }).find("UTF-8"),
              std::string::npos);
    EXPECT_THROW(Json::lesen("\"" + text + "\""), JsonFehler);
  }
  // Whole sequences of every length right at the end are fine.
  for (const std::string text : {"\xC3\xBC", "\xEF\xBF\xBD", "a\xF0\x9F\x98\x80", "\xEF\xBF\xBF"}) {
    EXPECT_EQ(Json::lesen(Json(text).schreiben()).text(), text);
  }
}

TEST(Json, GueltigeTexte) {
  struct Fall {
    const char* json;
    Json wert;
  };
  const Fall faelle[] = {
      {" \t\r\n1 \n", 1},
      {"-0.5e+2", -50},
      {"1E2", 100},
      {"0.000", 0},
      {"true", true},
      {"false", false},
      {"null", Json()},
      {"[]", Json::Liste{}},
      {"{}", Json::Objekt{}},
      {"[1, \"a\", [null, {}]]", Json::Liste{1, "a", Json::Liste{nullptr, Json::Objekt{}}}},
      {"{\"b\": 2, \"a\": {\"c\": [true]}}",
       Json::Objekt{{"b", 2}, {"a", Json::Objekt{{"c", Json::Liste{true}}}}}},
  };
  for (const auto& f : faelle) EXPECT_EQ(Json::lesen(f.json), f.wert) << f.json;

  // Members keep their order; writing is compact.
  const Json objekt = Json::lesen("{ \"z\" : 1 , \"a\" : [ 2 , 3 ] , \"m\" : \"x\" }");
  EXPECT_EQ(objekt.schreiben(), R"({"z":1,"a":[2,3],"m":"x"})");
}

TEST(Json, FehlerhafteTexte) {
  // Each case names the byte (counted from 1) where the text goes wrong.
  struct Fall {
    std::string json;
    const char* meldung;
  };
  const Fall faelle[] = {
      {"", "Byte 1: ein Wert fehlt"},
      {"  ", "Byte 3: ein Wert fehlt"},
      {"{", "Byte 2: ein Name in Anführungszeichen fehlt"},
      {"[1,]", "Byte 4: ein Wert fehlt"},
      {"[1 2]", "Byte 4: „,“ oder „]“ erwartet"},
      {"[1", "Byte 3: „,“ oder „]“ erwartet"},
      {R"({"a":1,})", "Byte 8: ein Name in Anführungszeichen fehlt"},
      {R"({"a" 1})", "Byte 6: „:“ erwartet"},
      {R"({"a":1 "b":2})", "Byte 8: „,“ oder „}“ erwartet"},
      {"{1:2}", "Byte 2: ein Name in Anführungszeichen fehlt"},
      {R"({"a":1,"a":2})", "Byte 8: der Name kommt in diesem Objekt zweimal vor"},
      {"01", "Byte 2: nach dem Wert folgt noch Text"},
      {"1.", "Byte 3: eine Ziffer fehlt"},
      {".5", "Byte 1: ein Wert fehlt"},
      {"+1", "Byte 1: ein Wert fehlt"},
      {"-", "Byte 2: eine Ziffer fehlt"},
      {"-a", "Byte 2: eine Ziffer fehlt"},
      {"1e", "Byte 3: eine Ziffer fehlt"},
      {"1e+", "Byte 4: eine Ziffer fehlt"},
      {"1e999", "Byte 1: die Zahl liegt außerhalb des Wertebereichs"},
      {"-1e400", "Byte 1: die Zahl liegt außerhalb des Wertebereichs"},
      {"NaN", "Byte 1: ein Wert fehlt"},
      {"Infinity", "Byte 1: ein Wert fehlt"},
      {"tru", "Byte 1: ein Wert fehlt"},
      {"nul", "Byte 1: ein Wert fehlt"},
      {"True", "Byte 1: ein Wert fehlt"},
      {"1 2", "Byte 3: nach dem Wert folgt noch Text"},
      {"[] x", "Byte 4: nach dem Wert folgt noch Text"},
      {"\"abc", "Byte 5: die Zeichenkette endet nicht"},
      {"\"abc\\", "Byte 6: die Zeichenkette endet nicht"},
      {R"("\x")", "Byte 3: unbekannte Escape-Sequenz"},
      {R"("\u12")", "Byte 6: \\u braucht vier Hexadezimalziffern"},
      {R"("\u12G4")", "Byte 6: \\u braucht vier Hexadezimalziffern"},
      {R"("\ud800")", "Byte 2: ein erstes Surrogat ohne zweites"},
      {R"("\ud800\u0041")", "Byte 2: ein erstes Surrogat ohne zweites"},
      {R"("\ud800\ud800")", "Byte 2: ein erstes Surrogat ohne zweites"},
      {R"("a\udc00")", "Byte 3: ein zweites Surrogat ohne erstes"},
      {"\"a\nb\"", "Byte 3: ein Steuerzeichen in der Zeichenkette"},
      {"\"a\tb\"", "Byte 3: ein Steuerzeichen in der Zeichenkette"},
      {std::string("\"a\0b\"", 5), "Byte 3: ein Steuerzeichen in der Zeichenkette"},
      {"\"\xff\"", "Byte 2: der Text ist kein gültiges UTF-8"},
      {"\"\xc0\xaf\"", "Byte 2: der Text ist kein gültiges UTF-8"},          // overlong "/"
      {"\"\xed\xa0\x80\"", "Byte 2: der Text ist kein gültiges UTF-8"},      // a surrogate
      {"[1] \xf4\x90\x80\x80", "Byte 5: der Text ist kein gültiges UTF-8"},  // above U+10FFFF
      {"\xef\xbb\xbf{}", "Byte 1: ein Wert fehlt"},  // a byte order mark is no white space
      {"\xc2\xa0 1", "Byte 1: ein Wert fehlt"},      // nor is a no-break space
      {"// x\n1", "Byte 1: ein Wert fehlt"},
  };
  for (const auto& f : faelle)
    EXPECT_EQ(test::meldungVon<JsonFehler>([&] { Json::lesen(f.json); }),
              std::string("Ungültiges JSON bei ") + f.meldung)
        << f.json;
}

TEST(Json, Verschachtelungstiefe) {
  const auto verschachtelt = [](std::size_t tiefe, const char* auf, const char* zu) {
    std::string text;
    for (std::size_t i = 0; i < tiefe; ++i) text += auf;
    text += "1";
    for (std::size_t i = 0; i < tiefe; ++i) text += zu;
    return text;
  };
  const std::size_t grenze = Json::maximaleTiefe;
  const Json tief = Json::lesen(verschachtelt(grenze, "[", "]"));
  EXPECT_EQ(tief.schreiben(), verschachtelt(grenze, "[", "]"));
  EXPECT_EQ(Json::lesen(verschachtelt(grenze, "{\"a\":", "}")).schreiben(),
            verschachtelt(grenze, "{\"a\":", "}"));

  for (const std::string& text :
       {verschachtelt(grenze + 1, "[", "]"), verschachtelt(grenze + 1, "{\"a\":", "}"),
        std::string(1000000, '['), verschachtelt(100000, "[{\"x\":", "}]")})
    EXPECT_NE(
        test::meldungVon<JsonFehler>([&] { Json::lesen(text); }).find("zu tief verschachtelt"),
        std::string::npos);

  // The writer refuses what the reader would refuse.
  Json zuTief = tief;
  zuTief = Json::Liste{zuTief};
  EXPECT_NE(test::meldungVon<JsonFehler>([&] { zuTief.schreiben(); }).find("zu tief verschachtelt"),
            std::string::npos);
}

TEST(Json, ZugriffNachArt) {
  const Json objekt = Json::lesen(R"({"n": 1.5, "t": "x", "leer": null, "o": {"re": 2}})");
  EXPECT_EQ(objekt.zahlFeld("n"), 1.5);
  EXPECT_EQ(objekt.textFeld("t"), "x");
  EXPECT_EQ(objekt.zahlFeldWennDa("n"), 1.5);
  EXPECT_EQ(objekt.zahlFeldWennDa("fehlt"), std::nullopt);
  EXPECT_EQ(objekt.zahlFeldWennDa("leer"), std::nullopt);  // null counts as missing
  EXPECT_EQ(objekt.feld("leer"), nullptr);
  ASSERT_NE(objekt.feld("o"), nullptr);
  EXPECT_EQ(objekt.feld("o")->zahlFeld("re"), 2);

  struct Fall {
    std::function<void()> zugriff;
    const char* meldung;
  };
  const Fall faelle[] = {
      {[&] { objekt.zahlFeld("fehlt"); }, "Der Schlüssel „fehlt“ fehlt"},
      {[&] { objekt.zahlFeld("t"); }, "„t“: Erwartet war eine Zahl, im JSON steht ein Text"},
      {[&] { objekt.zahlFeld("leer"); }, "„leer“: Erwartet war eine Zahl, im JSON steht null"},
      {[&] { objekt.zahlFeldWennDa("o"); },
       "„o“: Erwartet war eine Zahl, im JSON steht ein Objekt"},
      {[&] { objekt.textFeld("n"); }, "„n“: Erwartet war ein Text, im JSON steht eine Zahl"},
      {[&] { Json(1).feld("a"); }, "Erwartet war ein Objekt, im JSON steht eine Zahl"},
      {[&] { Json(true).liste(); }, "Erwartet war eine Liste, im JSON steht ein Wahrheitswert"},
      {[&] { Json("x").wahrheitswert(); },
       "Erwartet war ein Wahrheitswert, im JSON steht ein Text"},
      {[&] { Json(Json::Liste{}).setzen("a", 1); },
       "Erwartet war ein Objekt, im JSON steht eine Liste"},
  };
  for (const auto& f : faelle) EXPECT_EQ(test::meldungVon<JsonFehler>(f.zugriff), f.meldung);

  // Setting a member replaces it in its place.
  Json o = Json::Objekt{{"a", 1}, {"b", 2}};
  o.setzen("a", "neu");
  o.setzen("c", nullptr);
  EXPECT_EQ(o.schreiben(), R"({"a":"neu","b":2,"c":null})");
}

TEST(Json, ZufallstexteGebenWertOderFehlerNieAbsturz) {
  // Valid texts mutated at random, and random bytes: every text must give a value or a
  // JsonFehler. A value must survive writing and reading back unchanged.
  const std::vector<std::string> vorlagen = {
      R"({"mhz":14.15,"impedanz":{"re":50.5,"im":-3e-2},"swr":1.2,"vorRueck":null})",
      R"([1,-0.5E+3,"\u00fc\ud83d\ude00\n",true,false,null,[[{}]],{"a":{"b":[]}}])",
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","art":"Vor/Rück","gewicht":1})",
      R"("\"\\\/\b\f\n\r\t")",
      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
  };
  const std::string alphabet = "{}[]\",:\\/u0123456789abcdefABCDEF+-.eE tnrl\xc3\xbc\xed\xf0\x80";
  std::mt19937 zufall(20240611);
  const auto bis = [&zufall](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(zufall);
  };
  const auto byte = [&]() -> char {
    if (bis(4) == 0) return static_cast<char>(bis(256));
    return alphabet[bis(alphabet.size())];
  };

  int werte = 0;
  int fehler = 0;
  for (int runde = 0; runde < 20000; ++runde) {
    std::string text;
    if (runde % 10 == 0) {
      for (std::size_t i = bis(40); i > 0; --i) text.push_back(byte());
    } else {
      text = vorlagen[bis(vorlagen.size())];
      for (std::size_t m = 1 + bis(4); m > 0; --m) {
        const std::size_t stelle = bis(text.size() + 1);
        switch (bis(5)) {
          case 0:
            text.insert(stelle, 1, byte());
            break;
          case 1:
            if (stelle < text.size()) text.erase(stelle, 1);
            break;
          case 2:
            if (stelle < text.size()) text[stelle] = byte();
            break;
          case 3:
            if (!text.empty()) text.insert(stelle, text.substr(bis(text.size()), bis(12)));
            break;
          default:
            text.resize(stelle);
        }
      }
    }
    try {
      const Json wert = Json::lesen(text);
      ++werte;
      const std::string geschrieben = wert.schreiben();
      EXPECT_EQ(Json::lesen(geschrieben), wert) << text;
      EXPECT_EQ(Json::lesen(geschrieben).schreiben(), geschrieben) << text;
    } catch (const JsonFehler& e) {
      ++fehler;
      EXPECT_EQ(std::string(e.what()).rfind("Ungültiges JSON bei Byte ", 0), 0u) << e.what();
    }
  }
  // Both ways were taken many times.
  EXPECT_GT(werte, 500);
  EXPECT_GT(fehler, 5000);
}
