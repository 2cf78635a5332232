// The one application state: the document being edited, its file, the results of the jobs, the
// kernel list and the single message of the window. Lives on the GUI thread; views read its
// fields, bind to the change signals and call its operations. Jobs run their kernels on worker
// threads and apply their results here, on the GUI thread, in one step.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kern/analysen/analyse.hpp"
#include "kern/analysen/modellpruefung.hpp"
#include "kern/analysen/optimierer.hpp"
#include "kern/analysen/selbsttest.hpp"
#include "kern/ausgabe/ergebnis.hpp"
#include "kern/formate/exportdatei.hpp"
#include "kern/formate/touchstone.hpp"
#include "kern/lauf/rechenkern.hpp"
#include "kern/modell/modell.hpp"
#include "zustand/einstellungen.hpp"
#include "zustand/programmangaben.hpp"

namespace ferolith {

class Dateidialog;  // zustand/dateidialog.hpp
class Auftraege;    // zustand/auftraege.hpp: the bookkeeping of running jobs
class Auftrag;      // zustand/auftraege.hpp: one running job as its work sees it

class AppModell : public QObject {
  Q_OBJECT

 public:
  // One field-strength map, as the field-map job delivered it.
  struct FeldErgebnis {
    double mhz = 0;               // frequency of the near-field run
    double pNEC = 0;              // input power of that run, W: the reference for scaling
    double leistung = 0;          // transmitter power at the time of the run, W
    double hoehe = 0;             // height of the plane at the time of the run, m
    std::vector<Nahfeldpunkt> e;  // electric points of the n × n grid
    std::vector<Nahfeldpunkt> h;  // magnetic points (may be empty)
    int n = 0;                    // points per side
    friend bool operator==(const FeldErgebnis&, const FeldErgebnis&) = default;
  };

  // nec2c's figures for a result computed by another kernel.
  struct Gegenprobe {
    std::optional<Komplex> z;  // feed impedance, ohms
    std::optional<double> g;   // largest total gain, dBi
    double mhz = 0;            // the frequency the figures were taken at
    friend bool operator==(const Gegenprobe&, const Gegenprobe&) = default;
  };

  struct OptSchritt {
    int schritt = 0;
    double kosten = 0;
    friend bool operator==(const OptSchritt&, const OptSchritt&) = default;
  };

  explicit AppModell(QObject* parent = nullptr);
  ~AppModell() override;

  // --- fields ---------------------------------------------------------------------------------
  const Modell& modell() const { return *modell_; }
  void setModell(const Modell& modell);  // a different document computes while `automatisch`
  void setModell(Modell&& modell);       // the same, without copying a large document again
  // Changes the document where it stands: `aendern` edits it and says whether it changed
  // anything; a change is announced and computes like `setModell`. A keystroke thus costs what
  // it changes, not a copy and a comparison of a document of thousands of cards. The name is
  // changed with `setModellName`, which keeps the first comment line in step.
  void modellAendern(const std::function<bool(Modell&)>& aendern);
  void setModellName(const std::string& name);

  const std::optional<QString>& datei() const { return datei_; }
  void setDatei(const std::optional<QString>& datei);

  // Whether the document differs from what was last opened, saved or loaded as an example: set
  // by every change of the document (its reference impedance included), cleared by those three.
  // A compute, the kernel choice and the sweep's and optimiser's settings are no part of it.
  bool ungesichert() const { return ungesichert_; }
  void setUngesichert(bool ungesichert);

  const std::optional<NECErgebnis>& ergebnis() const { return ergebnis_; }
  void setErgebnis(const std::optional<NECErgebnis>& ergebnis);
  // Counts the changes of `ergebnis`: views that keep something built from a result compare
  // this instead of the result.
  std::uint64_t ergebnisStand() const { return ergebnisStand_; }

  int frequenzIndex() const { return frequenzIndex_; }
  void setFrequenzIndex(int index);  // never negative

