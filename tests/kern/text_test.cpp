#include "kern/text.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using ferolith::formatiert;
using ferolith::ganzzahlLesen;
using ferolith::ohneRaender;
using ferolith::zahlLesen;

TEST(Text, FormatiertSchreibtImmerEinenPunkt) {
  EXPECT_EQ(formatiert("%.9g", 2.0 / 3.0), "0.666666667");
  EXPECT_EQ(formatiert("%.9E", 1e7), "1.000000000E+07");
  EXPECT_EQ(formatiert("%.4f MHz", 14.2), "14.2000 MHz");
  EXPECT_EQ(formatiert("%s=%d", "GW", 3), "GW=3");
  EXPECT_EQ(formatiert("%s", ""), "");
  const std::string lang(5000, 'x');
  EXPECT_EQ(formatiert("%s!", lang.c_str()).size(), 5001u);
}

TEST(Text, FormatiertUnabhaengigVomProzessLocale) {
  // Under a German process locale plain printf writes a decimal comma; ours must not.
  const std::string alt = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 fehlt";
  char roh[32];
  std::snprintf(roh, sizeof roh, "%.1f", 0.5);
  EXPECT_STREQ(roh, "0,5");
  EXPECT_EQ(formatiert("%.1f", 0.5), "0.5");
  EXPECT_EQ(zahlLesen("0.5"), 0.5);
  std::setlocale(LC_NUMERIC, alt.c_str());
}

TEST(Text, FormatiertAusVielenThreads) {
  std::vector<std::jthread> threads;
  std::vector<std::string> ergebnisse(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 1000; ++k) ergebnisse[i] = formatiert("%.3f", i + 0.25);
    });
  threads.clear();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ergebnisse[i], formatiert("%d.250", i));
}

TEST(Text, ZahlLesen) {
  struct Fall {
    const char* text;
    std::optional<double> wert;
  };
  const Fall faelle[] = {
      {"1.5", 1.5},          {"-2", -2.0},           {"+3", 3.0},           {" 4.25 ", 4.25},
      {"1.0E-05", 1e-5},     {"7.89400E+01", 78.94}, {".5", 0.5},           {"5.", 5.0},
      {"", std::nullopt},    {"  ", std::nullopt},   {"1,5", std::nullopt}, {"1.5x", std::nullopt},
      {"+-1", std::nullopt}, {"--1", std::nullopt},  {"abc", std::nullopt}, {"1e400", HUGE_VAL},
  };
  for (const auto& f : faelle) EXPECT_EQ(zahlLesen(f.text), f.wert) << f.text;
  EXPECT_TRUE(std::isnan(*zahlLesen("nan")));
  EXPECT_TRUE(std::isinf(*zahlLesen("-inf")));
}

TEST(Text, GanzzahlLesen) {
  EXPECT_EQ(ganzzahlLesen("42"), 42);
  EXPECT_EQ(ganzzahlLesen("-7"), -7);
  EXPECT_EQ(ganzzahlLesen("+7"), 7);
  EXPECT_EQ(ganzzahlLesen("1.0"), std::nullopt);
  EXPECT_EQ(ganzzahlLesen("99999999999999999999"), std::nullopt);
  EXPECT_EQ(ganzzahlLesen(""), std::nullopt);
  // The same blank and sign rules as for decimal numbers.
  EXPECT_EQ(ganzzahlLesen("\t 12\r\n"), 12);
  EXPECT_EQ(ganzzahlLesen(" +"), std::nullopt);
  EXPECT_EQ(ganzzahlLesen("+-1"), std::nullopt);
  EXPECT_EQ(ganzzahlLesen("++1"), std::nullopt);
}

TEST(Text, OhneRaender) {
  struct Fall {
    const char* text;
    const char* raender;
    const char* ergebnis;
  };
  const Fall faelle[] = {
      {"  a b\t", " \t", "a b"},
      {"\t \t", " \t", ""},
      {"", " \t", ""},
      {"x", " \t", "x"},
      {"\r x \n", " \t", "\r x \n"},
      {"\r x \n", " \t\r\n", "x"},
      {" \u00a0x", " \t", "\u00a0x"},
  };
  for (const Fall& f : faelle) EXPECT_EQ(ohneRaender(f.text, f.raender), f.ergebnis) << f.text;
}
