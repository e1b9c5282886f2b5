\name{me_tidy}
\alias{me_tidy}
\alias{tidy.magest_fit}
\alias{glance.magest_fit}
\alias{tidy.magest_study}
\alias{glance.magest_study}
\title{Tidy summaries of fits and studies}
\description{
Methods of \code{tidy()} and \code{glance()} of the \pkg{generics} package (which
\pkg{broom} re-exports), registered when \pkg{generics} is installed.

For a \code{magest_fit}, \code{tidy} gives one row per parameter (\code{term} \code{k},
\code{Beta} of the power function, \code{k1}, \code{Beta1}, \code{theta1} of the threshold
power function; \code{model}) with \code{estimate}, \code{std.error}, \code{statistic},
\code{p.value} (both \code{NA}: magest tests the models, not each parameter),
\code{conf.low} and \code{conf.high}; \code{glance} gives one row: \code{nobs}, \code{sigma},
\code{r.squared}, \code{logLik}, \code{AIC}, \code{AICc} of the power function (and
\code{sigma1}, \code{logLik1}, \code{AIC1}, \code{AICc1} of the threshold power function), the
chi-square of the comparison as \code{statistic} with its \code{p.value}.

For a \code{magest_study}, \code{tidy} gives one row per observer, condition and exponent
(\code{Beta}, \code{Beta1}) with its interval and the observer's status; \code{glance} gives
the counts of observers and skipped rows and the mixed model's criterion.
}
\examples{
fit <- me_fit(c(10, 20, 40, 80, 160, 320), c(2, 2.6, 4.1, 6.3, 9.8, 15.2))
if (requireNamespace("generics", quietly = TRUE)) {
  generics::tidy(fit)
  generics::glance(fit)
}
}
