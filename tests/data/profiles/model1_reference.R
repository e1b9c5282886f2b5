# Model 1's exact 95 % intervals (confint of the log-log regression), the extra-sum-of-squares
# F test of the threshold model (nls, port, bounded theta1) with pf, the Akaike weights from
# AICc and the two AICc (R's AIC, sigma counted, plus 2K(K + 1)/(N − K − 1)), for the data files
# given. Its output for the files of the tests is model1_reference.out.
#   Rscript --vanilla tests/data/profiles/model1_reference.R FILE.csv...
for (f in commandArgs(trailingOnly = TRUE)) {
  d <- read.csv(f)
  S <- d[[2]]; R <- d[[3]]; n <- length(S)
  m1 <- lm(log(R) ~ log(S))
  ci <- confint(m1, level = 0.95)
  sse0 <- sum(resid(m1)^2)
  m2 <- nls(log(R) ~ log(k1) + b1 * log(S - t1), start = list(k1 = exp(coef(m1)[[1]]), b1 = coef(m1)[[2]], t1 = 0),
            algorithm = "port", lower = c(1e-5, 1e-5, -Inf), upper = c(Inf, Inf, min(S) - 1e-5),
            control = nls.control(maxiter = 1000, tol = 1e-12))
  sse1 <- sum(resid(m2)^2)
  F <- (sse0 - sse1) / (sse1 / (n - 3))
  # AICc from R's AIC, which counts sigma (K = 3 and 4), with the correction 2K(K + 1)/(N − K − 1).
  aicc <- function(m) { K <- attr(logLik(m), "df"); AIC(m) + 2 * K * (K + 1) / (n - K - 1) }
  a0 <- aicc(m1); a1 <- if (n - 5 > 0) aicc(m2) else NA
  m <- min(a0, a1)
  w0 <- exp(-(a0 - m) / 2) / (exp(-(a0 - m) / 2) + exp(-(a1 - m) / 2))
  cat(basename(f), format(c(exp(ci[1, 1]), exp(ci[1, 2]), ci[2, 1], ci[2, 2], F, pf(F, 1, n - 3, lower.tail = FALSE),
                            w0, 1 - w0, a0, a1), digits = 17), "\n")
}
