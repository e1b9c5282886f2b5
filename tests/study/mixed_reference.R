# The reference figures of the mixed-model tests (tests/study/MixedModelTest.cpp), computed with
# R 4.2, lme4, lmerTest and stats:
#   Rscript tests/study/mixed_reference.R > tests/study/MixedReference.h
# The fixture tables under tests/data/mixed/ are written from a fixed seed when missing and read
# back from their text, so that both sides fit the same decimal values.
suppressPackageStartupMessages({
  library(lme4)
  library(lmerTest)
})

data_dir <- "tests/data/mixed"
set.seed(20261218)

# A study of `observers` observers, each seen in the conditions `seen(o)`, `reps` judgements of
# every stimulus; log R = a_o + b_oc log S + condition shift + noise.
simulate <- function(observers, conditions, seen, stimuli, reps, exponent, sd_a, sd_b, sd_bc, sd_e) {
  rows <- list()
  for (o in seq_len(observers)) {
    a <- rnorm(1, 0.5, sd_a)
    b <- rnorm(1, 0, sd_b)
    for (c in seen(o)) {
      bc <- rnorm(1, 0, sd_bc)
      shift <- if (c == 1) 0 else rnorm(1, 0.2, sd_bc)
      for (r in seq_len(reps)) for (s in stimuli) {
        y <- a + shift + (exponent[c] + b + bc) * log(s) + rnorm(1, 0, sd_e)
        rows[[length(rows) + 1]] <- data.frame(Observer = sprintf("P%02d", o), Condition = conditions[c],
                                               Stimulus = s, Rating = signif(exp(y), 6))
      }
    }
  }
  do.call(rbind, rows)
}

write_fixture <- function(name, data) {
  path <- file.path(data_dir, paste0(name, ".csv"))
  if (!file.exists(path)) write.csv(data, path, row.names = FALSE, quote = FALSE)
  path
}

stim7 <- c(2, 4, 8, 16, 32, 64, 128)
stim5 <- c(3, 9, 27, 81, 243)
fixtures <- list(
  list(name = "paired2", effects = "Maximal",
       data = simulate(10, c("quiet", "noise"), function(o) 1:2, stim7, 2, c(0.6, 0.75), 0.3, 0.12, 0.08, 0.12)),
  list(name = "independent2", effects = "Slope",
       data = simulate(12, c("quiet", "noise"), function(o) if (o <= 6) 1 else 2, stim7, 2, c(0.6, 0.75), 0.3, 0.12, 0, 0.15)),
  list(name = "paired3", effects = "Maximal",
       data = simulate(24, c("a", "b", "c"), function(o) 1:3, stim5, 2, c(0.5, 0.6, 0.8), 0.3, 0.12, 0.1, 0.1)),
  list(name = "paired3", effects = "Slope", data = NULL),
  list(name = "nocondition", effects = "Slope",
       data = simulate(10, c(""), function(o) 1, stim7, 2, 0.7, 0.3, 0.15, 0, 0.15)[, c("Observer", "Stimulus", "Rating")]),
  list(name = "singular", effects = "Maximal",
       data = simulate(6, c("quiet", "noise"), function(o) 1:2, stim5, 1, c(0.6, 0.7), 0.3, 0, 0, 0.2))
)

tight <- lmerControl(optimizer = "nloptwrap", optCtrl = list(xtol_abs = 1e-12, ftol_abs = 1e-14, xtol_rel = 0, ftol_rel = 0, maxeval = 1e6),
                     check.conv.singular = "ignore", calc.derivs = FALSE)
num <- function(x) formatC(x, digits = 17, format = "g")
vec <- function(x) paste0("{", paste0(num(x), "L", collapse = ", "), "}")

cat("// The mixed model's reference figures, printed by\n")
cat("//   Rscript tests/study/mixed_reference.R > tests/study/MixedReference.h\n")
cat(sprintf("// (%s, lme4 %s, lmerTest %s; nloptwrap with xtol_abs 1e-12, ftol_abs 1e-14, no relative tolerances).\n",
            R.version.string, packageVersion("lme4"), packageVersion("lmerTest")))
