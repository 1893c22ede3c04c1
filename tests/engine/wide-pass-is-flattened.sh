#!/usr/bin/env bash
# The wide copy of the processor's pass keeps its 256-bit code: ProcessPassWide, compiled for
# AVX2 with `flatten`, must hold AVX2 instructions and call no stage of the wide copy out of
# line (a stage template instantiated elsewhere, or a delay line's baseline run, would run its
# baseline code inside the wide pass). The same holds for ProcessPassWideRegisters, the pass's
# copy for AVX-512VL, which also holds the saturator's 512-bit loop (give a fourth argument:
# the 512-bit additions, subtractions, multiplications and divisions expected at least).
# Usage: wide-pass-is-flattened.sh OBJDUMP LIBRARY [FUNCTION=ProcessPassWide] [LEAST_512_BIT=0]
set -euo pipefail
objdump="$1"
library="$2"
function="${3:-ProcessPassWide}"
leastOctets="${4:-0}"
pass="$("$objdump" -dr -C --no-show-raw-insn "$library" |
    awk -v start="tidewell::TidewellProcessor::$function(" '
         /^[0-9a-f]+ </ && index($0, "<" start) {on = 1; next}
         /^[0-9a-f]+ </ {on = 0}
         on {print}')"
[[ -n $pass ]] || { echo "no $function in $library" >&2; exit 1; }
wide="$(grep -c 'ymm' <<<"$pass" || true)"
octets="$(grep -cE 'v(add|sub|mul|div)pd .*zmm' <<<"$pass" || true)"
calls="$(grep -A1 'call' <<<"$pass" | sed -n 's/.*R_X86_64_[A-Z0-9]* *//p' | sort -u)"
status=0
if ((wide < 64)); then
    echo "$function holds $wide instructions on 256-bit registers (at least 64 expected)" >&2
    status=1
fi
if ((octets < leastOctets)); then
    echo "$function holds $octets 512-bit arithmetic instructions (at least $leastOctets expected)" >&2
    status=1
fi
outOfLine="$(grep -E 'TidewellProcessor::[A-Za-z]+<true|TunedDelayLine::(Run|RunSteady|RunCombInBuffer)\(|TunedDelayLine::RunFading<false>' <<<"$calls" || true)"
if [[ -n $outOfLine ]]; then
    echo "$function calls stages out of line, as their baseline code:" >&2
    echo "$outOfLine" >&2
    status=1
fi
echo "$function: $wide instructions on 256-bit registers, $octets 512-bit arithmetic ones; calls:"
echo "$calls"
exit $status
