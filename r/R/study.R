# A whole study from a data frame or a table file, as magest-study analyses it.

# A data frame's column as the core's in-memory table takes it: numbers as doubles (NA as NaN),
# factors and texts as 0-based codes into their levels (NA as -1), anything else as its texts.
memory_column <- function(x) {
  if (is.numeric(x) && !is.factor(x)) return(as.double(x))
  if (!is.factor(x)) {
    x <- as.character(x)
    levels <- unique(x[!is.na(x)])
    codes <- match(x, levels)
  } else {
    levels <- levels(x)
    codes <- as.integer(x)
  }
  codes[is.na(codes)] <- 0L
  list(codes = codes - 1L, levels = enc2utf8(as.character(levels)))
}

# The columns the study reads (by name or by 1-based number) are converted; the others go by
# name only, so that a message about a column that is not there names them all.
memory_frame <- function(data, wanted) {
  read <- names(data) %in% wanted | as.character(seq_along(data)) %in% wanted
  columns <- lapply(seq_along(data), function(i) if (read[i]) memory_column(data[[i]]))
  structure(stats::setNames(columns, enc2utf8(names(data))), magest_rows = nrow(data))
}

me_study <- function(data, observer, stimulus, rating, condition = NULL, fit = "points",
                     normalize = "none", nonpositive = "error", threshold_fit = "specified",
                     random_effects = NULL, mixed = TRUE) {
  call <- sys.call()
  columns <- c(observer, stimulus, rating, if (is.null(condition)) "" else condition)
  columns <- vapply(columns, as.character, "")
  words <- list(`--fit` = fit, `--normalize` = normalize, `--nonpositive` = nonpositive,
                `--threshold-fit` = threshold_fit)
  effects <- if (is.null(random_effects)) "" else random_effects
  out <- if (is.character(data) && length(data) == 1) {
    magest_call(.magest_study(NULL, path.expand(data), columns, words, isTRUE(mixed), effects), call)
  } else {
    if (!is.data.frame(data)) data <- as.data.frame(data)
    magest_call(.magest_study(memory_frame(data, columns), "", columns, words, isTRUE(mixed), effects), call)
  }
  out$mixed <- c(out$mixed[c("Formula", "RandomEffects", "NumData", "Observers", "REMLCriterion",
                             "SDResidual", "Singular", "Converged", "Note", "Fitted")],
                 out$mixed[c("fixed_effects", "random_effects", "correlations", "exponents",
                             "condition_test")])
  structure(out, class = "magest_study")
}

print.magest_study <- function(x, ...) {
  cat(x$summary)
  invisible(x)
}

summary.magest_study <- function(object, ...) {
  print.magest_study(object)
}

# The study's picture: every observer's points in a light colour, the pooled geometric means as
# larger marks, and the power function (thin) and threshold power function (thick) fitted to
# them, one colour per condition, on log-log axes.
plot.magest_study <- function(x, main = NULL, xlab = "Stimulus", ylab = "Rating", ...) {
  conditions <- x$graph$conditions
  all_s <- unlist(lapply(conditions, function(c) c(c$ObserverStimulus, c$PooledStimulus)))
  all_r <- unlist(lapply(conditions, function(c) c(c$ObserverRating, c$PooledRating)))
  keep <- all_s > 0 & all_r > 0
  if (!any(keep)) stop("the study has no positive points to draw")
  plot(all_s[keep], all_r[keep], log = "xy", type = "n", xlab = xlab, ylab = ylab, main = main, ...)
  for (c in conditions) {
    points(c$ObserverStimulus, c$ObserverRating, pch = 16, cex = 0.5, col = c$Light)
  }
  for (c in conditions) {
    points(c$PooledStimulus, c$PooledRating, pch = 16, cex = 1.3, col = c$Color)
    if (isTRUE(c$Fitted)) {
      grid <- exp(seq(log(min(c$PooledStimulus)), log(max(c$PooledStimulus)), length.out = 200))
      lines(grid, c$Fit[1] * grid^c$Fit[2], col = c$Color, lwd = 1)
      above <- grid > c$Fit[5]
      lines(grid[above], c$Fit[3] * (grid[above] - c$Fit[5])^c$Fit[4], col = c$Color, lwd = 3)
    }
  }
  if (isTRUE(x$graph$HasCondition))
    legend("topleft", legend = vapply(conditions, function(c) c$Condition, ""), pch = 16,
           col = vapply(conditions, function(c) c$Color, ""), bty = "n")
  invisible(x)
}