  const std::optional<QString>& fehler() const { return fehler_; }
  void setFehler(const std::optional<QString>& fehler);

  bool rechnetGerade() const { return rechnetGerade_; }
  void setRechnetGerade(bool laeuft);

  const std::vector<Frequenzpunkt>& gang() const { return gang_; }
  // A sweep of points alone: no whole results stand behind it for the export.
  void setGang(const std::vector<Frequenzpunkt>& gang);
  // The whole results of the sweep `gang` shows, while it is a sweep of the document as it
  // stands (computed from it, no change since): the sweep file and the Touchstone file are then
  // made of it. Null otherwise.
  const std::vector<FrequenzErgebnis>* exportGang() const;
  double gangVon() const { return gangVon_; }
  void setGangVon(double mhz);
  double gangBis() const { return gangBis_; }
  void setGangBis(double mhz);
  int gangPunkte() const { return gangPunkte_; }
  void setGangPunkte(int punkte);

  const std::vector<RechenkernZeiger>& kerne() const { return kerne_; }
  void setKerne(const std::vector<RechenkernZeiger>& kerne);  // announced on every write
  const QString& kernKennung() const { return kernKennung_; }
  void setKernKennung(const QString& kennung);  // stores only; computes nothing

  const std::vector<Ziel>& ziele() const { return ziele_; }
  void setZiele(const std::vector<Ziel>& ziele);

  // Present exactly while an optimisation runs; the Stopp button calls `optimierungStoppen()`.
  const std::shared_ptr<Optimierer>& optimierer() const { return optimierer_; }
  const std::vector<OptSchritt>& optVerlauf() const { return optVerlauf_; }
  const std::map<std::string, double>& optWerte() const { return optWerte_; }
  // What the optimiser page says about the search beside its course: set when it ended without
  // any kernel run that gave a frequency (all its costs are penalties), cleared by a new search.
  const std::optional<QString>& optMeldung() const { return optMeldung_; }

  bool automatisch() const { return automatisch_; }
  void setAutomatisch(bool an);  // switching on computes nothing

  const std::optional<Gegenprobe>& gegenprobe() const { return gegenprobe_; }
  const std::vector<Befund>& befunde() const { return befunde_; }
  const std::optional<double>& guete() const { return guete_; }
  bool gueteLaeuft() const { return gueteLaeuft_; }
  // Why the quality test of the result gave no figure (its run failed, was refused or cut short,
  // its pattern was no closed grid); cleared with `guete`.
  const std::optional<QString>& gueteGrund() const { return gueteGrund_; }

  const std::vector<Selbsttest::Zeile>& selbsttest() const { return selbsttest_; }
  bool selbsttestLaeuft() const { return selbsttestLaeuft_; }
  bool zeigeSelbsttest() const { return zeigeSelbsttest_; }
  void setZeigeSelbsttest(bool zeigen);

  double feldLeistung() const { return feldLeistung_; }
  void setFeldLeistung(double watt);
  double feldHoehe() const { return feldHoehe_; }
  void setFeldHoehe(double meter);
  double feldHalb() const { return feldHalb_; }
  void setFeldHalb(double meter);
  int feldPunkte() const { return feldPunkte_; }
  void setFeldPunkte(int punkte);
  const std::optional<FeldErgebnis>& feld() const { return feld_; }
  bool feldLaeuft() const { return feldLaeuft_; }

  const std::optional<QString>& installation() const { return installation_; }

  // The measured antenna shown beside the model's sweep, as read from its Touchstone file. No
  // part of the document: loading or removing it computes nothing and leaves `ungesichert` as
  // it is; what becomes of the file afterwards shows only when it is loaded again.
  const std::optional<Touchstone::Messung>& messung() const { return messung_; }

