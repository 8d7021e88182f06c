# fish completion for p2f-cli. The program is the one judge of its command
# line: a word is offered only where the program, run with the words before
# the cursor and that word, exits with status 0. This file holds only the
# words there are to offer and fish's own work: the words of the line as
# fish will pass them, and the word typed up to the cursor.
#
# The words: the subcommand p2f where a plain word can follow; --help, -h
# and --version once a "-" is typed, or with nothing typed where no plain
# word can follow; and after a word that names p2f's option (hyphens, then
# help or h, then "="), the twelve boolean words. No file names anywhere.

# Whether the program takes the words before the cursor followed by WORD:
# it reads the caller's name and before (--no-scope-shadowing).
function __p2f_cli_accepts --no-scope-shadowing
    command $name $before $argv[1] </dev/null >/dev/null 2>&1
end

# Whether WORD begins with PREFIX, compared as text, not as a pattern.
function __p2f_cli_starts -a word prefix
    test (string sub -l (string length -- "$prefix") -- "$word") = "$prefix"
end

function __p2f_cli_complete
    # The line up to the cursor and the word there, as typed (each ends in
    # the line feed that commandline adds). fish's own tokenizer (read
    # --tokenize) removes quotes and escapes from the words before it, and
    # expands nothing: $X, ~ and (...) stay as typed.
    set -l line (commandline -cp | string collect -N)
    set -l typed (commandline -ct | string collect -N)
    set -l words
    string sub -l (math (string length -- "$line") - (string length -- "$typed")) -- "$line" |
        string collect | read -z -l -a -t words
    # A word with a line feed in it begins no word there is to offer.
    set typed (string sub -l (math (string length -- "$typed") - 1) -- "$typed")
    test (count $typed) -eq 1; or return
    set -l current (string unescape -- $typed)
    # fish reports a program that it cannot start on the terminal, whatever
    # the redirections, so no such start is tried: the program must be
    # found, and the words must fit well within the kernel's limits (a
    # quarter of ARG_MAX in all, 128 KiB for one word).
    set -l name $words[1]
    set -l before $words[2..-1]
    command -q -- "$name"; or return
    set -q __p2f_cli_arg_max[1]
    or set -g __p2f_cli_arg_max (command getconf ARG_MAX 2>/dev/null; or echo 131072)
    test (string length -- "$words") -lt (math "$__p2f_cli_arg_max / 4 - 9 * "(count $words) - 64)
    and not string match -qr -- '(?s)^(?:.{32768}){4}' $words
    or return

    set -l offered
    if set -l option (string match -r -- '^-+(?:help|h)=' "$current")
        set -l value (string sub -s (math (string length -- $option) + 1) -- "$current")
        for word in 1 t T TRUE true True 0 f F FALSE false False
            __p2f_cli_starts $word "$value"; and __p2f_cli_accepts $option$word; and set -a offered $option$word
        end
    else if string match -q -- '-*' "$current"
        for word in --help -h --version
            __p2f_cli_starts $word "$current"; and __p2f_cli_accepts $word; and set -a offered $word
        end
    else if __p2f_cli_starts p2f "$current"; and __p2f_cli_accepts p2f
        set offered p2f
    end
    # With nothing typed and no plain word to follow, the hyphen words.
    if test -z "$current" -a (count $offered) -eq 0
        for word in --help -h --version
            __p2f_cli_accepts $word; and set -a offered $word
        end
    end
    printf '%s\n' $offered
end

complete -c p2f-cli -f -a '(__p2f_cli_complete)'
