#!/bin/bash
# The manual page and the bash completion made from the help texts: the
# page has a section for every subcommand, and completing `lkrva <Tab>`,
# `lkrva com<Tab>`, `lkrva compute --decl<Tab>` and `lkrva CMD --<Tab>` offer
# what the tool has.
# Usage: tool-docs-test.sh LKRVA MAN_PAGE COMPLETION
set -eu
lkrva=$1
page=$2
completion=$3

fail() {
  echo "tool docs: $*" >&2
  exit 1
}

commands=$("$lkrva" --help | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }')
for command in compute table record import export plot demo register unregister; do
  echo "$commands" | grep -qx "$command" || fail "lkrva --help does not list $command"
done
"$lkrva" --help | grep -q "^lkrva [0-9]" || fail "lkrva --help does not name the version"

grep -q '^\.TH LKRVA 1 ' "$page" || fail "$page has no .TH line"
for command in $commands; do
  grep -q "^\.SS \"lkrva $command\"" "$page" || fail "$page has no section for $command"
done

# complete WORDS...: what the completion offers for the last word.
complete_words() {
  # shellcheck disable=SC1090
  source "$completion"
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _lkrva
  printf '%s\n' "${COMPREPLY[@]}"
}

offered=$(complete_words lkrva "")
for command in $commands; do
  echo "$offered" | grep -qx "$command" || fail "lkrva <Tab> does not offer $command: $offered"
done
echo "$offered" | grep -qx -- "--version" || fail "lkrva <Tab> does not offer --version"
[ "$(complete_words lkrva com)" = compute ] || fail "lkrva com<Tab> gave $(complete_words lkrva com)"
[ "$(complete_words lkrva compute --decl)" = --declination ] ||
  fail "lkrva compute --decl<Tab> gave $(complete_words lkrva compute --decl)"
# Every long option of every subcommand's help is offered after "--".
for command in $commands; do
  offered=$(complete_words lkrva "$command" --)
  for option in $("$lkrva" "$command" --help | grep -o '^  [-a-z,]*--[a-z-]*' | grep -o -- '--[a-z-]*'); do
    echo "$offered" | grep -qx -- "$option" || fail "lkrva $command --<Tab> does not offer $option"
  done
done
[ "$(complete_words lkrva table --quiet --conn)" = --connection ] ||
  fail "lkrva table --quiet --conn<Tab> gave $(complete_words lkrva table --quiet --conn)"
echo "tool docs: the manual page and the completion cover every subcommand"