  // True while a sweep runs (`rechnetGerade` is shared with the ordinary computation). A new
  // sweep takes the place of the running one, whose kernel runs end at once.
  bool gangLaeuft() const { return gangLaeuft_; }
  void setGangLaeuft(bool laeuft);
  // Display name of the kernel the last self-test ran on, set when it starts: the sheet names
  // the kernel that was tested, not the one chosen since.
  const QString& selbsttestKern() const { return selbsttestKern_; }
  void setSelbsttestKern(const QString& name);

  // Writers of the fields the jobs fill in. The jobs use them on the GUI thread, and view tests
  // put given states in with them. `optimierer`, `optVerlauf`, `gegenprobe`, `selbsttest` and
  // `feld` announce every write (like `kerne`); the others only a real change.
  void setOptimierer(const std::shared_ptr<Optimierer>& optimierer);
  void setOptVerlauf(const std::vector<OptSchritt>& verlauf);
  void setOptWerte(const std::map<std::string, double>& werte);
  void setOptMeldung(const std::optional<QString>& meldung);
  void setGegenprobe(const std::optional<Gegenprobe>& gegenprobe);
  void setBefunde(const std::vector<Befund>& befunde);
  void setGuete(const std::optional<double>& guete);
  void setGueteLaeuft(bool laeuft);
  void setGueteGrund(const std::optional<QString>& grund);
  void setSelbsttest(const std::vector<Selbsttest::Zeile>& zeilen);
  void setSelbsttestLaeuft(bool laeuft);
  void setFeld(const std::optional<FeldErgebnis>& feld);
  void setFeldLaeuft(bool laeuft);
  void setInstallation(const std::optional<QString>& text);

  // The frequency the window shows: entry min(frequenzIndex, count − 1) of the result, or null.
  const FrequenzErgebnis* aktuell() const;

  // --- operations: each returns at once, never throws; failures arrive in `fehler` ------------
  void rechnen(bool verzoegert);
  void frequenzgangRechnen();
  void optimieren();
  // Ends the running search: the kernel runs under way end at once, the best values reported so
  // far stay, `optimierer` goes away without a message.
  void optimierungStoppen();
  void optimierungUebernehmen();
  void feldRechnen();
  void selbsttestStarten();
  void kelvaneInstallieren();
  // The same with the first executable of these interpreter paths in place of the platform's
  // search list; tests give their own interpreter.
  void kelvaneInstallierenMit(const std::vector<std::string>& interpreter);
  void oeffnen();
  // Loads the deck file at `pfad` as opening does once its panel chose it, and computes it; as
  // the document's file only when `merken` (the start option "--datei" leaves it unset). Gives
  // the message when the file cannot be read, and then changes nothing.
  std::optional<QString> dateiLaden(const QString& pfad, bool merken);
  // Writes the deck text to the document's file, or to one the save panel gives (always with
  // `unter`). What the file cannot keep and the document holds is then named in `fehler`.
  void speichern(bool unter);
  // The files a result goes out as: the sweep, the pattern, the currents and the near fields as
  // CSV, the feed as Touchstone.
  using Ausfuhr = Exportdatei::Art;
  // Whether there is something to export: the sweep of `exportGang`, or a whole result with a
  // frequency (with a pattern, currents or near fields, for those files).
  bool exportierbar(Ausfuhr art) const;
  // Writes the file `art` to the path the export panel ("Exportieren") gives, whole or not at
  // all, against the document's reference impedance: the sweep file and the Touchstone file of
  // the sweep of `exportGang` where there is one, else of the result. `fehler` then says what
  // was written ("„y.csv“ geschrieben: 41 Frequenzen, 13.8–14.6 MHz"), or why nothing was. The
  // same file as the run without a window writes for the same deck, or for "--bereich" over the
  // sweep's range.
  void exportieren(Ausfuhr art);
  // Whether the field-strength map can be exported: there is one, and the document has not
  // changed since it was started.
  bool feldkarteExportierbar() const;
  // The map as it shows (`Feldstaerke::karte` at the power it was computed for); none without
  // one.
  std::optional<Feldkarte> feldkarte() const;
  // Writes the map as CSV to the path the export panel gives, as `exportieren` does.
  void feldkarteExportieren();
  // "Bild sichern …" of a chart named `diagramm` ("Azimut"): the panel proposes the document's
  // name and the chart's, offering PNG and, with `mitSvg`, SVG; the chosen name's ending picks
  // the format, and `malen` draws the picture in it. Written whole or not at all; a failure,
  // or an ending of another format, is said in `fehler`.
  enum class Bildformat { png, svg };
  void bildSichern(const QString& diagramm, bool mitSvg,
                   const std::function<QByteArray(Bildformat)>& malen);
  void beispiel(const Modell& beispiel);
  // "Neu": the start model, bound to no file, as at a start without arguments: the sweep range,
  // its points and the targets as at the start; the sweep, the measurement, the result and the
  // optimiser's values of the old document go with it. Computes at once.
  void neu();
  // "Messung laden …": the panel for a measurement file, then `messungLaden`; a failure is said
  // in `fehler`.
  void messungOeffnen();
  // Reads the Touchstone file at `pfad` as the measurement. Gives the message when it cannot be
  // read, and then keeps the measurement there was; a load that succeeds takes away the message
  // of one that failed before it.
  std::optional<QString> messungLaden(const QString& pfad);
  void messungEntfernen();

