# R's side of bench/mixed_bench.sh: the same mixed model as magest-study's on a long table
# (Participant, Condition, Stimulus, Rating; every row, as magest-study fits the points), by
# lme4's lmer (REML, its default optimiser), lmerTest's summary (Satterthwaite) and anova (F),
# and anova(reduced, full) (both refitted by ML); prints the time of each step and the figures.
#   Rscript bench/mixed_lmer.R TABLE
suppressPackageStartupMessages({
  library(lme4)
  library(lmerTest)
})
args <- commandArgs(trailingOnly = TRUE)
d <- read.csv(args[1])
d$Condition <- factor(d$Condition, levels = unique(d$Condition))
step <- function(label, expr) {
  t <- system.time(value <- expr)[["elapsed"]]
  cat(sprintf("%-40s %8.2f s\n", label, t))
  value
}
total <- system.time({
  full <- step("lmer (REML)", lmer(log(Rating) ~ log(Stimulus) * Condition + (log(Stimulus) * Condition | Participant),
                                   data = d))
  s <- step("summary (Satterthwaite)", summary(full))
  a <- step("anova (F)", anova(full))
  reduced <- step("lmer of the reduced model (REML)",
                  lmer(log(Rating) ~ log(Stimulus) + Condition + (log(Stimulus) * Condition | Participant), data = d))
  lr <- step("anova(reduced, full) (ML refits)", suppressMessages(anova(reduced, full)))
})[["elapsed"]]
cat(sprintf("%-40s %8.2f s\n", "lmer + summary + anova, in all", total))
cat(sprintf("REML criterion %.10g\n", REMLcrit(full)))
print(s$coefficients)
print(a)
print(lr)
