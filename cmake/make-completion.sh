#!/bin/sh
# Writes the bash completion of lkrva from the tool's own help texts:
#   make-completion.sh PATH/TO/lkrva OUT
# It completes the subcommands, then each subcommand's options, then file
# names (for a survey CSV, --out and the like).
set -eu
tool=$1
out=$2
mkdir -p "$(dirname "$out")"

# The long options of one help text: "  -h,--help", "  --declination FLOAT".
options() {
  "$tool" "$@" --help | awk '/^Options:/ { on = 1; next } /^[^ ]/ { on = 0 }
    on && /^  -/ { n = split($1, names, ","); for (i = 1; i <= n; ++i) print names[i] }' |
    tr '\n' ' ' | sed 's/ $//'
}

commands=$("$tool" --help | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }' |
  tr '\n' ' ' | sed 's/ $//')
[ -n "$commands" ] || { echo "make-completion: $tool --help lists no subcommands" >&2; exit 1; }

{
  echo "# bash completion for lkrva, made from its help texts -*- shell-script -*-"
  echo "_lkrva() {"
  echo "  local cur=\${COMP_WORDS[COMP_CWORD]} command= i"
  echo "  for ((i = 1; i < COMP_CWORD; ++i)); do"
  echo "    case \${COMP_WORDS[i]} in -*) ;; *) command=\${COMP_WORDS[i]}; break ;; esac"
  echo "  done"
  echo "  local words"
  echo "  case \$command in"
  echo "    '') words=\"$commands $(options)\" ;;"
  for command in $commands; do
    echo "    $command) words=\"$(options "$command")\" ;;"
  done
  echo "  esac"
  echo "  if [[ -z \$command || \$cur == -* ]]; then"
  echo "    mapfile -t COMPREPLY < <(compgen -W \"\$words\" -- \"\$cur\")"
  echo "  else"
  echo "    mapfile -t COMPREPLY < <(compgen -f -- \"\$cur\")"
  echo "  fi"
  echo "}"
  echo "complete -o filenames -F _lkrva lkrva"
} >"$out.tmp"
mv "$out.tmp" "$out"