  // The kernel list in display order, nec2c first, built anew from the kernel folders.
  static std::vector<RechenkernZeiger> kerneFinden();
  // The solver folder among the resources, when its runtime is an executable file.
  static std::optional<std::string> kelvaneEingebettet();

  // The open and save panels; tests put in their own.
  void setDateidialog(std::unique_ptr<Dateidialog> dialog);

  // --- "Über Ferolith" ---------------------------------------------------------------------------
  // Each installed kernel with its program and the version it reports, as the last
  // `kernAngabenErmitteln` found them; nothing before.
  const std::optional<std::vector<KernAngabe>>& kernAngaben() const { return kernAngaben_; }
  // Asks the programs of the kernel list as it stands, in a job.
  void kernAngabenErmitteln();

  // --- the user's settings: the decks opened last, the window as it was left ------------------
  // The settings file, read at once. Without one (the tests, a snapshot run) nothing is read or
  // written.
  void setEinstellungen(std::unique_ptr<Einstellungen> einstellungen);
  const Einstellungen* einstellungen() const { return einstellungen_.get(); }
  // The decks opened (bound to their file) or saved last, newest first, as the settings file
  // held them when this state last read or wrote it.
  const QStringList& zuletzt() const { return zuletzt_; }
  // Reads the list again: another instance of the program may have changed it.
  void zuletztLesen();
  // "Zuletzt geöffnet": opens the deck as "Öffnen …" does. A deck that no longer exists leaves
  // the list, and the message says why it did not open.
  void zuletztOeffnen(const QString& pfad);
  void zuletztLeeren();
  // The window as the settings file held it when it was set; nothing without settings.
  const std::optional<Fensterstand>& fensterstand() const { return fensterstand_; }
  // Keeps the window as it is left, for the next start.
  void fensterstandMerken(const Fensterstand& stand);

  // At quit: ends every kernel run under way (its process group and descendants), removes their
  // working folders and drops all pending results. Waits at most the runner's grace time.
  void beenden();

