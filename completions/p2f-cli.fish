# fish completion for p2f-cli, after its grammar: a word is offered where
# the line with it added does not fail. The words offered are the
# subcommand p2f, the requests --help, -h and --version, and after an
# option of p2f named help or h and "=", the twelve boolean words. So after
# a word that fails the line only the help request, which still wins, and
# only before the first "--"; after "--" the subcommand while the first
# word there can still select it. No file names anywhere.

# Whether the grammar fails the line of these words (the program's name
# left out).
function __p2f_cli_fails
    set -l selected 0
    set -l ended 0
    set -l surplus 0
    set -l kind
    for word in $argv
        if test "$word" = --
            set ended 1
        else if test $ended = 1; or not string match -qr -- '^-.*[^-]' $word
            if test $selected = 0
                if test "$word" = p2f
                    set selected 1
                    continue
                end
                set kind failed
                break
            end
            set surplus 1
        else if contains -- $word -h --help
            set kind help
            break
        else if test "$word" = --version
            set kind version
            break
        else if test $selected = 0; or not string match -qr -- '^-+(help|h)(=(1|t|T|TRUE|true|True|0|f|F|FALSE|false|False)?)?$' $word
            set kind failed
            break
        end
    end
    if test -z "$kind" -a $surplus = 1
        set kind failed
    end
    test "$kind" = failed; or return 1
    # A help request anywhere before the first "--" wins.
    for word in $argv
        test "$word" = --; and break
        contains -- $word -h --help; and return 1
    end
    return 0
end

# Whether WORD may come next on the line before the cursor.
function __p2f_cli_offers -a word
    not string match -qr -- '^-+(help|h)=' (commandline -ct); or return 1
    not __p2f_cli_fails (commandline -opc)[2..-1] $word
end

# After an option of p2f and its "=": the option as typed up to its "=",
# then each boolean word that the line takes there.
function __p2f_cli_values
    set -l option (string match -r -- '^-+(help|h)=' (commandline -ct))[1]
    test -n "$option"; or return
    for word in 1 t T TRUE true True 0 f F FALSE false False
        __p2f_cli_fails (commandline -opc)[2..-1] $option$word; or echo $option$word
    end
end

# The requests are given as words, not as options: fish offers no option
# after a "--" on the line, where the grammar still reads the help request
# of a line that has failed before it.
complete -c p2f-cli -f
complete -c p2f-cli -n '__p2f_cli_offers p2f' -a p2f -d 'Command to execute.'
complete -c p2f-cli -n '__p2f_cli_offers --help' -a '--help -h' -d 'display this help and exit'
complete -c p2f-cli -n '__p2f_cli_offers --version' -a --version -d 'print the version line'
complete -c p2f-cli -a '(__p2f_cli_values)'
