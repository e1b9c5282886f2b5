# tidy() and glance() for both classes, with broom's column names; registered as methods of the
# generics package's generics when that package is there.

tidy.magest_fit <- function(x, conf.int = TRUE, ...) {
  p <- fit_parameters(x)
  out <- data.frame(term = p$term, model = p$model, estimate = p$estimate, std.error = p$std.error,
                    statistic = NA_real_, p.value = NA_real_, stringsAsFactors = FALSE)
  if (conf.int) {
    out$conf.low <- p$conf.low
    out$conf.high <- p$conf.high
  }
  out
}

glance.magest_fit <- function(x, ...) {
  data.frame(nobs = x$NumData, sigma = x$Sigma0, sigma1 = x$Sigma1, r.squared = x$RSquared0,
             logLik = x$LogLik0, logLik1 = x$LogLik1, AIC = x$AIC0, AIC1 = x$AIC1, AICc = x$AICc0,
             AICc1 = x$AICc1, statistic = x$ChiSquare, p.value = x$PValue, threshold_fit = x$ThresholdFit,
             stringsAsFactors = FALSE)
}

# One row per observer (and condition) and exponent: Beta of the power function with its
# interval, Beta1 of the threshold power function.
tidy.magest_study <- function(x, ...) {
  o <- x$observers
  condition <- if (is.null(o$Condition)) rep(NA_character_, nrow(o)) else o$Condition
  rows <- function(term, estimate, std.error, low, high) {
    data.frame(observer = o$Observer, condition = condition, term = term, estimate = estimate,
               std.error = std.error, statistic = NA_real_, p.value = NA_real_,
               conf.low = low, conf.high = high, status = o$Status, stringsAsFactors = FALSE)
  }
  out <- rbind(rows("Beta", o$EstBeta, o$StdErrBeta, o$BetaLow95, o$BetaHigh95),
               rows("Beta1", o$EstBeta1, o$StdErrBeta1, o$Beta1Low95, o$Beta1High95))
  out[order(match(out$observer, unique(o$Observer)), match(out$condition, unique(condition))), , drop = FALSE]
}

glance.magest_study <- function(x, ...) {
  counts <- x$counts
  mixed <- x$mixed
  data.frame(observers = counts[["Observers"]], failed = counts[["Failed"]],
             conditions = nrow(x$conditions), skipped.missing = counts[["SkippedMissing"]],
             skipped.nonpositive = counts[["SkippedNonPositive"]],
             skipped.unassigned = counts[["SkippedUnassigned"]], mixed.fitted = isTRUE(mixed$Fitted),
             REMLcrit = if (is.null(mixed)) NA_real_ else mixed$REMLCriterion,
             sigma = if (is.null(mixed)) NA_real_ else mixed$SDResidual,
             nobs = if (is.null(mixed)) NA_real_ else mixed$NumData,
             stringsAsFactors = FALSE)
}

# Registers a method for a generic of another package now, if it is loaded, and whenever it is
# loaded later.
register_s3 <- function(package, generic, class, method) {
  register <- function(...) {
    registerS3method(generic, class, method, envir = asNamespace(package))
  }
  if (isNamespaceLoaded(package)) register()
  setHook(packageEvent(package, "onLoad"), register)
}

.onLoad <- function(libname, pkgname) {
  register_s3("generics", "tidy", "magest_fit", tidy.magest_fit)
  register_s3("generics", "glance", "magest_fit", glance.magest_fit)
  register_s3("generics", "tidy", "magest_study", tidy.magest_study)
  register_s3("generics", "glance", "magest_study", glance.magest_study)
}
