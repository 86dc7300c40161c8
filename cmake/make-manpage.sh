#!/bin/sh
# Writes the manual page lkrva(1) from the tool's own help texts:
#   make-manpage.sh PATH/TO/lkrva VERSION OUT.1
# The description is `lkrva --help`; each subcommand gets a section with its
# `lkrva COMMAND --help`, so the page never disagrees with the tool.
set -eu
tool=$1
version=$2
out=$3
mkdir -p "$(dirname "$out")"

# Help text as preformatted roff: backslashes and hyphens escaped, a line
# that starts with a dot or a quote protected.
roff() {
  sed -e "s|^Usage: [^ ]*lkrva|Usage: lkrva|" -e 's/\\/\\e/g' -e 's/-/\\-/g' \
    -e "s/^\\([.']\\)/\\\\\\&\\1/"
}

# One line of roff as it is (echo would take \f for a form feed).
line() {
  printf '%s\n' "$*"
}

commands=$("$tool" --help | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }')
[ -n "$commands" ] || { echo "make-manpage: $tool --help lists no subcommands" >&2; exit 1; }

{
  line ".TH LKRVA 1 \"\" \"lkrva $version\" \"User Commands\""
  line ".SH NAME"
  line "lkrva \\- borehole trajectories by the radius-of-curvature method"
  line ".SH SYNOPSIS"
  line ".B lkrva"
  line "\\fICOMMAND\\fR [\\fIOPTIONS\\fR]"
  line ".br"
  line ".B lkrva"
  line "\\-\\-help | \\-\\-version"
  line ".SH DESCRIPTION"
  line ".nf"
  "$tool" --help | roff
  line ".fi"
  line ".SH COMMANDS"
  for command in $commands; do
    echo ".SS \"lkrva $command\""
    echo ".nf"
    "$tool" "$command" --help | roff
    echo ".fi"
  done
  line ".SH EXIT STATUS"
  line "0 success; 1 the run failed (the message says why); 2 a usage error or input that cannot be read."
  line ".SH ENVIRONMENT"
  line ".TP"
  line ".B LKRVA_REGISTRY"
  line "the registry file that register, unregister, table and record use"
  line "(default \\fI\${XDG_DATA_HOME:\\-~/.local/share}/lkrva/registry.reg\\fR)."
  line ".TP"
  line ".B DISPLAY"
  line "with \\-\\-gui, the display the server's windows open on."
} >"$out.tmp"
mv "$out.tmp" "$out"
