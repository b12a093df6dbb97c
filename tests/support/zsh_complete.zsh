# zsh_complete.zsh FOLDER LINE: the candidates that zsh's completion offers
# after LINE, one a line, with the completion functions in FOLDER first on
# fpath. An interactive zsh in a pseudo-terminal (zpty) is given the line and
# a Tab; compadd is wrapped to print what it adds. The markers are split in
# what is typed ("READ""Y"), so that the terminal's echo of a typed line,
# which may come again when the line editor reads it, never matches them.
zmodload zsh/zpty
zpty completing zsh -f -i
zpty -w completing "PROMPT= RPROMPT=; fpath=(${(q)1} \$fpath); autoload -U compinit; compinit -u -D"
zpty -w completing 'compadd() { builtin compadd -O __added "$@"; print -l -- "" "CANDI""DATE:${^__added[@]}"; builtin compadd "$@" }'
# The end of a completion, so that the Tab is waited for rather than guessed at.
zpty -w completing 'compprefuncs=(__starting); __starting() { comppostfuncs=(__finished) }; __finished() { print -l -- "" "FINI""SHED" }'
zpty -w completing 'print "READ""Y"'
zpty -r completing ignored '*READY*'
zpty -w -n completing "$2"$'\t'
zpty -r completing shown '*FINISHED*'
zpty -w completing $'\C-c'
print -r -- "$shown" | tr -d '\r' | sed -n 's/^CANDIDATE://p' | sort -u
zpty -d completing
