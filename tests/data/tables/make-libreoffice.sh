#!/bin/sh
# Writes libreoffice-de.csv, libreoffice-utf8-japanese.csv,
# libreoffice-cp932.csv and libreoffice-thousands.csv into the current
# directory.  Each one is LibreOffice Calc's own CSV export ("Text - txt - csv
# (StarCalc)" filter) of a small flat-XML spreadsheet (.fods) that this script
# writes to a temporary folder first.  All cell values are numbers (except
# the header row and the observer column), so the number formatting seen in
# the CSV is LibreOffice's.  Run from this folder:
#   sh make-libreoffice.sh
set -eu

out=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fods NAME STYLED_COLUMN < rows
# Reads rows of tab-separated cells; a cell starting with "=" is a number
# (the rest is its value), any other cell is text.  Cells in column
# STYLED_COLUMN (1-based, 0 for none) of the number rows get the
# number format "#,##0.0".
fods() {
  name=$1 styled=$2
  {
    cat <<'HEAD'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:number-style style:name="N1">
  <number:number number:decimal-places="1" number:min-decimal-places="1" number:min-integer-digits="1" number:grouping="true"/>
 </number:number-style>
 <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Sheet1">
HEAD
    while IFS= read -r line; do
      printf '<table:table-row>'
      col=0
      # split on tabs
      rest=$line
      while :; do
        case $rest in
          *"	"*) cell=${rest%%"	"*}; rest=${rest#*"	"}; more=1 ;;
          *) cell=$rest; more=0 ;;
        esac
        col=$((col + 1))
        case $cell in
          =*)
            v=${cell#=}
            st=
            [ "$col" -eq "$styled" ] && st=' table:style-name="ce1"'
            printf '<table:table-cell%s office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' "$st" "$v" "$v" ;;
          *)
            printf '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' "$cell" ;;
        esac
        [ $more -eq 1 ] || break
      done
      printf '</table:table-row>\n'
    done
    printf '</table:table></office:spreadsheet></office:body></office:document>\n'
  } > "$work/$name.fods"
}

# convert LOCALE NAME FILTER_OPTIONS
# A fresh user profile each time, so the locale comes from the environment
# (LibreOffice's default "Locale setting" follows the system locale).
convert() {
  loc=$1 name=$2 opts=$3
  prof=$(mktemp -d)
  LC_ALL=$loc LANG=$loc soffice -env:UserInstallation="file://$prof" \
    --headless --convert-to "csv:Text - txt - csv (StarCalc):$opts" \
    --outdir "$out" "$work/$name.fods"
  rm -rf "$prof"
}


# 6. German locale: ';' separator, '"' text delimiter, UTF-8 (76),
#    language 1031 (German).  The decimal comma comes from the locale.
printf 'Stimulus\tRating\n=10\t=2\n=20\t=2.6\n=40\t=4.1\n=80\t=6.3\n=160\t=9.8\n=320\t=15.2\n' \
  | fods libreoffice-de 0
convert de_DE.UTF-8 libreoffice-de '59,34,76,1,,1031'

# 7. Japanese locale, ',' separator, UTF-8 (76), language 1041 (Japanese).
jp_rows() {
  printf '番号\t刺激強度(g)\t評定値\t被験者\n'
  printf '=1\t=10\t=2\tA\n=2\t=20\t=2.6\tA\n=3\t=40\t=4.1\tA\n'
  printf '=4\t=80\t=6.3\tA\n=5\t=160\t=9.8\tA\n=6\t=320\t=15.2\tA\n'
}
jp_rows | fods libreoffice-utf8-japanese 0
convert ja_JP.UTF-8 libreoffice-utf8-japanese '44,34,76,1,,1041'

# 8. Same, character set "Japanese (Windows-932)" (60): what Excel writes
#    as "CSV (comma delimited)" on a Japanese Windows system.
jp_rows | fods libreoffice-cp932 0
convert ja_JP.UTF-8 libreoffice-cp932 '44,34,60,1,,1041'

# 9. Stimulus cells formatted "#,##0.0", exported with "save cell contents
#    as shown" (token 9 = true), English (US) locale, ',' separator, UTF-8.
printf 'Stimulus\tRating\n=1250\t=2\n=2500\t=2.6\n=5000\t=4.1\n=10000\t=6.3\n=20000\t=9.8\n=40000\t=15.2\n' \
  | fods libreoffice-thousands 1
convert en_US.UTF-8 libreoffice-thousands '44,34,76,1,,1033,false,false,true'