 signals:
  void modellGeaendert();
  void dateiGeaendert();
  void ungesichertGeaendert();
  void ergebnisGeaendert();
  void frequenzIndexGeaendert();
  void fehlerGeaendert();
  void rechnetGeradeGeaendert();
  void gangGeaendert();
  void gangVonGeaendert();
  void gangBisGeaendert();
  void gangPunkteGeaendert();
  void kerneGeaendert();
  void kernKennungGeaendert();
  void zieleGeaendert();
  void optimiererGeaendert();
  void optVerlaufGeaendert();
  void optWerteGeaendert();
  void optMeldungGeaendert();
  void automatischGeaendert();
  void gegenprobeGeaendert();
  void befundeGeaendert();
  void gueteGeaendert();
  void gueteLaeuftGeaendert();
  void gueteGrundGeaendert();
  void selbsttestGeaendert();
  void selbsttestLaeuftGeaendert();
  void zeigeSelbsttestGeaendert();
  void feldLeistungGeaendert();
  void feldHoeheGeaendert();
  void feldHalbGeaendert();
  void feldPunkteGeaendert();
  void feldGeaendert();
  void feldLaeuftGeaendert();
  // The field-strength map can be exported, or no longer: `feldkarteExportierbar` changed.
  void feldkarteExportierbarGeaendert();
  void installationGeaendert();
  void gangLaeuftGeaendert();
  void selbsttestKernGeaendert();
  void messungGeaendert();
  void zuletztGeaendert();
  void kernAngabenGeaendert();

 private:
  friend class Auftraege;

  // The kernel every job takes when it starts: the first of `kerne` with the chosen identifier
  // that is available, else nec2c, which finds its program itself.
  RechenkernZeiger kernWaehlen() const;
  // `guete` is cleared, and the quality test under way with it: its figure would be stale.
  void gueteVerwerfen();
  // `gang` is cleared, and the sweeps under way with it: their document is gone.
  void gangVerwerfen();
  // `setFeld` for a map started when the document was at `modellStand`.
  void feldSetzen(const std::optional<FeldErgebnis>& feld, std::uint64_t modellStand);
  // `feld` is cleared, and the map under way with it: it was for the result now replaced.
  void feldVerwerfen();
  // The optimiser's values and course are cleared, and the search under way with them: they
  // name the variables of a document that is gone.
  void optimierungVerwerfen();
  // A new document's sweep range and targets around its start frequency, and no old sweep or
  // optimiser values.
  void anFrequenzAnpassen();
  // Whether a kernel may be given these frequencies (MHz); if not, says so in `fehler`.
  // The document, alone in this state's hands, ready to be changed in place.
  Modell& eigenesModell();
  // Writes `quelle` to the file the export panel gives for `vorschlag` and `filter`; `fehler`
  // then says the file was written with `inhalt` ("41 Frequenzen, 13.8–14.6 MHz"), or why not.
  void ausfuhrSchreiben(const QString& vorschlag, const QString& filter,
                        const std::function<Datei::Textquelle()>& quelle, const QString& inhalt);
  // Announces a changed document and computes it while `automatisch`.
  void modellMelden();
  // The sweep job's step: its points, the whole results behind them, the kernel that computed
  // them and the document's stand they were computed for.
  void gangSpeichern(std::vector<Frequenzpunkt> gang,
                     std::shared_ptr<const std::vector<FrequenzErgebnis>> ergebnisse,
                     std::string kern, std::uint64_t modellStand);
  // The work of the compute job on the document as it is now.
  std::function<void(Auftrag&)> rechenArbeit() const;
  bool frequenzenRechenbar(std::initializer_list<double> mhz);
  // The compute job's steps on the GUI thread: a model the pre-check rejected, a new result of
  // `kern` for `modell` with its message and findings, nec2c's figures at each frequency.
  void modellAbgelehnt(const QString& meldung);
  // The result and all that was made of it (findings, quality figure, cross-check, field map)
  // are cleared, and the jobs still working on them stopped.
  void ergebnisVerwerfen();
  // Puts the deck at `pfad` at the head of the list of decks opened last.
  void zuletztMerken(const QString& pfad);
  // Writes a change to the settings file. Only the first failure is said in `fehler`: the
  // program works on without its settings.
  void einstellungenAendern(const std::function<void(Einstellungsstand&)>& aendern);
  void ergebnisSpeichern(const NECErgebnis& ergebnis, const std::optional<QString>& meldung,
                         const std::vector<Befund>& befunde,
                         const std::shared_ptr<const Modell>& modell, const RechenkernZeiger& kern,
                         std::uint64_t fehlerStand);
  void gegenprobeSpeichern(const std::vector<Gegenprobe>& proben);
  // The quality test of a new result, on the compute's kernel at the result's last frequency.
  void gueteRechnen(const std::shared_ptr<const Modell>& modell, const RechenkernZeiger& kern,
                    double mhz, const std::vector<Segment>& segmente);