cat("#pragma once\n\n#include \"study/MixedModelTestTypes.h\"\n\nnamespace MixedReference {\n\n")
cat("inline const TReference kReferences[] = {\n")
for (f in fixtures) {
  path <- write_fixture(f$name, f$data)
  d <- read.csv(path, stringsAsFactors = FALSE)
  has_condition <- "Condition" %in% names(d)
  if (has_condition) {
    levels <- unique(d$Condition)
    d$Condition <- factor(d$Condition, levels = levels)
    random <- if (f$effects == "Maximal") "(log(Stimulus) * Condition | Observer)" else "(log(Stimulus) | Observer)"
    full <- as.formula(paste("log(Rating) ~ log(Stimulus) * Condition +", random))
    reduced <- as.formula(paste("log(Rating) ~ log(Stimulus) + Condition +", random))
  } else {
    levels <- ""
    full <- log(Rating) ~ log(Stimulus) + (log(Stimulus) | Observer)
  }
  m <- lmer(full, data = d, REML = TRUE, control = tight)
  theta <- getME(m, "theta")
  # The criterion apart from the optimiser: REML and ML at the start, the optimum and a point off it.
  thetas <- list(ifelse(getME(m, "lower") == 0, 1, 0), theta, theta * 1.3 + ifelse(getME(m, "lower") == 0, 0.05, -0.02))
  dev_reml <- lmer(full, data = d, REML = TRUE, devFunOnly = TRUE, control = tight)
  dev_ml <- lmer(full, data = d, REML = FALSE, devFunOnly = TRUE, control = tight)
  cat(sprintf("    {\"%s\", Study::TRandomEffects::%s,\n", f$name, f$effects))
  cat("     // the criterion at theta: theta, REML, ML\n     {")
  for (t in thetas) cat(sprintf("{%s, %sL, %sL}, ", vec(t), num(dev_reml(t)), num(dev_ml(t))))
  cat("},\n")
  # lme4's fit with its default optimiser settings, which our criterion must not exceed either
  m_default <- lmer(full, data = d, REML = TRUE, control = lmerControl(check.conv.singular = "ignore"))
  cat(sprintf("     %sL, %sL, // REML criterion: tight, lme4's defaults\n", num(unname(REMLcrit(m))),
              num(unname(REMLcrit(m_default)))))
  cat(sprintf("     %s, // theta\n", vec(theta)))
  s <- summary(m)$coefficients
  cat("     // fixed effects: term, estimate, standard error, Satterthwaite df\n     {")
  for (i in seq_len(nrow(s)))
    cat(sprintf("{\"%s\", %sL, %sL, %sL}, ", rownames(s)[i], num(s[i, 1]), num(s[i, 2]), num(s[i, 3])))
  cat("},\n")
  vc <- as.data.frame(VarCorr(m), order = "lower.tri")
  sds <- vc[vc$grp == "Observer" & is.na(vc$var2), "sdcor"]
  cors <- vc[vc$grp == "Observer" & !is.na(vc$var2), "sdcor"]
  cat(sprintf("     %s, // random-effect SDs\n", vec(sds)))
  cat(sprintf("     %s, // correlations\n", if (length(cors)) vec(cors) else "{}"))
  cat(sprintf("     %sL, // residual SD\n", num(sigma(m))))
  # Each condition's exponent through lmerTest's contest (emtrends cannot take log(Stimulus)).
  p <- length(fixef(m))
  cat("     // exponents: estimate, standard error, df\n     {")
  for (c in seq_along(levels)) {
    L <- numeric(p); L[2] <- 1
    if (c > 1) L[match(paste0("log(Stimulus):Condition", levels[c]), names(fixef(m)))] <- 1
    e <- contest(m, L, joint = FALSE)
    cat(sprintf("{%sL, %sL, %sL}, ", num(e$Estimate), num(e$`Std. Error`), num(e$df)))
  }
  cat("},\n")
  if (has_condition) {
    a <- anova(m)["log(Stimulus):Condition", ]
    fit_reduced <- lmer(reduced, data = d, REML = TRUE, control = tight)
    lr <- suppressMessages(anova(fit_reduced, m))
    cat(sprintf("     true, %sL, %sL, %sL, %sL, // F, NumDF, DenDF, p\n", num(a$`F value`), num(a$NumDF), num(a$DenDF),
                num(a$`Pr(>F)`)))
    cat(sprintf("     %sL, %d, %sL, // LR chi-square, df, p\n", num(lr$Chisq[2]), lr$Df[2], num(lr$`Pr(>Chisq)`[2])))
  } else {
    cat("     false, 0, 0, 0, 0, 0, 0, 0,\n")
  }
  cat(sprintf("     %s},\n", if (isSingular(m)) "true" else "false"))
}
cat("};\n\n}  // namespace MixedReference\n")
