// The built-in example antennas. Names, formulas and notes are fixed texts; the few coordinates
// computed here (the handheld's housing, the circuit board's grid) are written in deck number
// text, computed in the order given so that every build gives the same texts.
#include "kern/modell/beispiele.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include "kern/grund/text.hpp"

namespace ferolith::Beispiele {
namespace {

using Felder = std::vector<std::string>;

Karte karte(std::string_view typ, Felder ganz = {}, Felder reell = {}) {
  return Karte(typ, std::move(ganz), std::move(reell));
}

std::string ganz(long long wert) { return formatiert("%lld", wert); }

std::string zahl(double wert) { return Modell::zahl(wert); }

// GE with ground 1, the real ground, a source on the given segment, one frequency "f", the
// upper-half-space pattern, end.
std::vector<Karte> mitSchlussBoden(std::vector<Karte> karten, long long tag,
                                   const std::string& segment) {
  karten.push_back(karte("GE", {"1"}));
  karten.push_back(boden());
  karten.push_back(ex(tag, segment));
  karten.push_back(fr("f"));
  karten.push_back(rp());
  karten.push_back(karte("EN"));
  return karten;
}

// GE in free space, the loads, a source on tag 1 segment 1, one frequency "f", the full-sphere
// pattern, end.
std::vector<Karte> mitSchlussFrei(std::vector<Karte> karten, const std::vector<Karte>& lasten) {
  karten.push_back(karte("GE", {"0"}));
  karten.insert(karten.end(), lasten.begin(), lasten.end());
  karten.push_back(ex(1, "1"));
  karten.push_back(fr("f"));
  karten.push_back(karte("RP", {"0", "37", "72", "1000"}, {"0", "0", "5", "5"}));
  karten.push_back(karte("EN"));
  return karten;
}

// Series coil with loss from its quality q and inductance lspule in µH on segment 1 of tag 1.
Karte spule() { return karte("LD", {"0", "1", "1", "1"}, {"2*pi*f*lspule/q", "lspule*1e-6", "0"}); }

// Copper conductivity on every segment.
Karte kupfer() { return karte("LD", {"5", "0", "0", "0"}, {"5.8e7"}); }

struct Ecke {
  double x, y;
};

// The housing of the handheld: a wire box 62 x 34 x 101 mm, tags from 10 up.
std::vector<Karte> gehaeuse() {
  const std::array<Ecke, 4> ecken = {
      {{-0.031, -0.017}, {0.031, -0.017}, {0.031, 0.017}, {-0.031, 0.017}}};
  const std::array<double, 5> hoehen = {0, 0.02525, 0.0505, 0.07575, 0.101};
  std::vector<Karte> karten;
  long long tag = 10;
  const auto gw = [&](const char* segmente, Ecke a, double za, Ecke b, double zb) {
    karten.push_back(
        karte("GW", {ganz(tag++), segmente},
              {zahl(a.x), zahl(a.y), zahl(za), zahl(b.x), zahl(b.y), zahl(zb), "0.5mm"}));
  };
  for (const Ecke& e : ecken)
    for (std::size_t i = 0; i < 4; ++i) gw("3", e, hoehen[i], e, hoehen[i + 1]);
  for (const double z : hoehen)
    for (std::size_t s = 0; s < 4; ++s) {
      const Ecke a = ecken[s];
      const Ecke b = ecken[(s + 1) % 4];
      const char* segmente = std::abs(b.x - a.x) > 0.05 ? "3" : "2";
      const Ecke mitte{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
      gw(segmente, a, z, mitte, z);
      gw(segmente, mitte, z, b, z);
    }
  gw("4", {-0.031, 0}, 0.101, {0, 0}, 0.101);
  gw("4", {0, 0}, 0.101, {0.031, 0}, 0.101);
  return karten;
}

}  // namespace

const std::map<std::string, std::vector<std::string>>& hinweise() {
  static const std::map<std::string, std::vector<std::string>> tabelle = {
      {"Halbwellendipol 20 m",
       {"Blanker Draht. Isolierte Litze verkürzt die Resonanz um 2–5 % (NEC-2 kennt keine "
        "Isolierung)."}},
      {"Groundplane λ/4 mit Radials",
       {"Fünf Drähte treffen am Speisepunkt zusammen: Gütetest +0,27 dB, die Impedanz kann "
        "einige Prozent abweichen."}},
      {"Yagi 2 m, 5 Elemente",
       {"Elemente isoliert über dem Boom gedacht. Bei Elementen durch einen Metallboom ist eine "
        "Boomkorrektur nötig (NEC rechnet den Boom nicht)."}},
      {"Yagi 70 cm, 5 Elemente",
       {"Elemente isoliert über dem Boom gedacht (sonst Boomkorrektur). 4-mm-Stab ist für 70 cm "
        "dick: Rechenkerne weichen beim Blindanteil um einige Ω ab."}},
      {"Kollinear 70 cm, 2 × 5/8 λ",
       {"Fusspunkt ≈ 680 − j340 Ω ohne Anpassglied – in echten Antennen sitzt dort eines. Darum "
        "ist das SWR an 50 Ω hier nicht aussagekräftig; Gewinn und Diagramm schon.",
        "Phasenspule verlustlos; Spule und oberer Teil auf maximalen Gewinn am Horizont "
        "optimiert."}},
      {"Handfunkgerät 2 m, kurze Antenne",
       {"Ersatzmodell: 16-cm-Stab mit Verlängerungsspule (Güte q) statt der Wendel, die NEC-2 "
        "nicht zuverlässig rechnet.",
        "Gerechnet wird das Funkgerät allein im freien Raum. Wer es in der Hand hält, verliert "
        "in der Praxis zusätzlich einige dB, weil Hand und Körper Leistung schlucken.",
        "Fusspunkt ≈ 10 Ω: das SWR an 50 Ω ohne Anpassung ist hoch – entscheidend sind "
        "Wirkungsgrad und Gewinn. Rechenkerne weichen hier merklich ab."}},
      {"868-MHz-Funkmodul: λ/4-Stab auf Platine",
       {"Platine 25 × 50 mm als Drahtgitter. Alle Rechenkerne stimmen hier gut überein."}},
      {"868-MHz-Funkmodul: Federwendel auf Platine",
       {"Ersatzmodell: 13-mm-Stummel mit Spule (Güte q). Nur als Grössenordnung lesen: die Kerne "
        "im NEC-5-Format versagen hier, nec2c und kelvane (NEC-2-Format) stimmen überein.",
        "Händlerangaben von 2,15 dBi für solche Federn entsprechen einem vollen λ/2-Dipol."}},
  };
  return tabelle;
}

const std::vector<Eintrag>& alle() {
  static const std::vector<Eintrag> liste = {
      {"Halbwellendipol 20 m", dipol},
      {"Inverted-V 40 m", invertedV},
      {"3-Element-Yagi 20 m", yagi},
      {"Groundplane λ/4 mit Radials", groundplane},
      {"Quad-Schleife 20 m", quad},
      {"Wendelantenne (Helix) 70 cm", helix},
      {"Dipol 2 m (vertikal)", dipol2m},
      {"Dipol 70 cm (vertikal)", dipol70cm},
      {"Yagi 2 m, 5 Elemente", yagi2m},
      {"Yagi 70 cm, 5 Elemente", yagi70cm},
      {"Kollinear 70 cm, 2 × 5/8 λ", kollinear70cm},
      {"Handfunkgerät 2 m, kurze Antenne", handfunk2m},
      {"868-MHz-Funkmodul: λ/4-Stab auf Platine", loraStab},
      {"868-MHz-Funkmodul: Federwendel auf Platine", loraFeder},
  };
  return liste;
}

const Karte& rp() {
  static const Karte karte("RP", {"0", "19", "73", "1000"}, {"0", "0", "5", "5"});
  return karte;
}

const Karte& boden() {
  static const Karte karte("GN", {"2", "0", "0", "0"}, {"13", "0.005"});
  return karte;
}

Modell m(const std::string& name, const std::vector<std::pair<std::string, std::string>>& variablen,
         std::vector<Karte> karten, double z0) {
  Modell modell;
  modell.name = name;
  modell.kommentar = {name};
  if (const auto it = hinweise().find(name); it != hinweise().end())
    modell.kommentar.insert(modell.kommentar.end(), it->second.begin(), it->second.end());
  for (const auto& [n, formel] : variablen) modell.variablen.emplace_back(n, formel);
  modell.karten = std::move(karten);
  modell.z0 = z0;
  return modell;
}

Karte ex(long long tag, const std::string& segment) {
  return karte("EX", {"0", ganz(tag), segment, "0"}, {"1", "0"});
}

Karte fr(const std::string& frequenz) { return karte("FR", {"0", "1", "0", "0"}, {frequenz, "0"}); }

Modell vertikalDipol(const std::string& name, const std::string& f, const std::string& rad) {
  return m(name, {{"f", f}, {"l", "c0/f*0.475"}, {"h", "10"}, {"rad", rad}},
           mitSchlussBoden(
               {karte("GW", {"1", "21"}, {"0", "0", "h-l/2", "0", "0", "h+l/2", "rad"})}, 1, "11"),
           50);
}

Modell yagi5(const std::string& name, const std::string& f,
             const std::array<std::string, 5>& laengen, const std::array<std::string, 4>& abstaende,
             const std::string& rad, int segmente) {
  const std::array<std::string, 5> namen = {"refl", "strahler", "dir1", "dir2", "dir3"};
  const std::array<std::string, 5> orte = {"0", "a1", "a1+a2", "a1+a2+a3", "a1+a2+a3+a4"};
  std::vector<std::pair<std::string, std::string>> variablen = {{"f", f}};
  for (std::size_t i = 0; i < 5; ++i) variablen.emplace_back(namen[i], laengen[i]);
  for (std::size_t i = 0; i < 4; ++i) variablen.emplace_back("a" + ganz(i + 1), abstaende[i]);
  variablen.emplace_back("h", "10");
  variablen.emplace_back("rad", rad);
  std::vector<Karte> karten;
  for (std::size_t j = 0; j < 5; ++j)
    karten.push_back(
        karte("GW", {ganz(j + 1), ganz(segmente)},
              {orte[j], "-" + namen[j] + "/2", "h", orte[j], namen[j] + "/2", "h", "rad"}));
  return m(name, variablen, mitSchlussBoden(std::move(karten), 2, ganz((segmente + 1) / 2)), 50);
}

std::vector<Karte> platine() {
  std::array<double, 7> x{};
  for (int k = 0; k <= 6; ++k) x[k] = -0.0125 + (k * 0.025) / 6;
  std::array<double, 13> z{};
  for (int i = 1; i <= 12; ++i) z[i] = (i * 0.05) / 12;
  std::vector<Karte> karten;
  long long tag = 10;
  const auto gw = [&](double x1, double z1, double x2, double z2) {
    karten.push_back(karte("GW", {ganz(tag++), "1"},
                           {zahl(x1), "0", zahl(z1), zahl(x2), "0", zahl(z2), "0.4mm"}));
  };
  for (int k = 0; k <= 6; ++k)
    for (int i = 0; i < 12; ++i) gw(x[k], z[i], x[k], z[i + 1]);
  for (int i = 0; i <= 12; ++i)
    for (int k = 0; k < 6; ++k) gw(x[k], z[i], x[k + 1], z[i]);
  return karten;
}

Modell dipol() {
  return m("Halbwellendipol 20 m", {{"f", "14.175"}, {"l", "10.25"}, {"h", "10"}, {"rad", "1mm"}},
           mitSchlussBoden({karte("GW", {"1", "21"}, {"0", "-l/2", "h", "0", "l/2", "h", "rad"})},
                           1, "11"),
           50);
}

Modell invertedV() {
  return m(
      "Inverted-V 40 m",
      {{"f", "7.1"}, {"arm", "10.1"}, {"h", "12"}, {"w", "45"}, {"g", "0.5"}, {"rad", "1mm"}},
      mitSchlussBoden({karte("GW", {"1", "21"},
                             {"0", "-g/2", "h", "0", "-g/2-arm*cosd(w)", "h-arm*sind(w)", "rad"}),
                       karte("GW", {"2", "1"}, {"0", "-g/2", "h", "0", "g/2", "h", "rad"}),
                       karte("GW", {"3", "21"},
                             {"0", "g/2", "h", "0", "g/2+arm*cosd(w)", "h-arm*sind(w)", "rad"})},
                      2, "1"),
      50);
}

Modell yagi() {
  return m("3-Element-Yagi 20 m",
           {{"f", "14.15"},
            {"refl", "10.7"},
            {"dipl", "10.1"},
            {"dir", "9.55"},
            {"a1", "3.2"},
            {"a2", "3.0"},
            {"h", "15"},
            {"rad", "15mm"}},
           mitSchlussBoden(
               {karte("GW", {"1", "21"}, {"-a1", "-refl/2", "h", "-a1", "refl/2", "h", "rad"}),
                karte("GW", {"2", "21"}, {"0", "-dipl/2", "h", "0", "dipl/2", "h", "rad"}),
                karte("GW", {"3", "21"}, {"a2", "-dir/2", "h", "a2", "dir/2", "h", "rad"})},
               2, "11"),
           50);
}

Modell groundplane() {
  return m("Groundplane λ/4 mit Radials",
           {{"f", "28.5"},
            {"l", "c0/f/4*0.95"},
            {"rl", "c0/f/4"},
            {"nr", "4"},
            {"h", "6"},
            {"w", "45"},
            {"rad", "2mm"}},
           mitSchlussBoden(
               {// One sloping radial, repeated around the vertical axis with the same tag.
                karte("GW", {"2", "11"}, {"0", "0", "h", "rl*cosd(w)", "0", "h-rl*sind(w)", "rad"}),
                karte("GR", {"0", "nr"}),
                karte("GW", {"1", "11"}, {"0", "0", "h", "0", "0", "h+l", "rad"})},
               1, "1"),
           50);
}

Modell quad() {
  return m("Quad-Schleife 20 m",
           {{"f", "14.15"}, {"s", "c0/f/4*1.02"}, {"h", "12"}, {"rad", "1mm"}},
           mitSchlussBoden({karte("GW", {"1", "9"}, {"0", "-s/2", "h", "0", "s/2", "h", "rad"}),
                            karte("GW", {"2", "9"}, {"0", "s/2", "h", "0", "s/2", "h+s", "rad"}),
                            karte("GW", {"3", "9"}, {"0", "s/2", "h+s", "0", "-s/2", "h+s", "rad"}),
                            karte("GW", {"4", "9"}, {"0", "-s/2", "h+s", "0", "-s/2", "h", "rad"})},
                           1, "5"),
           100);
}

Modell helix() {
  // The variable z0 is the height of the helix above the ground plane, not an impedance.
  return m("Wendelantenne (Helix) 70 cm",
           {{"f", "435"},
            {"lam", "c0/f"},
            {"d", "lam/3.14"},
            {"ganghoehe", "lam/4"},
            {"windungen", "8"},
            {"z0", "2cm"},
            {"rad", "1mm"}},
           {karte("GH", {"1", "120"},
                  {"ganghoehe", "ganghoehe*windungen", "d/2", "d/2", "d/2", "d/2", "rad", "0"}),
            karte("GM", {"0", "0"}, {"0", "0", "0", "0", "0", "z0", "1"}),
            karte("GW", {"2", "2"}, {"d/2", "0", "0", "d/2", "0", "z0", "rad"}), karte("GE", {"1"}),
            karte("GN", {"1", "0", "0", "0"}), ex(2, "1"), fr("f"), rp(), karte("EN")},
           140);
}

Modell dipol2m() { return vertikalDipol("Dipol 2 m (vertikal)", "145", "3mm"); }

Modell dipol70cm() { return vertikalDipol("Dipol 70 cm (vertikal)", "435", "2mm"); }

Modell yagi2m() {
  return yagi5("Yagi 2 m, 5 Elemente", "145", {"1.0079", "0.9724", "0.9218", "0.9287", "0.8814"},
               {"0.4198", "0.2993", "0.4252", "0.4664"}, "4mm", 21);
}

Modell yagi70cm() {
  return yagi5("Yagi 70 cm, 5 Elemente", "435", {"0.3373", "0.3217", "0.3034", "0.3068", "0.2906"},
               {"0.1434", "0.1010", "0.1390", "0.1536"}, "2mm", 13);
}

Modell kollinear70cm() {
  return m("Kollinear 70 cm, 2 × 5/8 λ",
           {{"f", "435"},
            {"lam", "c0/f"},
            {"unten", "lam*5/8"},
            {"spule", "3cm"},
            {"oben", "0.4163"},
            {"lphase", "158.7e-9"},
            {"rl", "lam/4"},
            {"rad", "1.5mm"}},
           mitSchlussFrei(
               {// Four horizontal radials in free space, then the lower radiator, the wire that
                // carries the phasing coil and the upper radiator.
                karte("GW", {"10", "9"}, {"0", "0", "0", "rl", "0", "0", "rad"}),
                karte("GW", {"11", "9"}, {"0", "0", "0", "0", "rl", "0", "rad"}),
                karte("GW", {"12", "9"}, {"0", "0", "0", "-rl", "0", "0", "rad"}),
                karte("GW", {"13", "9"}, {"0", "0", "0", "0", "-rl", "0", "rad"}),
                karte("GW", {"1", "21"}, {"0", "0", "0", "0", "0", "unten", "rad"}),
                karte("GW", {"2", "1"}, {"0", "0", "unten", "0", "0", "unten+spule", "rad"}),
                karte("GW", {"3", "21"},
                      {"0", "0", "unten+spule", "0", "0", "unten+spule+oben", "rad"})},
               {karte("LD", {"0", "2", "1", "1"}, {"0", "lphase", "0"})}),
           50);
}

Modell handfunk2m() {
  std::vector<Karte> karten = gehaeuse();
  karten.push_back(
      karte("GW", {"1", "16"}, {"0", "0", zahl(0.101), "0", "0", zahl(0.101) + "+stab", "0.5mm"}));
  return m("Handfunkgerät 2 m, kurze Antenne",
           {{"f", "145"}, {"stab", "16cm"}, {"lspule", "0.793"}, {"q", "100"}},
           mitSchlussFrei(std::move(karten), {spule(), kupfer()}), 50);
}

Modell loraStab() {
  std::vector<Karte> karten = platine();
  // The rod stands on the middle of the board's top edge.
  karten.push_back(karte("GW", {"1", "22"}, {"0", "0", "0.05", "0", "0", "0.05+stab", "0.4mm"}));
  return m("868-MHz-Funkmodul: λ/4-Stab auf Platine", {{"f", "869.525"}, {"stab", "92.35mm"}},
           mitSchlussFrei(std::move(karten), {kupfer()}), 50);
}

Modell loraFeder() {
  std::vector<Karte> karten = platine();
  // A short stub standing for the spring, its coil as a load.
  karten.push_back(karte("GW", {"1", "3"}, {"0", "0", "0.05", "0", "0", "0.05+feder", "0.4mm"}));
  return m("868-MHz-Funkmodul: Federwendel auf Platine",
           {{"f", "869.525"}, {"feder", "13mm"}, {"lspule", "0.165"}, {"q", "60"}},
           mitSchlussFrei(std::move(karten), {spule(), kupfer()}), 50);
}

}  // namespace ferolith::Beispiele