  // The sweep and the targets of a start, and of "Neu".
  static constexpr double startGangVon = 13.8;
  static constexpr double startGangBis = 14.6;
  static constexpr int startGangPunkte = 41;
  static std::vector<Ziel> startZiele();

  // Jobs share the document instead of copying it; it is changed in place only while no job
  // holds it, else the change goes to a copy of its own (`eigenesModell`).
  std::shared_ptr<Modell> modell_;
  std::uint64_t modellStand_ = 0;  // counts the changes of the document
  std::optional<QString> datei_;
  bool ungesichert_ = false;
  std::optional<NECErgebnis> ergebnis_;
  std::uint64_t ergebnisStand_ = 0;  // counts the changes of `ergebnis_`
  int frequenzIndex_ = 0;
  std::optional<QString> fehler_;
  std::uint64_t fehlerStand_ = 0;  // counts the changes of `fehler_`
  bool rechnetGerade_ = false;
  std::vector<Frequenzpunkt> gang_;
  std::shared_ptr<const std::vector<FrequenzErgebnis>> gangErgebnisse_;  // none behind setGang
  std::string gangKern_;               // display name of the kernel of `gangErgebnisse_`
  std::uint64_t gangModellStand_ = 0;  // the document's stand `gangErgebnisse_` computed
  double gangVon_ = startGangVon;
  double gangBis_ = startGangBis;
  int gangPunkte_ = startGangPunkte;
  std::vector<RechenkernZeiger> kerne_;
  QString kernKennung_ = QStringLiteral("nec2c");
  std::vector<Ziel> ziele_;
  std::shared_ptr<Optimierer> optimierer_;
  std::vector<OptSchritt> optVerlauf_;
  std::map<std::string, double> optWerte_;
  std::optional<QString> optMeldung_;
  bool automatisch_ = true;
  std::optional<Gegenprobe> gegenprobe_;
  std::vector<Befund> befunde_;
  std::optional<double> guete_;
  bool gueteLaeuft_ = false;
  std::optional<QString> gueteGrund_;
  std::vector<Selbsttest::Zeile> selbsttest_;
  bool selbsttestLaeuft_ = false;
  bool zeigeSelbsttest_ = false;
  double feldLeistung_ = 100;
  double feldHoehe_ = 2;
  double feldHalb_ = 15;
  int feldPunkte_ = 31;
  std::optional<FeldErgebnis> feld_;
  bool feldLaeuft_ = false;
  std::uint64_t feldModellStand_ = 0;  // `modellStand_` when the map in `feld_` was started
  std::optional<QString> installation_;
  bool gangLaeuft_ = false;
  QString selbsttestKern_;
  std::optional<Touchstone::Messung> messung_;
  std::optional<QString> messungFehler_;  // the message of the last failed load
  std::string selbsttestKennung_;         // identifier of the kernel the last self-test ran on

  std::unique_ptr<Dateidialog> dateidialog_;
  std::unique_ptr<Einstellungen> einstellungen_;
  QStringList zuletzt_;
  std::optional<Fensterstand> fensterstand_;
  std::optional<std::vector<KernAngabe>> kernAngaben_;
  bool einstellungenGeschrieben_ = true;  // the last change reached the file
  bool einstellungsfehlerGesagt_ = false;
  std::unique_ptr<Auftraege> auftraege_;
};

}  // namespace ferolith
