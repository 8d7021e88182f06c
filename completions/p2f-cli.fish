# fish completion for p2f-cli. Its completion engine (@P2F_COMPLETION_ENGINE@)
# knows what to offer, from the program's own schema and grammar: it is
# handed the words after the command word, as fish will pass them, and the
# word typed up to the cursor, and answers with the words to offer, one a
# line. This file holds only fish's own work. No file names anywhere.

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
    set typed (string split -m1 -r -- \n "$typed")[1]
    set -l current (string unescape -- "$typed" | string collect -N)
    set current (string split -m1 -r -- \n "$current")[1]
    printf '%s\0' fish $words[2..-1] "$current" | command '@P2F_COMPLETION_ENGINE@' 2>/dev/null
end

complete -c p2f-cli -f -a '(__p2f_cli_complete)'
