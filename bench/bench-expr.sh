#!/bin/sh
# The expression language against muparser, in one run: fresh parse plus evaluation of
# a 40-character text, re-evaluation of one formula for a new x (from its kept parsed
# form) beside muparser and beside the formula's functions alone in extended precision,
# and a 1000-column plot. Medians of 5 repetitions; set BENCH_CPU to pin to a processor.
# The re-evaluation is then split: sin and exp alone (extended precision, the C library's),
# the floating-point guard of an outermost evaluation, and the rest, the kept form's work
# (beside the whole cost of a kept one-addition text, the part any evaluation pays).
# Targets: fresh at most 0.25 of muparser's time, re-evaluation at most 0.2 microseconds,
# the plot redraw at most 10 ms.
set -eu
build=${1:-build}
kernels="$build/bench/tavrolin-kernels"
[ -x "$kernels" ] || { echo "no $kernels" >&2; exit 1; }
# The last text is an error on purpose, so the command exits 1.
"$build/bench/tavrolin-bench" eval "2+3*4^2" ":f(x)=x^2; f(3)+f(4)" "num.root(x^2-2,x)" "2 * -x" || [ $? -eq 1 ]
${BENCH_CPU:+taskset -c "$BENCH_CPU"} "$kernels" --benchmark_filter='BM_Expr' --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out_format=json --benchmark_out=/dev/stdout 2>/dev/null >"$build/bench-expr.json" || true
/usr/bin/python3 - "$build/bench-expr.json" <<'PY'
import json, sys
text = open(sys.argv[1]).read()
data = json.loads(text[text.index('{'):])
median = {b["run_name"]: b for b in data["benchmarks"] if b.get("aggregate_name") == "median"}
def ns(name):
    b = median[name]
    scale = {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]]
    return b["real_time"] * scale
fresh, fresh_mu = ns("BM_ExprFresh_Tavrolin"), ns("BM_ExprFresh_muparser")
again, again_mu = ns("BM_ExprReevaluate_Tavrolin"), ns("BM_ExprReevaluate_muparser")
floor = ns("BM_ExprReevaluate_MathAlone")
sine, exp = ns("BM_ExprReevaluate_SineAlone"), ns("BM_ExprReevaluate_ExpAlone")
guard, trivial = ns("BM_ExprReevaluate_FloatingPointGuard"), ns("BM_ExprReevaluate_Trivial")
plot = ns("BM_ExprPlotRedraw1000")
print(f"fresh 40-char parse+evaluate: {fresh:.0f} ns, muparser {fresh_mu:.0f} ns, ratio {fresh / fresh_mu:.3f} (target <= 0.25)")
print(f"re-evaluate for a new x:      {again:.0f} ns, muparser {again_mu:.0f} ns, "
      f"its functions alone {floor:.0f} ns (target <= 200 ns)")
print(f"where re-evaluation goes:     sin {sine:.0f} ns, exp {exp:.0f} ns (of the functions alone), "
      f"floating-point guard {guard:.0f} ns, the kept form's own work {again - floor - guard:.0f} ns "
      f"(a kept \"x+1\" costs {trivial:.0f} ns in all)")
print(f"plot redraw, 1000 columns:    {plot / 1e6:.2f} ms (target <= 10 ms)")
PY
