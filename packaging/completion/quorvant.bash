# bash completion for quorvant and kestrel-sim: their options as their --help lists them, and
# file names.
complete -F _longopt quorvant kestrel-sim
