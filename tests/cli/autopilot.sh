# The autopilot headless: one seed flies the same trace every time (the
# default seed is 1), another seed another flight, and it flies: the trace
# is not the one of a run without it.
source "$(dirname "$0")/lib.sh"

run first --headless --autopilot --frames 2000 --trace "$work/first.trace"
run again --headless --autopilot --frames 2000 --trace "$work/again.trace"
run seed-1 --headless --autopilot-seed 1 --frames 2000 --trace "$work/seed-1.trace"
run seed-2 --headless --autopilot-seed 2 --frames 2000 --trace "$work/seed-2.trace"
# Seeds that differ from 1 only above the low 16 bits, and only in the top bit.
run seed-65537 --headless --autopilot-seed 65537 --frames 2000 --trace "$work/seed-65537.trace"
run seed-top --headless --autopilot-seed 2147483649 --frames 2000 --trace "$work/seed-top.trace"
run alone --headless --frames 2000 --trace "$work/alone.trace"
for name in first again seed-1 seed-2 seed-65537 seed-top alone; do
  expect_code $name 0
  [[ $(wc -l <"$work/$name.trace") == 2000 ]] || fail "$name: not 2000 frames"
done
cmp -s "$work/first.trace" "$work/again.trace" || fail "the same seed flew two flights"
cmp -s "$work/first.trace" "$work/seed-1.trace" || fail "the default seed is not 1"
for seed in 2 65537 top; do
  cmp -s "$work/first.trace" "$work/seed-$seed.trace" && fail "seeds 1 and $seed flew the same flight"
done
cmp -s "$work/first.trace" "$work/alone.trace" && fail "the autopilot did not fly"
run script --headless --autopilot --script "$work/first.trace"
expect_code script 2
expect_err script "flyover: --autopilot and --script both fly: give one of them"
finish
