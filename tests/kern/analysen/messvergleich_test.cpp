// A measured antenna beside the model's sweep: its SWR at the document's reference impedance,
// and the line that compares both minima.
#include "kern/analysen/messvergleich.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ferolith {
namespace {

using ::testing::HasSubstr;

TEST(Messvergleich, SwrAmZ0DesDokuments) {
  // 75 Ω measured: matched at Z0 = 75, SWR 1.5 at Z0 = 50.
  const Touchstone::Messung m{"a.s1p", {{14.0, {75, 0}}}};
  EXPECT_DOUBLE_EQ(*Messvergleich::alsGang(m, 75).front().swr, 1.0);
  EXPECT_DOUBLE_EQ(*Messvergleich::alsGang(m, 50).front().swr, 1.5);
  EXPECT_EQ(Messvergleich::alsGang(m, 50).front().impedanz, (Komplex{75, 0}));
}

TEST(Messvergleich, MinimaZeile) {
  Frequenzpunkt a, b, c;
  a.mhz = 14.1;
  a.swr = 1.5;
  b.mhz = 14.2;
  b.swr = 1.08;
  c.mhz = 14.3;
  c.swr = 1.08;
  // Z = 60.5 Ω at 50 Ω gives SWR 1.21.
  const Touchstone::Messung m{
      "yagi.s1p", {{14.0, {80, 0}}, {14.12, {60.5, 0}}, {14.2, {60.5, 0}}, {14.3, {90, 0}}}};
  EXPECT_EQ(Messvergleich::minimaZeile({a, b, c}, m, 50),
            "Messung: Minimum 14.120 MHz, SWR 1.21 · Modell: 14.200 MHz, SWR 1.08 · Unterschied "
            "-80 kHz, SWR +0.13");
  // The measurement's SWR is taken at the document's Z0: at 60.5 Ω it is matched.
  EXPECT_THAT(Messvergleich::minimaZeile({a}, m, 60.5),
              HasSubstr("Messung: Minimum 14.120 MHz, SWR 1.00 · Modell: 14.100 MHz, SWR 1.50 · "
                        "Unterschied +20 kHz, SWR -0.50"));
  EXPECT_EQ(Messvergleich::minimaZeile({}, m, 50),
            "Messung: Minimum 14.120 MHz, SWR 1.21 · Modell: kein Frequenzgang");
}

}  // namespace
}  // namespace ferolith
