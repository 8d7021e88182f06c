# fish completion for p2f-cli: the subcommand p2f in the first position;
# after it, its help forms. Nothing is offered after "--", and no file names.
complete -c p2f-cli -f
complete -c p2f-cli -n '__fish_use_subcommand; and not contains -- -- (commandline -opc)' \
    -a p2f -d 'Command to execute.'
complete -c p2f-cli -n '__fish_use_subcommand; and not contains -- -- (commandline -opc)' \
    -s h -l help -d 'display this help and exit'
complete -c p2f-cli -n '__fish_use_subcommand; and not contains -- -- (commandline -opc)' \
    -l version -d 'print the version line'
complete -c p2f-cli -n '__fish_seen_subcommand_from p2f; and not contains -- -- (commandline -opc)' \
    -s h -l help -d 'Show help'
