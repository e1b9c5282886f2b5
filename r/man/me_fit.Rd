\name{me_fit}
\alias{me_fit}
\alias{magest_fit}
\alias{print.magest_fit}
\alias{summary.magest_fit}
\alias{print.summary.magest_fit}
\alias{coef.magest_fit}
\alias{as.data.frame.magest_fit}
\alias{plot.magest_fit}
\title{Fit one observer's magnitude estimates}
\description{
Fits the power function \eqn{R = k S^\beta}{R = k S^Beta} by least squares of
\eqn{\ln R}{ln R} on \eqn{\ln S}{ln S}, and the threshold power function
\eqn{R = k_1 (S - \theta_1)^{\beta_1}}{R = k1 (S - theta1)^Beta1} on the same sum of
squared log residuals, in 80-bit extended precision, and compares the two models, exactly
as \command{magest-batch} analyses a data file.
}
\usage{
me_fit(stimulus, rating, threshold_fit = c("specified", "global"))
\method{print}{magest_fit}(x, ...)
\method{summary}{magest_fit}(object, ...)
\method{print}{summary.magest_fit}(x, ...)
\method{coef}{magest_fit}(object, ...)
\method{as.data.frame}{magest_fit}(x, row.names = NULL, optional = FALSE, ...)
\method{plot}{magest_fit}(x, main = NULL, xlab = "Stimulus", ylab = "Rating", ...)
}
\arguments{
  \item{stimulus, rating}{numeric vectors of the same length, one element per judgement, in
    trial order. Each number stands for its shortest decimal text, as if read from a file.}
  \item{threshold_fit}{how the threshold model is fitted: \code{"specified"} (the window's
    conjugate-gradient fit) or \code{"global"} (the least-squares minimum over the model's
    domain).}
  \item{x, object}{a \code{magest_fit}.}
  \item{row.names, optional}{as for \code{\link{as.data.frame}}.}
  \item{main, xlab, ylab}{titles of the plot.}
  \item{...}{further arguments (passed to \code{\link{plot}} by the plot method).}
}
\value{
An object of class \code{magest_fit}: a list with the fields of
\command{magest-batch --json} under their names (\code{NumData}, \code{EstK},
\code{EstBeta}, \code{Sigma0}, \dots, \code{ObjectiveEvaluations}; numbers as doubles,
undefined figures \code{NA}), the report's results block (\code{report}) and the points
(\code{data}). \code{print} writes the results block, \code{coef} gives the five
parameters, \code{summary} their standard errors and intervals and the tests of the two
models, \code{as.data.frame} one row of the fields, and \code{plot} draws the points on log
axes with the power function (thin) and the threshold power function (thick).
An input that cannot be analysed (a rating that is not positive, fewer than two distinct
stimuli, lengths that differ, \code{NA}) is an error of class \code{magest_error} with
magest's message.
}
\seealso{\code{\link{me_study}}, \code{\link{me_tidy}}}
\examples{
stimulus <- c(10, 20, 40, 80, 160, 320)
rating <- c(2, 2.6, 4.1, 6.3, 9.8, 15.2)
fit <- me_fit(stimulus, rating)
fit
coef(fit)
summary(fit)
as.data.frame(fit)[, c("EstK", "EstBeta", "ChiSquare", "PValue")]
plot(fit)
}
