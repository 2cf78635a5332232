// The pattern file in pieces: a long sweep's pattern goes out in pieces of about a mebibyte, and
// the pieces put together are the file, every row once, none cut apart.
#include "kern/formate/diagramm_csv.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

namespace ferolith {
namespace {

TEST(DiagrammCsv, StueckeErgebenGanzeZeilen) {
  // 40 frequencies of 37 × 73 directions, some 100 KB each, and θ beyond 180° so that rows go
  // through the naming of their direction.
  std::vector<FrequenzErgebnis> frequenzen(40);
  for (std::size_t i = 0; i < frequenzen.size(); ++i) {
    frequenzen[i].mhz = 14 + 0.05 * static_cast<double>(i);
    for (int t = 0; t < 37; ++t)
      for (int p = 0; p < 73; ++p)
        frequenzen[i].diagramm.push_back(
            {5.0 * t + 5, 5.0 * p, -0.01 * t * p, -999.99, 7.25 - 0.01 * (t + p + i)});
  }
  std::vector<std::string> stuecke;
  DiagrammCsv::schreiben(frequenzen, [&](std::string_view s) { stuecke.emplace_back(s); });
  ASSERT_GE(stuecke.size(), 3u);
  std::string ganz;
  for (const std::string& stueck : stuecke) {
    EXPECT_LE(stueck.size(), (std::size_t{1} << 20) + 256);
    EXPECT_TRUE(stueck.ends_with("\r\n"));  // no row is cut apart
    ganz += stueck;
  }
  EXPECT_EQ(ganz, DiagrammCsv::text(frequenzen));

  // Row by row, read back: every direction once, in order.
  std::istringstream zeilen(ganz);
  std::string zeile;
  std::getline(zeilen, zeile);
  EXPECT_EQ(zeile, std::string(DiagrammCsv::kopf) + "\r");
  std::size_t n = 0;
  for (const FrequenzErgebnis& f : frequenzen) {
    for (const Richtung& roh : f.diagramm) {
      ASSERT_TRUE(std::getline(zeilen, zeile)) << "nach " << n << " Zeilen";
      const Richtung r = roh.normiert();
      std::vector<double> felder;
      for (std::size_t anfang = 0; anfang <= zeile.size();) {
        const std::size_t ende = std::min(zeile.find_first_of(",\r", anfang), zeile.size());
        double wert = 0;
        EXPECT_EQ(std::from_chars(zeile.data() + anfang, zeile.data() + ende, wert).ptr,
                  zeile.data() + ende)
            << zeile;
        felder.push_back(wert);
        anfang = ende + 1;
        if (ende < zeile.size() && zeile[ende] == '\r') break;
      }
      EXPECT_EQ(felder, (std::vector{f.mhz, r.theta, r.phi, r.vertikal, r.horizontal, r.gesamt}))
          << zeile;
      ++n;
    }
  }
  EXPECT_FALSE(std::getline(zeilen, zeile));
}

}  // namespace
}  // namespace ferolith
