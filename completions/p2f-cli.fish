# fish completion for p2f-cli, after its grammar:
# - before the first "--": at the root the subcommand p2f, or the built-in
#   requests for a word that begins with a hyphen; once p2f is selected its
#   option, and after "--help=" or "-h=" the twelve boolean words; after a
#   word that fails the line, only the help request, which still wins;
# - after the first "--": the subcommand, while it is still to be selected
#   by the first word there; then nothing, as every word is surplus.
# No file names anywhere.

# What the grammar reads at the cursor: root, options, values, help-only,
# subcommand (after "--") or none.
function __p2f_cli_state
    set -l selected 0
    set -l ended 0
    set -l failed 0
    set -l plain_after_end 0
    for word in (commandline -opc)[2..-1]
        if test "$word" = --
            set ended 1
        else if test $ended = 0; and string match -q -- '-*' $word
            continue
        else
            test $ended = 1; and set plain_after_end 1
            if test $selected = 0
                if test "$word" = p2f
                    set selected 1
                else
                    set failed 1
                end
            end
        end
    end
    if test $ended = 1
        if test $selected = 0 -a $failed = 0 -a $plain_after_end = 0
            echo subcommand
        else
            echo none
        end
    else if test $failed = 1
        echo help-only
    else if test $selected = 1
        if string match -qr -- '^-+(help|h)=' (commandline -ct)
            echo values
        else
            echo options
        end
    else
        echo root
    end
end

# The option as typed up to its "=", then each boolean word.
function __p2f_cli_values
    set -l option (string replace -r -- '=.*' '=' (commandline -ct))
    for word in 1 t T TRUE true True 0 f F FALSE false False
        echo $option$word
    end
end

complete -c p2f-cli -f
complete -c p2f-cli -n 'contains (__p2f_cli_state) root subcommand' -a p2f -d 'Command to execute.'
complete -c p2f-cli -n 'contains (__p2f_cli_state) root help-only' -s h -l help \
    -d 'display this help and exit'
complete -c p2f-cli -n 'test (__p2f_cli_state) = root' -l version -d 'print the version line'
complete -c p2f-cli -n 'test (__p2f_cli_state) = options' -s h -l help -d 'Show help'
complete -c p2f-cli -n 'test (__p2f_cli_state) = values' -a '(__p2f_cli_values)'
