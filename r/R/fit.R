# One observer's fit, as magest-batch fits a data file.

#' @noRd
magest_call <- function(expr, call) {
  # The core's faults as R errors of class magest_error, with the core's message and the
  # user's call.
  tryCatch(expr, error = function(e) {
    stop(structure(class = c("magest_error", "error", "condition"),
                   list(message = conditionMessage(e), call = call)))
  })
}

me_fit <- function(stimulus, rating, threshold_fit = c("specified", "global")) {
  threshold_fit <- match.arg(threshold_fit)
  call <- sys.call()
  for (name in c("stimulus", "rating")) {
    value <- get(name)
    if (!is.numeric(value))
      stop(structure(class = c("magest_error", "error", "condition"),
                     list(message = sprintf("\"%s\" is not numeric", name), call = call)))
  }
  out <- magest_call(.magest_fit(as.double(stimulus), as.double(rating), threshold_fit), call)
  structure(c(out$fields, list(report = out$report, data = data.frame(stimulus = out$stimulus,
                                                                       rating = out$rating))),
            class = "magest_fit")
}

print.magest_fit <- function(x, ...) {
  writeLines(x$report)
  invisible(x)
}

coef.magest_fit <- function(object, ...) {
  c(k = object$EstK, Beta = object$EstBeta, k1 = object$EstK1, Beta1 = object$EstBeta1,
    theta1 = object$EstTheta1)
}

# The parameters of both models with their standard errors and 95 % intervals, as the fields
# name them.
fit_parameters <- function(x) {
  data.frame(
    model = c("power", "power", "threshold", "threshold", "threshold"),
    term = c("k", "Beta", "k1", "Beta1", "theta1"),
    estimate = c(x$EstK, x$EstBeta, x$EstK1, x$EstBeta1, x$EstTheta1),
    std.error = c(x$StdErrK, x$StdErrBeta, x$StdErrK1, x$StdErrBeta1, x$StdErrTheta1),
    conf.low = c(x$KLow95, x$BetaLow95, x$K1Low95, x$Beta1Low95, x$Theta1Low95),
    conf.high = c(x$KHigh95, x$BetaHigh95, x$K1High95, x$Beta1High95, x$Theta1High95),
    stringsAsFactors = FALSE)
}

# The comparison of the two models: the chi-square of the report, the likelihood ratio, F.
fit_tests <- function(x) {
  data.frame(
    test = c("ChiSquare", "LRStatistic", "FStatistic"),
    statistic = c(x$ChiSquare, x$LRStatistic, x$FStatistic),
    p.value = c(x$PValue, x$LRPValue, x$FPValue),
    stringsAsFactors = FALSE)
}

summary.magest_fit <- function(object, ...) {
  structure(list(parameters = fit_parameters(object), tests = fit_tests(object),
                 fit = as.data.frame(object)[c("NumData", "Sigma0", "Sigma1", "AIC0", "AIC1", "AICc0",
                                               "AICc1", "RSquared0")],
                 note = object$StatisticsNote),
            class = "summary.magest_fit")
}

print.summary.magest_fit <- function(x, ...) {
  cat("Parameters (estimate, standard error, 95 % interval):\n")
  print(x$parameters, row.names = FALSE)
  cat("\nModel 1 against model 2:\n")
  print(x$tests, row.names = FALSE)
  cat("\n")
  print(x$fit, row.names = FALSE)
  if (!is.na(x$note) && nzchar(x$note)) cat("\nNote:", x$note, "\n")
  invisible(x)
}

# The field names of magest-batch --json, in its order.
fit_field_names <- function(x) setdiff(names(unclass(x)), c("report", "data"))

as.data.frame.magest_fit <- function(x, row.names = NULL, optional = FALSE, ...) {
  as.data.frame(unclass(x)[fit_field_names(x)], row.names = row.names, optional = optional,
                stringsAsFactors = FALSE)
}

# The graph window's picture: the points on log axes, the power function (thin) and the
# threshold power function (thick) over the stimuli's range, above theta1.
plot.magest_fit <- function(x, main = NULL, xlab = "Stimulus", ylab = "Rating", ...) {
  s <- x$data$stimulus
  r <- x$data$rating
  grid <- exp(seq(log(min(s)), log(max(s)), length.out = 200))
  power <- x$EstK * grid^x$EstBeta
  above <- grid > x$EstTheta1
  threshold <- x$EstK1 * (grid[above] - x$EstTheta1)^x$EstBeta1
  plot(s, r, log = "xy", pch = 16, xlab = xlab, ylab = ylab, main = main,
       ylim = range(c(r, power, threshold[threshold > 0])), ...)
  lines(grid, power, lwd = 1)
  lines(grid[above][threshold > 0], threshold[threshold > 0], lwd = 3)
  legend("topleft", legend = c("R = k S^Beta", "R = k1 (S - theta1)^Beta1"), lwd = c(1, 3), bty = "n")
  invisible(x)
}
