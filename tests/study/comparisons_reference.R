# The reference figures of tests/study/ComparisonsTest.cpp, computed by R's stats package
# (t.test, wilcox.test, p.adjust) on the same exponents; prints the C++ rows that the test holds:
#   Rscript tests/study/comparisons_reference.R
# Every input is a multiple of a power of two, so that the differences b - a, their ties and
# their zeros are the same in R's doubles and in the extended reals of the test.

dyadic <- function(x, bits = 10) round(x * 2^bits) / 2^bits

num <- function(x) {
  if (is.null(x) || is.na(x) || !is.finite(x)) "kNull" else paste0(sprintf("%.17g", x), "L")
}
values <- function(x) paste0("{", paste0(sprintf("%.17g", x), "L", collapse = ", "), "}")

# The figures of one comparison of b with a, in the order of the test's TExpected.
figures <- function(a, b, paired) {
  t <- tryCatch(t.test(b, a, paired = paired), error = function(e) NULL)
  w <- suppressWarnings(wilcox.test(b, a, paired = paired))
  if (paired) {
    d <- b - a
    difference <- mean(d)
    se <- sd(d) / sqrt(length(d))
    df <- length(d) - 1
    effect <- if (is.null(t)) NA else mean(d) / sd(d)
  } else {
    difference <- mean(b) - mean(a)
    se <- sqrt(var(a) / length(a) + var(b) / length(b))
    df <- if (is.null(t)) NA else unname(t$parameter)
    pooled <- sqrt(((length(a) - 1) * var(a) + (length(b) - 1) * var(b)) / (length(a) + length(b) - 2))
    effect <- if (is.null(t)) NA else difference / pooled
  }
  list(difference = difference, se = se, df = df,
       t = if (is.null(t)) NA else unname(t$statistic),
       p = if (is.null(t)) NA else t$p.value,
       low = if (is.null(t)) NA else t$conf.int[1],
       high = if (is.null(t)) NA else t$conf.int[2],
       effect = effect, w = unname(w$statistic), wp = w$p.value, method = w$method)
}

row <- function(name, a, b, paired) {
  f <- figures(a, b, paired)
  cat(sprintf("    // %s: %s\n", name, f$method))
  cat(sprintf("    {\"%s\", %s,\n     %s,\n     %s,\n     {%s}},\n", name,
              if (paired) "TDesign::Paired" else "TDesign::Independent", values(a), values(b),
              paste(sapply(f[c("difference", "se", "df", "t", "p", "low", "high", "effect", "w", "wp")], num),
                    collapse = ", ")))
}

set.seed(38)
cat("// Two conditions: {name, design, a, b, {Difference, StdError, DF, T, PValue, Low95, High95,\n")
cat("// EffectSize, Wilcoxon, WilcoxonPValue}}\n")
a <- dyadic(rnorm(8, 0.6, 0.1), 20); b <- dyadic(a + rnorm(8, 0.08, 0.05), 20)
row("paired, exact signed rank", a, b, TRUE)
a <- dyadic(c(0.5, 0.625, 0.75, 0.5, 0.875, 0.625, 0.5, 0.75, 0.625, 0.5), 4)
b <- a + c(0.125, 0, -0.125, 0.25, 0.125, 0, 0.25, 0.125, -0.0625, 0.375)
row("paired, ties and zeros", a, b, TRUE)
a <- dyadic(rnorm(55, 0.6, 0.1), 20); b <- dyadic(a + rnorm(55, 0.02, 0.05), 20)
row("paired, 55 observers", a, b, TRUE)
a <- c(0.5, 0.625, 0.75, 0.875); b <- a + 0.125
row("paired, constant differences", a, b, TRUE)
a <- dyadic(rnorm(5, 0.6, 0.1), 20); b <- dyadic(rnorm(4, 0.7, 0.1), 20)
row("independent, exact rank sum", a, b, FALSE)
a <- dyadic(c(0.5, 0.625, 0.625, 0.75, 0.875, 0.5), 3); b <- dyadic(c(0.75, 0.625, 0.875, 1, 0.875), 3)
row("independent, ties", a, b, FALSE)
a <- dyadic(rnorm(52, 0.6, 0.1), 20); b <- dyadic(rnorm(30, 0.65, 0.12), 20)
row("independent, 52 and 30 observers", a, b, FALSE)
a <- c(0.5, 0.5, 0.5); b <- c(0.75, 0.75, 0.75, 0.75)
row("independent, constant exponents", a, b, FALSE)
# The largest samples of the exact distributions: 49 paired observers, 49 and 45 independent ones.
set.seed(49)
a <- dyadic(rnorm(49, 0.6, 0.1), 20); b <- dyadic(a + rnorm(49, 0.03, 0.06), 20)
row("paired, 49 observers, exact", a, b, TRUE)
a <- dyadic(rnorm(49, 0.6, 0.1), 20); b <- dyadic(rnorm(45, 0.64, 0.1), 20)
row("independent, 49 and 45 observers, exact", a, b, FALSE)

# Three conditions, paired, six observers; Beta1 missing for O6 in condition z, so that the
# Beta1 pairs with z use five observers and leave O6 out.
set.seed(3)
cat("\n// Three conditions x, y, z of observers O1..O6: Beta and Beta1 per condition, then per row\n")
cat("// (Beta's pairs xy, xz, yz, then Beta1's) the figures and PValueHolm.\n")
beta <- lapply(c(0.55, 0.62, 0.7), function(m) dyadic(rnorm(6, m, 0.08)))
beta1 <- lapply(c(0.5, 0.6, 0.62), function(m) dyadic(rnorm(6, m, 0.1)))
beta1[[3]][6] <- NA
for (k in 1:3) cat(sprintf("// beta[%d] = %s; beta1[%d] = %s\n", k, values(beta[[k]]), k,
                           gsub("NAL", "kNull", values(beta1[[k]]))))
pairs <- list(c(1, 2), c(1, 3), c(2, 3))
for (exponent in list(beta, beta1)) {
  fs <- lapply(pairs, function(p) {
    ok <- !is.na(exponent[[p[1]]]) & !is.na(exponent[[p[2]]])
    figures(exponent[[p[1]]][ok], exponent[[p[2]]][ok], TRUE)
  })
  holm <- p.adjust(sapply(fs, `[[`, "p"), "holm")
  for (i in seq_along(fs)) {
    f <- fs[[i]]
    cat(sprintf("    {%s, %s},\n",
                paste(sapply(f[c("difference", "se", "df", "t", "p", "low", "high", "effect", "w", "wp")], num),
                      collapse = ", "), num(holm[i])))
  }
}

cat("\n// p.adjust(p, \"holm\") with an NA kept NA\n")
p <- c(0.04, NA, 0.01, 0.03, 0.04, 0.5)
cat(sprintf("// %s -> %s\n", paste(p, collapse = ", "), paste(sapply(p.adjust(p, "holm"), num), collapse = ", ")))
