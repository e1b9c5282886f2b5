#!/usr/bin/env bash
# me_study against magest-study and against the plain R way, side by side in one run, on the
# size benchmarks' table of 300 observers x 2 conditions x 5000 rows (bench/make_study_table.py):
#   magest-study TABLE                      (reads the file and analyses it)
#   me_study(DATA, ...)                     (the table already a data frame in R's memory)
#   nls per observer and condition          (the threshold power function on the log scale,
#     + lmer                                 started from the power law's lm fit, then
#                                            lme4::lmer of the mixed model on every row)
# Wall-clock seconds of each, and the ratios.
#   bench/r_study_bench.sh [build folder] [R library with magest] [table folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
library=${2:-}
folder=${3:-$(mktemp -d)}
table=$folder/study-300x2x5000.csv
[ -f "$table" ] || python3 "$root/bench/make_study_table.py" 300 2 5000 "$table"

start=$(date +%s.%N)
"$build/cli/magest-study" --nonpositive error "$table" > /dev/null
end=$(date +%s.%N)
program=$(echo "$end - $start" | bc)

R_LIBS=${library:-${R_LIBS:-}} Rscript - "$table" "$program" <<'RSCRIPT'
suppressPackageStartupMessages({ library(magest); library(lme4) })
args <- commandArgs(TRUE)
d <- read.csv(args[1], stringsAsFactors = TRUE)
program <- as.numeric(args[2])
seconds <- function(expr) unname(system.time(expr)[["elapsed"]])

package <- seconds(study <- me_study(d, "Participant", "Stimulus", "Rating", "Condition"))

# Each observer in each condition: the power law by lm on the logs, then the threshold power
# function by nls from there (theta1 = 0), as an analyst would write it.
plain_fits <- function(d) {
  groups <- split(d, list(d$Participant, d$Condition), drop = TRUE)
  lapply(groups, function(g) {
    power <- lm(log(Rating) ~ log(Stimulus), data = g)
    start <- list(lnk1 = unname(coef(power)[1]), beta1 = unname(coef(power)[2]), theta1 = 0)
    tryCatch(nls(log(Rating) ~ lnk1 + beta1 * log(Stimulus - theta1), data = g, start = start,
                 algorithm = "port", upper = c(Inf, Inf, min(g$Stimulus) - 1e-5)),
             error = function(e) NULL)
  })
}
fits <- seconds(plain <- plain_fits(d))
mixed <- seconds(m <- lmer(log(Rating) ~ log(Stimulus) * Condition + (log(Stimulus) | Participant), data = d,
                           REML = TRUE))
cat(sprintf("rows %d, observers x conditions %d\n", nrow(d), nrow(study$observers)))
cat(sprintf("magest-study (file)             %8.1f s\n", program))
cat(sprintf("me_study (data frame)           %8.1f s   %.2f x magest-study\n", package, package / program))
cat(sprintf("nls per observer                %8.1f s   (%d of %d converged)\n", fits,
            sum(!vapply(plain, is.null, TRUE)), length(plain)))
cat(sprintf("lmer                            %8.1f s\n", mixed))
cat(sprintf("plain R (nls + lmer)            %8.1f s   %.1f x me_study\n", fits + mixed, (fits + mixed) / package))
RSCRIPT
