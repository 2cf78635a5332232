// Kernel decks written from documents, run by Debian's nec2c: the deck must be accepted and give
// the feed impedance of the same antenna written by hand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kern/modell.hpp"
#include "kern/text.hpp"
#include "kern/uuid.hpp"

extern char** environ;

using ferolith::Karte;
using ferolith::Modell;
using ferolith::Variable;

namespace {

namespace fs = std::filesystem;

// A working folder of its own, removed with everything in it.
class Ordner {
 public:
  Ordner() : pfad_(fs::temp_directory_path() / ("ferolith-deck-" + ferolith::Uuid().text())) {
    fs::create_directory(pfad_);
  }
  ~Ordner() {
    std::error_code ignoriert;
    fs::remove_all(pfad_, ignoriert);
  }
  Ordner(const Ordner&) = delete;
  Ordner& operator=(const Ordner&) = delete;
  const fs::path& pfad() const { return pfad_; }

 private:
  fs::path pfad_;
};

struct Lauf {
  int status = -1;
  std::string ausgabe;  // the text of a.out
};

Lauf nec2c(const std::string& deck) {
  const Ordner ordner;
  const fs::path ein = ordner.pfad() / "a.nec";
  const fs::path aus = ordner.pfad() / "a.out";
  std::ofstream(ein) << deck;
  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_addopen(&aktionen, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&aktionen, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> argumente{FEROLITH_NEC2C, "-i", ein.string(), "-o", aus.string()};
  std::vector<char*> argv;
  for (std::string& a : argumente) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  Lauf lauf;
  if (posix_spawn(&pid, FEROLITH_NEC2C, &aktionen, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    lauf.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&aktionen);
  std::ostringstream text;
  text << std::ifstream(aus).rdbuf();
  lauf.ausgabe = text.str();
  return lauf;
}

struct Impedanz {
  double r = 0;
  double x = 0;
};

// The feed impedance of the first row of the ANTENNA INPUT PARAMETERS table.
std::optional<Impedanz> speiseimpedanz(const std::string& ausgabe) {
  const std::size_t tabelle = ausgabe.find("ANTENNA INPUT PARAMETERS");
  if (tabelle == std::string::npos) return std::nullopt;
  std::istringstream zeilen(ausgabe.substr(tabelle));
  std::string zeile;
  for (int i = 0; i < 4; ++i) std::getline(zeilen, zeile);  // title and two header lines
  std::istringstream felder(zeile);
  std::vector<std::string> werte;
  for (std::string feld; felder >> feld;) werte.push_back(feld);
  if (werte.size() < 8) return std::nullopt;
  const auto r = ferolith::zahlLesen(werte[6]);
  const auto x = ferolith::zahlLesen(werte[7]);
  if (!r || !x) return std::nullopt;
  return Impedanz{*r, *x};
}

Impedanz impedanzVon(const std::string& deck) {
  const Lauf lauf = nec2c(deck);
  EXPECT_EQ(lauf.status, 0) << deck << lauf.ausgabe;
  const auto z = speiseimpedanz(lauf.ausgabe);
  EXPECT_TRUE(z.has_value()) << lauf.ausgabe;
  return z.value_or(Impedanz{});
}

// nec2c must give the deck written from a document the feed impedance of the same antenna
// written by hand, within the range its physics expects.
void pruefeSpeisung(const std::string& deck, const std::string& vonHand, Impedanz von,
                    Impedanz bis) {
  const Impedanz z = impedanzVon(deck);
  const Impedanz erwartet = impedanzVon(vonHand);
  EXPECT_EQ(z.r, erwartet.r);
  EXPECT_EQ(z.x, erwartet.x);
  EXPECT_GT(z.r, von.r);
  EXPECT_LT(z.r, bis.r);
  EXPECT_GT(z.x, von.x);
  EXPECT_LT(z.x, bis.x);
}

}  // namespace

TEST(DeckNec2c, DipolAusVariablenMitEinheitenUndFunktionen) {
  // A 0.475-wavelength dipole for 14.2 MHz, 30 ft above nothing (free space), 1 mm radius.
  Modell modell;
  modell.kommentar = {"Dipol aus Variablen"};
  modell.variablen = {
      Variable("F", "14.2"),  Variable("Lambda", "c0/f"),   Variable("a", "0.475*LAMBDA*sind(90)"),
      Variable("z", "30 ft"), Variable("r", "sqrt(1mm^2)"), Variable("n", "int(21.7)")};
  modell.karten = {Karte("GW", {"1", "n"}, {"0", "-a/2", "z", "0", "a/2", "z", "r"}),
                   Karte("GE", {"0"}), Karte("EX", {"0", "1", "(n+1)/2", "0"}, {"1", "0"}),
                   Karte("FR", {"0", "1"}, {"f"})};
  const std::string deck = modell.deck();
  EXPECT_EQ(deck,
            "CM Dipol aus Variablen\nCE\n"
            "GW 1 21 0 -5.01413442 9.144 0 5.01413442 9.144 0.001\n"
            "GE 0\nEX 0 1 11 0 1 0 0 0 0 0\nFR 0 1 0 0 14.2 0\nXQ 0\nEN\n");
  // A dipole a little shorter than resonance: near 70 ohms, slightly capacitive.
  pruefeSpeisung(deck,
                 "CM Dipol\nCE\nGW 1 21 0 -5.01413442 9.144 0 5.01413442 9.144 0.001\nGE 0\n"
                 "EX 0 1 11 0 1 0\nFR 0 1 0 0 14.2 0\nXQ\nEN\n",
                 {60, -50}, {75, 0});
}

TEST(DeckNec2c, DokumentAusDecktextMitSymbolen) {
  const Modell modell = Modell::lesen(
      "CM Vertikal ueber Boden\n"
      "ce\n"
      "SY f=7.1, l = c0/f/4 ' Viertelwelle\n"
      "SY R=2mm, n=15\n"
      "gw 1,n, 0 0 0, 0 0 L, r\n"
      "ge 1\n"
      "gn 1\n"
      "ex 0 1 1 0 1 0\n"
      "fr 0 1 0 0 F\n"
      "en\n",
      "vertikal");
  ASSERT_EQ(modell.variablen.size(), 4u);
  const std::string deck = modell.deck();
  EXPECT_EQ(deck,
            "CM Vertikal ueber Boden\nCE\n"
            "GW 1 15 0 0 0 0 0 10.5560725 0.002\n"
            "GE 1\nGN 1 0 0 0 0 0 0 0 0 0\nEX 0 1 1 0 1 0 0 0 0 0\nFR 0 1 0 0 7.1 0\nXQ 0\nEN\n");
  // A quarter-wave monopole over perfect ground: about half a dipole's resistance, and
  // inductive at the full quarter wave.
  pruefeSpeisung(deck,
                 "CM v\nCE\nGW 1 15 0 0 0 0 0 10.5560725 0.002\nGE 1\nGN 1\nEX 0 1 1 0 1 0\n"
                 "FR 0 1 0 0 7.1 0\nXQ\nEN\n",
                 {33, 10}, {45, 35});
}

TEST(DeckNec2c, KhUndGcWerdenAngenommen) {
  // A tapered wire (GC) and the interaction distance (KH) must both reach nec2c as it reads them.
  const Modell modell = [] {
    Modell m;
    m.karten = {Karte("GW", {"1", "20"}, {"0", "0", "0", "0", "0", "10", "0"}),
                Karte("GC", {"0", "0"}, {"1.1", "1mm", "2mm"}),
                Karte("GE", {"0"}),
                Karte("KH", {}, {"0.5"}),
                Karte("EX", {"0", "1", "10", "0"}, {"1"}),
                Karte("FR", {"0", "1"}, {"7"})};
    return m;
  }();
  const std::string deck = modell.deck();
  EXPECT_NE(deck.find("\nGC 0 0 1.1 0.001 0.002\n"), std::string::npos) << deck;
  EXPECT_NE(deck.find("\nKH 0 0 0 0 0.5\n"), std::string::npos) << deck;
  const Lauf lauf = nec2c(deck);
  EXPECT_EQ(lauf.status, 0) << lauf.ausgabe;
  EXPECT_NE(lauf.ausgabe.find("ABOVE WIRE IS TAPERED.  SEGMENT LENGTH RATIO:   1.10000"),
            std::string::npos);
  EXPECT_NE(lauf.ausgabe.find("APPROXIMATE INTEGRATION EMPLOYED"), std::string::npos);
  EXPECT_TRUE(speiseimpedanz(lauf.ausgabe).has_value());
}
