# The R peer of bench/compare_folder: one process fits every *.csv of a folder.
#
# Usage: Rscript --vanilla bench/compare_folder_fit.R FOLDER
# Reads each data file with read.csv, fits model 1 (R = k*S^Beta) by lm(log(R) ~ log(S)) and
# model 2 (R = k1*(S - theta1)^Beta1) by nls(..., algorithm = "port") on the log scale, started
# from model 1's fit with theta1 = 0 (or slightly below min S when 0 is not below it), within
# k1 >= 1e-5, Beta1 >= 1e-5, theta1 <= min S - 1e-5. Writes one JSON line per file: k, Beta, k1,
# Beta1, theta1, SSE1 and whether nls reports convergence, or {"file": ..., "error": ...} when the
# fit failed (the failure is caught and counted by the caller, not fatal).
# Needs r-base-core (Debian package).

args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 1) stop("usage: Rscript --vanilla compare_folder_fit.R FOLDER")

offset <- 1e-5
num <- function(x) sprintf("%.17g", x)
str <- function(x) paste0("\"", gsub("([\"\\\\])", "\\\\\\1", x), "\"")

fit_file <- function(path) {
  d <- read.csv(path)
  S <- d$Stimulus
  R <- d$Rating
  m1 <- lm(log(R) ~ log(S))
  k <- unname(exp(coef(m1)[1]))
  b <- unname(coef(m1)[2])
  upper_t <- min(S) - offset
  t0 <- if (0 < upper_t) 0 else upper_t - 1e-3 * max(1, abs(min(S)))
  m2 <- nls(log(R) ~ log(k1) + b1 * log(S - t1),
            start = list(k1 = max(k, offset), b1 = max(b, offset), t1 = t0),
            algorithm = "port",
            lower = c(k1 = offset, b1 = offset, t1 = -Inf),
            upper = c(k1 = Inf, b1 = Inf, t1 = upper_t))
  p <- coef(m2)
  sse1 <- sum(residuals(m2)^2)
  if (!is.finite(sse1)) stop("the sum of squares is not finite")
  paste0("{\"file\": ", str(path), ", \"k\": ", num(k), ", \"Beta\": ", num(b),
         ", \"k1\": ", num(p[["k1"]]), ", \"Beta1\": ", num(p[["b1"]]), ", \"theta1\": ", num(p[["t1"]]),
         ", \"SSE1\": ", num(sse1), ", \"converged\": ", if (isTRUE(m2$convInfo$isConv)) "true" else "false", "}")
}

for (path in sort(list.files(args[1], pattern = "\\.csv$", full.names = TRUE))) {
  line <- tryCatch(fit_file(path),
                   error = function(e) paste0("{\"file\": ", str(path), ", \"error\": ",
                                              str(gsub("[\r\n]+", " ", conditionMessage(e))), "}"))
  cat(line, "\n", sep = "")
}
