#!/usr/bin/env bash
# The shells' completion of quorvant-cli offers every command its --help lists and, after a
# command, every option that command's help names; that of quorvant and kestrel-sim every option
# of theirs.
set -euo pipefail
cli="$1"
bash_file="$2"
zsh_file="$3"
source_dir="$4"
shift 4
others=("$@")  # quorvant, kestrel-sim
fail() { echo "FAIL: $*" >&2; exit 1; }

# The command names: the first word of each line of --help's command list.
commands="$("$cli" --help | sed -n '/^Commands:/,/^$/p' | sed -n 's/^  \([a-z][a-z-]*\).*/\1/p')"
[ "$(wc -w <<<"$commands")" -ge 10 ] || fail "too few commands in --help: $commands"

# shellcheck source=/dev/null
source "$bash_file"
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _quorvant_cli
  printf '%s\n' "${COMPREPLY[@]}"
}
offered="$(complete_words quorvant-cli '')"
for command in $commands; do
  grep -qx "$command" <<<"$offered" || fail "bash does not offer the command $command"
  grep -q "^  '$command:" "$zsh_file" || fail "zsh does not offer the command $command"
done
[ "$(complete_words quorvant-cli mon)" = monitor ] || fail "bash completes 'mon' to: $(complete_words quorvant-cli mon)"

for command in $commands; do
  [ "$command" != help ] || continue
  options="$("$cli" help "$command" | sed -n '/^Options:/,/^$/p' | grep -oE -- '--[a-z][a-z0-9-]+' | sort -u)"
  offered="$(complete_words quorvant-cli "$command" --)"
  zsh_case="$(sed -n "/^  $command)\$/,/;;/p" "$zsh_file")"
  for option in $options; do
    grep -qx -- "$option" <<<"$offered" || fail "bash does not offer $command $option"
    grep -qF -- "'*$option[" <<<"$zsh_case" || fail "zsh does not offer $command $option"
  done
done

zsh -n "$zsh_file" || fail "the zsh completion is no valid zsh"

# quorvant and kestrel-sim: bash-completion reads their options from their --help.
set +eu  # bash-completion's functions use unset variables and end on a failed test
# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion
# shellcheck source=/dev/null
source "$source_dir/packaging/completion/quorvant.bash"
zsh -n "$source_dir/packaging/completion/_quorvant" || fail "_quorvant is no valid zsh"
for program in "${others[@]}"; do
  name="$(basename "$program")"
  complete -p "$name" | grep -q _longopt || fail "bash has no completion for $name"
  COMP_WORDS=("$program" --)
  COMP_CWORD=1
  COMP_LINE="$program --"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _longopt "$program" -- "$program"
  offered="$(printf '%s\n' "${COMPREPLY[@]}" | sed 's/=$//')"
  for option in $("$program" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
    grep -qx -- "$option" <<<"$offered" || fail "bash does not offer $name $option"
  done
done
echo "completion offers every command and option"
