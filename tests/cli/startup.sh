# Start-up as a user sees it: options, usage errors, the progress dots, the
# memory failures, and the exit codes.
source "$(dirname "$0")/lib.sh"

run help --help
expect_code help 0
grep -q -- '--headless' "$work/help.out" || fail "help: no --headless"
# Every option the help names has its row in the table of docs/options.md.
readme="$(dirname "$0")/../../README.md"
options_page="$(dirname "$0")/../../docs/options.md"
for option in $(grep -o -- '--[a-z][a-z-]*' "$work/help.out" | sort -u); do
  grep -q -- "^| \`$option" "$options_page" || grep -q -- "^| .*\`$option\`" "$options_page" ||
    fail "help: $option is not in the table of docs/options.md"
done

# The exit codes of --help (the program's one list of them) are the rows of
# the README's table, in its order.
help_codes=$(sed -n '/^Exit codes:$/,$p' "$work/help.out" | sed -n 's/^  \([^ ][^ ]*\( + N\)\{0,1\}\)  .*/\1/p')
readme_codes=$(sed -n '/^## Exit codes/,/^## /p' "$readme" | sed -n 's/^| \([^|]*[^ |]\) | .*/\1/p' | sed '1d')
[[ $help_codes == "$readme_codes" ]] ||
  fail "exit codes: --help lists $(echo $help_codes), the README $(echo $readme_codes)"

run version --version
expect_code version 0
expect_out version "flyover 1.0.0"
run short-version -V
expect_code short-version 0
expect_out short-version "flyover 1.0.0"

# Usage errors: one line on stderr, exit code 2, nothing on stdout.
run unknown --fly
expect_code unknown 2
expect_out unknown ""
expect_err unknown "flyover: unknown option '--fly' (try --help)"
# GNU habits: a mistyped option gets a suggestion, "--" ends the options,
# and a folder that is not there is named so.
while IFS='|' read -r name message arguments; do
  read -ra words <<<"$arguments"
  run "$name" "${words[@]}"
  expect_code "$name" 2
  expect_out "$name" ""
  expect_err "$name" "flyover: $message"
done <<EOT
mistyped|unknown option '--fsp' (did you mean --fps?)|--fsp 30
after-dashes|unexpected argument '--fps' (try --help)|-- --fps 30
missing-export|$work/none: no such directory|--export-maps $work/none
EOT
touch "$work/plain"
run export-into-file --export-maps "$work/plain"
expect_err export-into-file "flyover: $work/plain: not a directory"
run nothing-ends --headless
expect_code nothing-ends 2
expect_out nothing-ends ""
printf 'frames 2\nkey left jump\n' >"$work/bad.flight"
run bad-script --headless --script "$work/bad.flight"
expect_code bad-script 2
expect_out bad-script ""
expect_err bad-script "flyover: $work/bad.flight:2: unknown key name 'jump'"

# Twelve dots, with no line break, before anything else; then the trace.
run dots --headless --frames 2 --trace -
expect_code dots 0
[[ $(head -c 13 "$work/dots.out") == "............f" ]] || fail "dots: stdout starts '$(head -c 13 "$work/dots.out")'"
[[ $(grep -c '^\.*frame=' "$work/dots.out") == 2 && $(wc -l <"$work/dots.out") == 2 ]] ||
  fail "dots: expected two trace lines after the dots"

# On a terminal the run ends on a fresh line, and a message after the dots
# starts one (the terminal turns each line end into CR LF); files and pipes
# keep the dots as they are (above and in the faults tests).
while IFS='|' read -r name want arguments; do
  script -qec "$flyover $arguments" /dev/null </dev/null >"$work/$name.tty" || true
  printf '%b' "$want" | cmp -s - "$work/$name.tty" ||
    fail "$name on a terminal: $(od -An -c "$work/$name.tty" | head -4)"
done <<EOT
tty-run|............\r\n|--headless --frames 1
tty-no-frame|............\r\n|--headless --frames 0
tty-failed-trace|............\r\nflyover: /dev/full: No space left on device\r\n|--headless --frames 1 --trace /dev/full
tty-failed-export|............\r\nflyover: /proc/height.png: No such file or directory\r\n|--export-maps /proc
EOT
run failed-export --export-maps /proc
expect_code failed-export 4
expect_out failed-export "............"
expect_err failed-export "flyover: /proc/height.png: No such file or directory"

# Memory for the maps but not the frame buffer: the error line follows the
# dots on the same line. Memory for fewer than four blocks: the line alone.
run no-frame-buffer --headless --frames 1 --memory 131072
expect_code no-frame-buffer 203
expect_out no-frame-buffer $'............Runtime error 203 at 0001:0005.\r'
run no-maps --headless --frames 1 --memory 98304
expect_code no-maps 203
expect_out no-maps $'Runtime error 203 at 0001:0004.\r'
run just-enough --headless --frames 1 --memory 195072
expect_code just-enough 0

finish
