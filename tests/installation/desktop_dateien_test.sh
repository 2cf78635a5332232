#!/usr/bin/env bash
# The desktop's files pass Debian's checkers without an error or a warning, and agree with each
# other: the entry opens the MIME type that *.nec maps to, the metadata launches the entry, and
# the icon bears the entry's ID.
# Usage: desktop_dateien_test.sh SOURCE_DESKTOP_FOLDER MANUAL_PAGE DESKTOP_ID PROGRAM
source "$(dirname "$0")/pruefung.sh"
ordner=$1 handbuch=$2 kennung=$3 programm=$4
eintrag="$ordner/$kennung.desktop"
# Only a line of one of these checkers that names an error or a warning counts; their hints and
# notes on style do not.
schlecht() { grep -Ei '(^|[: ])(error|warning)s?:|^[EW]: ' "$1"; }

desktop-file-validate "$eintrag" >"$tmp/desktop" 2>&1 || falsch "desktop-file-validate: Status $?"
if schlecht "$tmp/desktop"; then falsch "desktop-file-validate beanstandet den Eintrag"; fi
grep -qx 'Categories=Science;Engineering;HamRadio;' "$eintrag" || falsch "Kategorien fehlen"
grep -qx "Icon=$kennung" "$eintrag" || falsch "das Symbol heißt nicht wie der Eintrag"
grep -qx 'Name\(\[de\]\)\?=Ferolith' "$eintrag" || falsch "kein Name"
grep -q '^Comment=.*berechnen' "$eintrag" || falsch "kein deutscher Kommentar"

appstreamcli validate --no-net --explain "$ordner/$kennung.metainfo.xml" >"$tmp/appstream" 2>&1 ||
  falsch "appstreamcli validate: Status $?"
if schlecht "$tmp/appstream"; then falsch "appstreamcli beanstandet die Metadaten"; fi
grep -q "<launchable type=\"desktop-id\">$kennung.desktop</launchable>" "$ordner/$kennung.metainfo.xml" ||
  falsch "die Metadaten starten nicht den Eintrag $kennung.desktop"

# The MIME package in a folder of its own, as update-mime-database builds the system's.
mkdir -p "$tmp/mime/packages"
cp "$ordner/$kennung.xml" "$tmp/mime/packages/"
update-mime-database -V "$tmp/mime" >"$tmp/mime.log" 2>&1 || falsch "update-mime-database: Status $?"
if grep -Ei 'warn|error|invalid|unknown' "$tmp/mime.log"; then falsch "update-mime-database beanstandet"; fi
typ=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$ordner/$kennung.xml")
grep -qx "50:$typ:\*\.nec" "$tmp/mime/globs2" || falsch "*.nec führt nicht zu $typ: $(cat "$tmp/mime/globs2")"
grep -qx "MimeType=$typ;" "$eintrag" || falsch "der Eintrag öffnet nicht $typ"
grep -q "<mediatype>$typ</mediatype>" "$ordner/$kennung.metainfo.xml" || falsch "die Metadaten nennen $typ nicht"

# The manual page: no complaint of man or of groff, and every option the program knows.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$handbuch" >"$tmp/man.txt" 2>"$tmp/man.log" ||
  falsch "man: Status $?"
[ ! -s "$tmp/man.log" ] && [ -s "$tmp/man.txt" ] || falsch "man beanstandet die Seite: $(cat "$tmp/man.log")"
for option in --kern --datei --beispiel --selbsttest --feld --animation --schnappschuss --stapel \
  --bereich --csv --s1p --diagramm-csv --z0 --messung --hilfe -h --help --version DATEI.nec; do
  grep -q -- "^ *$option\b" "$tmp/man.txt" || grep -q -- ", $option\b" "$tmp/man.txt" ||
    falsch "die Handbuchseite erklärt $option nicht"
done
# "--bereich VON:BIS:PUNKTE" computes PUNKTE frequencies, the ends included, not PUNKTE steps.
tr -s ' \n' ' ' <"$tmp/man.txt" >"$tmp/man-eine-zeile.txt"
grep -q "PUNKTE Frequenzen in gleichen Abständen von VON bis BIS MHz, beide eingeschlossen" \
  "$tmp/man-eine-zeile.txt" || falsch "die Handbuchseite sagt nicht, was --bereich rechnet"
grep -q "14:15:11 rechnet 11 Frequenzen" "$tmp/man-eine-zeile.txt" ||
  falsch "die Handbuchseite zeigt --bereich nicht an einem Beispiel"
if grep -q "PUNKTE Schritten" "$tmp/man-eine-zeile.txt"; then falsch "--bereich rechnet keine PUNKTE Schritte"; fi

# Every example "--beispiel" takes, as the program's usage lists them.
"$programm" --hilfe | sed -n '/^Beispiele für --beispiel/,$p' | sed -n 's/^  //p' >"$tmp/beispiele"
[ "$(wc -l <"$tmp/beispiele")" -eq 14 ] || falsch "die Hilfe nennt nicht vierzehn Beispiele: $(cat "$tmp/beispiele")"
while IFS= read -r beispiel; do
  grep -qF "• $beispiel" "$tmp/man.txt" || falsch "die Handbuchseite nennt das Beispiel „$beispiel“ nicht"
done <"$tmp/beispiele"
for abschnitt in BEZEICHNUNG ÜBERSICHT OPTIONEN EXIT-STATUS UMGEBUNG DATEIEN; do
  grep -qx "$abschnitt" "$tmp/man.txt" || falsch "der Handbuchseite fehlt $abschnitt"
done
for variable in TMPDIR XDG_DATA_HOME XDG_CONFIG_HOME HOME; do
  grep -qE "^ *$variable( |\$)" "$tmp/man.txt" || falsch "die Handbuchseite nennt $variable nicht"
done

ende "Eintrag, Metadaten, MIME-Typ und Handbuchseite ohne Beanstandung"
