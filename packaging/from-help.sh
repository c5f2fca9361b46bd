#!/usr/bin/env bash
# Writes the man page or the bash completion of flyover from the program's
# own --help and --version, so that both list exactly the options it has.
#   packaging/from-help.sh man FLYOVER OUTPUT DATE DOCDIR
#   packaging/from-help.sh bash-completion FLYOVER OUTPUT
# DATE (YYYY-MM-DD) heads the man page; DOCDIR is where the README is
# installed. OUTPUT is written whole or not at all.
set -euo pipefail
what=$1 flyover=$2 output=$3
help=$("$flyover" --help)
version=$("$flyover" --version)
version=${version#flyover }
temporary="$output.part"
trap 'rm -f "$temporary"' EXIT

# The help's layout: a usage line, a paragraph of description, groups of
# options (a heading ending in ':' at the margin, then "  --name ARG  text"
# with continuation lines indented further), a closing paragraph, and the
# exit codes ("  CODE  text").
man_page() {
  awk -v version="$version" -v date="$1" -v docdir="$2" '
    function roff(text) {
      gsub(/\\/, "\\e", text)
      gsub(/-/, "\\-", text)
      return text
    }
    function line(text) {
      if (text ~ /^[.\047]/) text = "\\&" text
      print text
    }
    BEGIN {
      print ".TH FLYOVER 6 \"" date "\" \"flyover " version "\" \"Games Manual\""
      print ".SH NAME"
      print "flyover \\- a real\\-time landscape fly\\-over"
      print ".SH SYNOPSIS"
      print ".B flyover"
      print "[\\fIOPTION\\fR]..."
      part = "description"
    }
    NR == 1 { next }
    part == "description" && /^$/ { part = "options"; print ".SH OPTIONS"; next }
    part == "description" { if (!said) print ".SH DESCRIPTION"; said = 1; line(roff($0)); next }
    /^Exit codes:$/ { part = "exit"; print ".SH EXIT STATUS"; next }
    /^$/ { if (part == "options") print ".PP"; next }
    part == "options" && /^  (-[A-Za-z], )?--/ {
      match($0, /^  (-[A-Za-z], )?--[^ ]+( [A-Z]+)?/)
      name = substr($0, 3, RLENGTH - 2)
      text = substr($0, RLENGTH + 1)
      sub(/^ +/, "", text)
      # A short name first ("-h, --help"): both in bold.
      short = ""
      if (name ~ /^-[A-Za-z], /) {
        short = "\\fB" roff(substr(name, 1, 2)) "\\fR, "
        name = substr(name, 5)
      }
      split(name, pieces, " ")
      print ".TP"
      if (pieces[2] != "") print short "\\fB" roff(pieces[1]) "\\fR \\fI" pieces[2] "\\fR"
      else print short "\\fB" roff(pieces[1]) "\\fR"
      if (text != "") line(roff(text))
      next
    }
    part == "exit" && /^  [^ ]/ {
      match($0, /^  [^ ]+/)
      print ".TP"
      print "\\fB" substr($0, 3, RLENGTH - 2) "\\fR"
      text = substr($0, RLENGTH + 1)
      sub(/^ +/, "", text)
      line(roff(text))
      next
    }
    /^ / { text = $0; sub(/^ +/, "", text); line(roff(text)); next }
    part == "options" {
      heading = heading (heading == "" ? "" : " ") $0
      if (heading ~ /\.$/) { line(roff(heading)); heading = "" }
      if (heading !~ /:$/) next
      heading = substr(heading, 1, length(heading) - 1)
      if (match(heading, / \(.*\)$/)) {
        note = substr(heading, RSTART + 2, RLENGTH - 3)
        print ".SS " roff(substr(heading, 1, RSTART - 1))
        line(roff(toupper(substr(note, 1, 1)) substr(note, 2) "."))
      } else print ".SS " roff(heading)
      heading = ""
      next
    }
    { line(roff($0)) }
    END {
      print ".SH SEE ALSO"
      print "The README and the guides to flight scripts and traces in"
      print ".IR " roff(docdir) " ."
    }
  ' <<<"$help"
}

# Every option; a FILE or DIR value is completed from the file system, '-'
# offered for --trace, other values are typed.
bash_completion() {
  local options files dirs values
  options=$(grep -oE '^  --[a-z-]+' <<<"$help" | tr -d ' ' | tr '\n' ' ')
  files=$(grep -oE '^  --[a-z-]+ FILE' <<<"$help" | awk '$1 != "--trace" {print $1}' | paste -sd '|')
  dirs=$(grep -oE '^  --[a-z-]+ DIR' <<<"$help" | awk '{print $1}' | paste -sd '|')
  values=$(grep -oE '^  --[a-z-]+ [A-Z]+' <<<"$help" | awk '$2 != "FILE" && $2 != "DIR" {print $1}' | paste -sd '|')
  cat <<COMPLETION
# bash completion for flyover $version, made from its --help.
_flyover() {
  local cur prev words cword split
  _init_completion -s || return
  case \$prev in
    --trace)
      _filedir
      [[ -z \$cur || \$cur == - ]] && COMPREPLY+=(-)
      return ;;
    ${files:-@none@}) _filedir; return ;;
    ${dirs:-@none@}) _filedir -d; return ;;
    ${values:-@none@}) return ;;
  esac
  \$split && return
  COMPREPLY=(\$(compgen -W "${options% }" -- "\$cur"))
}
complete -F _flyover flyover
COMPLETION
}

case $what in
  man) man_page "$4" "$5" >"$temporary" ;;
  bash-completion) bash_completion >"$temporary" ;;
  *) echo "from-help.sh: unknown output '$what' (man or bash-completion)" >&2; exit 2 ;;
esac
mv "$temporary" "$output"
trap - EXIT
